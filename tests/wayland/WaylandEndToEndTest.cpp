// The real Talvinko program under a real headless sway: the compositor runs
// `talvinko --press` and `--release` from its key binding while a virtual
// keyboard holds F9 and the virtual microphone plays German speech; the text
// lands in the window in front, through the clipboard or typed.
#include "ProgramEnd.h"
#include "SpeechWav.h"
#include "TempHome.h"
#include "TextFieldProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <iostream>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

constexpr std::uint16_t f9KeyCode = 101;
const QString kText = QStringLiteral("Hallo Welt, grüße aus Köln.");

// One running Talvinko with its log.
class TalvinkoProcess {
public:
    TalvinkoProcess()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Talvinko's windows are Wayland windows here, like any program's.
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("com.talvinko.app.AppState.debug=true"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&m_process, &QProcess::readyRead, [this] { m_log += m_process.readAll(); });
        m_process.start(QStringLiteral(TALVINKO_PROGRAM), {});
    }
    // Ended as a logout ends it (see ProgramEnd).
    ~TalvinkoProcess() { ProgramEnd::afterTest(m_process, ::testing::Test::HasFailure()); }
    // Up to the point where the key binding's commands reach it: its door
    // (the instance socket) is open.
    bool waitUntilListening()
    {
        const QString socket = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/talvinko/talvinko.socket");
        return TextFieldProcess::pollUntil(
            [&] {
                QLocalSocket probe;
                probe.connectToServer(socket);
                return probe.waitForConnected(100);
            },
            20s);
    }
    bool waitForLog(const QString& part, std::chrono::milliseconds timeout = 20s)
    {
        return TextFieldProcess::pollUntil([&] { return log().contains(part); }, timeout);
    }
    QString log() const { return QString::fromUtf8(m_log); }

private:
    QProcess m_process;
    QByteArray m_log;
};

// A foot terminal in front whose program writes every byte it gets to a file.
class FootTerminal {
public:
    ~FootTerminal() { stop(); }
    bool start()
    {
        m_output = m_dir.filePath(QStringLiteral("received"));
        m_process.start(QStringLiteral("foot"),
                        {QStringLiteral("--app-id=foot"), QStringLiteral("sh"), QStringLiteral("-c"),
                         QStringLiteral("stty raw -echo; touch '%1'; exec cat > '%1'").arg(m_output)});
        // Its program runs before its window is mapped: wait for both.
        return m_process.waitForStarted(5000)
            && TextFieldProcess::pollUntil([this] { return QFile::exists(m_output) && isFocused(); }, 10s);
    }
    static bool isFocused()
    {
        QProcess tree;
        tree.start(QStringLiteral("swaymsg"), {QStringLiteral("-t"), QStringLiteral("get_tree")});
        if (!tree.waitForFinished(3000))
            return false;
        const std::function<bool(const QJsonObject&)> focusedFoot = [&](const QJsonObject& node) {
            if (node.value(QStringLiteral("focused")).toBool()
                && node.value(QStringLiteral("app_id")).toString() == QLatin1String("foot"))
                return true;
            for (const char* children : {"nodes", "floating_nodes"}) {
                for (const QJsonValue& child : node.value(QLatin1String(children)).toArray()) {
                    if (focusedFoot(child.toObject()))
                        return true;
                }
            }
            return false;
        };
        return focusedFoot(QJsonDocument::fromJson(tree.readAllStandardOutput()).object());
    }
    void stop()
    {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
    QByteArray received() const
    {
        QFile file(m_output);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_dir;
    QString m_output;
    QProcess m_process;
};

bool swaymsg(const QString& command)
{
    return QProcess::execute(QStringLiteral("swaymsg"), {command}) == 0;
}

// A virtual keyboard (wtype) that holds F9, with Shift before it when
// asked, until let go: one process for the whole hold, since the compositor
// lets go of every key of a keyboard that goes away.
class HeldKey {
public:
    explicit HeldKey(bool withShift)
    {
        QStringList arguments;
        if (withShift)
            arguments << QStringLiteral("-M") << QStringLiteral("shift");
        arguments << QStringLiteral("-P") << QStringLiteral("F9") << QStringLiteral("-") << QStringLiteral("-p")
                  << QStringLiteral("F9");
        if (withShift)
            arguments << QStringLiteral("-m") << QStringLiteral("shift");
        m_process.start(QStringLiteral("wtype"), arguments);
        m_process.waitForStarted(5000);
    }
    void release()
    {
        m_process.closeWriteChannel();
        m_process.waitForFinished(5000);
    }

private:
    QProcess m_process;
};

class WaylandEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(qgetenv("SWAYSOCK").isEmpty()) << "needs the sway test desktop (tests/desktop-env/sway-env.sh)";
        const QString program = QStringLiteral(TALVINKO_PROGRAM);
        // The lines the set-up shows for F9 on sway.
        ASSERT_TRUE(swaymsg(QStringLiteral("bindsym --no-repeat F9 exec %1 --press").arg(program)));
        ASSERT_TRUE(swaymsg(QStringLiteral("bindsym --release F9 exec %1 --release").arg(program)));
        ASSERT_TRUE(swaymsg(QStringLiteral("bindsym --no-repeat Shift+F9 exec %1 --press").arg(program)));
        ASSERT_TRUE(swaymsg(QStringLiteral("bindsym --release Shift+F9 exec %1 --release --no-return").arg(program)));
        speech = SpeechWav::make(home.path() + QStringLiteral("/speech.wav"),
                                 QStringLiteral("Hallo, wir deployen heute nach Kubernetes."));
        ASSERT_TRUE(speech.has_value()) << "espeak-ng could not make the speech";
    }

    void prepareHome(const QString& injectionMethod)
    {
        const QString data = home.dataHome() + QStringLiteral("/Talvinko/Models");
        ASSERT_TRUE(QDir().mkpath(data));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TALVINKO_E2E_MODEL), data + QStringLiteral("/ggml-medium.bin")));
        const QString config = home.configHome() + QStringLiteral("/talvinko");
        ASSERT_TRUE(QDir().mkpath(config));
        QFile settings(config + QStringLiteral("/com.talvinko.app.json"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(QJsonDocument(QJsonObject{
                                         {QStringLiteral("hotkeyCode"), f9KeyCode},
                                         {QStringLiteral("hotkeyModifiers"), 0},
                                         {QStringLiteral("autoSendReturn"), true},
                                         {QStringLiteral("autoSendDelay"), 0},
                                         {QStringLiteral("textInjectionMethod"), injectionMethod},
                                         {QStringLiteral("isOnboardingComplete"), true},
                                     })
                           .toJson());
    }

    // Holds F9 while the microphone plays the speech; `whileHeld` runs
    // before the key is let go.
    void dictate(bool withShift, const std::function<void()>& whileHeld = {})
    {
        HeldKey key(withShift);
        QThread::msleep(300); // the binding's command and the microphone
        QProcess paplay;
        paplay.start(QStringLiteral("paplay"),
                     {QStringLiteral("-d"), qEnvironmentVariable("DESKTOP_ENV_MIC_SINK"),
                      home.path() + QStringLiteral("/speech.wav")});
        ASSERT_TRUE(paplay.waitForFinished(20000));
        ASSERT_EQ(paplay.exitCode(), 0) << paplay.readAllStandardError().toStdString();
        QThread::msleep(200);
        if (whileHeld)
            whileHeld();
        key.release();
    }

    TempHome home;
    std::optional<SpeechWav> speech;
};

TEST_F(WaylandEndToEnd, PasteIntoAQtFieldThenReturn)
{
    prepareHome(QStringLiteral("paste"));
    TalvinkoProcess talvinko;
    ASSERT_TRUE(talvinko.waitForLog(QStringLiteral("[Talvinko] Loaded model: ggml-medium.bin")))
        << talvinko.log().toStdString();
    ASSERT_TRUE(talvinko.waitUntilListening());
    TextFieldProcess field;
    ASSERT_TRUE(field.start());
    ASSERT_TRUE(QProcess::execute(QStringLiteral("sh"),
                                  {QStringLiteral("-c"), QStringLiteral("printf vorher | wl-copy >/dev/null 2>&1")})
                == 0);

    QElapsedTimer released;
    dictate(false);
    released.start();
    EXPECT_TRUE(field.waitForText(kText, 20s)) << "field: " << field.text().toStdString() << "\n"
                                               << talvinko.log().toStdString();
    std::cout << "[measure] release to text (paste, sway): " << released.elapsed() << " ms\n";
    EXPECT_FALSE(field.waitForLine(QStringLiteral("RETURN"), 3s).isEmpty());
    EXPECT_EQ(field.text(), kText) << "exactly once";
    // The clipboard has the user's text again.
    EXPECT_TRUE(TextFieldProcess::pollUntil(
        [] {
            QProcess paste;
            paste.start(QStringLiteral("wl-paste"), {QStringLiteral("--no-newline")});
            return paste.waitForFinished(3000) && paste.readAllStandardOutput() == "vorher";
        },
        5s));
}

TEST_F(WaylandEndToEnd, TypedWithShiftHeldBeforeTheKeyHasNoReturn)
{
    prepareHome(QStringLiteral("keystroke"));
    TalvinkoProcess talvinko;
    ASSERT_TRUE(talvinko.waitForLog(QStringLiteral("[Talvinko] Loaded model: ggml-medium.bin")));
    ASSERT_TRUE(talvinko.waitUntilListening());
    TextFieldProcess field;
    ASSERT_TRUE(field.start());

    dictate(true);
    EXPECT_TRUE(field.waitForText(kText, 20s)) << "field: " << field.text().toStdString() << "\n"
                                               << talvinko.log().toStdString();
    EXPECT_TRUE(field.waitForLine(QStringLiteral("RETURN"), 1500ms).isEmpty());
    EXPECT_EQ(field.text(), kText);
}

TEST_F(WaylandEndToEnd, TerminalGetsTheTerminalPasteThenReturn)
{
    prepareHome(QStringLiteral("paste"));
    TalvinkoProcess talvinko;
    ASSERT_TRUE(talvinko.waitForLog(QStringLiteral("[Talvinko] Loaded model: ggml-medium.bin")));
    ASSERT_TRUE(talvinko.waitUntilListening());
    FootTerminal terminal;
    ASSERT_TRUE(terminal.start());

    dictate(false);
    const QByteArray expected = kText.toUtf8() + '\r';
    EXPECT_TRUE(TextFieldProcess::pollUntil([&] { return terminal.received() == expected; }, 20s))
        << terminal.received().toStdString() << "\n"
        << talvinko.log().toStdString();
}

TEST_F(WaylandEndToEnd, AWindowClosedDuringTheDictationGetsNoReturnAnywhere)
{
    prepareHome(QStringLiteral("paste"));
    TalvinkoProcess talvinko;
    ASSERT_TRUE(talvinko.waitForLog(QStringLiteral("[Talvinko] Loaded model: ggml-medium.bin")));
    ASSERT_TRUE(talvinko.waitUntilListening());
    FootTerminal terminal;
    ASSERT_TRUE(terminal.start());
    TextFieldProcess field;
    ASSERT_TRUE(field.start());

    dictate(false, [&] { field.stop(); });
    EXPECT_TRUE(talvinko.waitForLog(QStringLiteral("text injected without Return"))) << talvinko.log().toStdString();
    QThread::msleep(500);
    EXPECT_FALSE(terminal.received().contains('\r')) << terminal.received().toStdString();
}

} // namespace
