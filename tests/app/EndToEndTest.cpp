// The real Talvinko program on the test desktop: hold the push-to-talk key
// while the virtual microphone plays German speech, let go, and the text
// lands in the field of another program.
#include "FakeUserKeyboard.h"
#include "SpeechWav.h"
#include "TempHome.h"
#include "TextFieldProcess.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSize>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>

// After gtest: Xlib's macros (None, ...) break its templates.
#include <X11/keysym.h>

using namespace std::chrono_literals;

namespace {

constexpr std::uint16_t f5KeyCode = 96; // the push-to-talk key of these tests

// One running Talvinko with its log.
class TalvinkoProcess {
public:
    explicit TalvinkoProcess(const QString& runtimeDir)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
        // The dictated text in clear, so the test can compare it.
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("com.talvinko.app.AppState.debug=true"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&m_process, &QProcess::readyRead, [this] { m_log += m_process.readAll(); });
        m_process.start(QStringLiteral(TALVINKO_PROGRAM), {});
    }
    ~TalvinkoProcess()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    // The text after `prefix` on the first log line that has it.
    std::optional<QString> waitForLogLine(const QString& prefix, std::chrono::milliseconds timeout = 20s)
    {
        std::optional<QString> found;
        TextFieldProcess::pollUntil(
            [&] {
                for (const QString& line : QString::fromUtf8(m_log).split(QLatin1Char('\n'))) {
                    const qsizetype at = line.indexOf(prefix);
                    if (at >= 0) {
                        found = line.mid(at + prefix.size());
                        return true;
                    }
                }
                return false;
            },
            timeout);
        return found;
    }
    bool waitForExit(std::chrono::milliseconds timeout)
    {
        return TextFieldProcess::pollUntil([&] { return m_process.state() == QProcess::NotRunning; }, timeout);
    }
    int exitCode() const { return m_process.exitCode(); }
    QString log() const { return QString::fromUtf8(m_log); }

private:
    QProcess m_process;
    QByteArray m_log;
};

struct DictationCase {
    const char* name;
    const char* injectionMethod;
    bool shiftAtRelease;
};

class EndToEnd : public ::testing::TestWithParam<DictationCase> {
protected:
    void SetUp() override
    {
        const QString data = home.dataHome() + QStringLiteral("/Talvinko/Models");
        ASSERT_TRUE(QDir().mkpath(data));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TALVINKO_E2E_MODEL), data + QStringLiteral("/ggml-medium.bin")));

        const QString config = home.configHome() + QStringLiteral("/talvinko");
        ASSERT_TRUE(QDir().mkpath(config));
        QFile settings(config + QStringLiteral("/com.talvinko.app.json"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(QJsonDocument(QJsonObject{
                                         {QStringLiteral("hotkeyCode"), f5KeyCode},
                                         {QStringLiteral("hotkeyModifiers"), 0},
                                         {QStringLiteral("autoSendReturn"), true},
                                         {QStringLiteral("autoSendDelay"), 0},
                                         {QStringLiteral("textInjectionMethod"),
                                          QString::fromLatin1(GetParam().injectionMethod)},
                                     })
                           .toJson());
        settings.close();

        runtimeDir = home.path() + QStringLiteral("/run");
        ASSERT_TRUE(QDir().mkpath(runtimeDir));
        QFile::setPermissions(runtimeDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        speech = SpeechWav::make(home.path() + QStringLiteral("/speech.wav"),
                                 QStringLiteral("Hallo, wir deployen heute nach Kubernetes."));
        ASSERT_TRUE(speech.has_value()) << "espeak-ng could not make the speech";
    }

    void playSpeech()
    {
        QProcess paplay;
        paplay.start(QStringLiteral("paplay"), {QStringLiteral("-d"), qEnvironmentVariable("DESKTOP_ENV_MIC_SINK"),
                                                home.path() + QStringLiteral("/speech.wav")});
        ASSERT_TRUE(paplay.waitForFinished(20000));
        ASSERT_EQ(paplay.exitCode(), 0) << paplay.readAllStandardError().toStdString();
    }

    TempHome home;
    QString runtimeDir;
    std::optional<SpeechWav> speech;
};

TEST_P(EndToEnd, HeldKeyAndSpeechBecomeTextInTheFrontWindow)
{
    ASSERT_FALSE(qgetenv("DESKTOP_ENV_MIC_SINK").isEmpty()) << "needs the test desktop (tests/desktop-env)";
    TalvinkoProcess talvinko(runtimeDir);
    ASSERT_TRUE(talvinko.waitForLogLine(QStringLiteral("[Talvinko] Hotkey listener started: true (keyCode: 96")))
        << talvinko.log().toStdString();
    EXPECT_TRUE(talvinko.log().contains(QStringLiteral("[Talvinko] Loaded model: ggml-medium.bin")));

    // A second start finds the first and leaves: it must not type the text twice.
    TalvinkoProcess second(runtimeDir);
    ASSERT_TRUE(second.waitForExit(10s));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(second.log().contains(QStringLiteral("Talvinko läuft bereits"))) << second.log().toStdString();

    TextFieldProcess field;
    ASSERT_TRUE(field.start());

    FakeUserKeyboard keyboard;
    keyboard.press(XK_F5);
    QThread::msleep(300); // the microphone opens within a few tens of milliseconds
    playSpeech();
    QThread::msleep(200);
    // The press brought up the overlay over the whole screen and the badge.
    QProcess tree;
    tree.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    ASSERT_TRUE(tree.waitForFinished(5000));
    QList<QSize> ownWindows;
    static const QRegularExpression ownWindow(QStringLiteral(R"re(\("talvinko" "talvinko"\)\s+(\d+)x(\d+)\+)re"));
    for (auto match = ownWindow.globalMatch(QString::fromLocal8Bit(tree.readAllStandardOutput())); match.hasNext();) {
        const auto found = match.next();
        ownWindows << QSize(found.captured(1).toInt(), found.captured(2).toInt());
    }
    EXPECT_TRUE(ownWindows.contains(QSize(28, 28))) << "no badge";
    EXPECT_TRUE(std::any_of(ownWindows.begin(), ownWindows.end(), [](QSize s) { return s.width() >= 640; }))
        << "no overlay";
    if (GetParam().shiftAtRelease)
        keyboard.press(XK_Shift_L);
    keyboard.release(XK_F5);
    if (GetParam().shiftAtRelease) {
        QThread::msleep(100); // as a hand lets go of Shift after the key
        keyboard.release(XK_Shift_L);
    }

    const std::optional<QString> text = talvinko.waitForLogLine(QStringLiteral("[Talvinko] Transcription: "));
    ASSERT_TRUE(text.has_value()) << talvinko.log().toStdString();
    EXPECT_EQ(*text, QStringLiteral("Hallo Welt, grüße aus Köln."));
    EXPECT_TRUE(field.waitForText(*text, 10s)) << "field: " << field.text().toStdString();
    const QString returnLine = field.waitForLine(QStringLiteral("RETURN"), 1500ms);
    EXPECT_EQ(returnLine.isEmpty(), GetParam().shiftAtRelease);
    EXPECT_EQ(field.text(), *text);
}

INSTANTIATE_TEST_SUITE_P(Talvinko, EndToEnd,
                         ::testing::Values(DictationCase{"pasteThenReturn", "paste", false},
                                           DictationCase{"typedShiftSkipsReturn", "keystroke", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
