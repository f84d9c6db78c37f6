// A new user's first start of the real program on the test desktop: an empty
// home, the set-up window opens by itself, the user walks through all seven
// steps with the keyboard (the model comes from a loopback server, the
// keyboard has no Fn so F5 is recorded, the calibration hears the virtual
// microphone), and the first dictation lands in another program's field.
#include "FakeUserKeyboard.h"
#include "LoopbackHttpServer.h"
#include "ProgramEnd.h"
#include "SpeechWav.h"
#include "TempHome.h"
#include "core/ModelCatalog.h"
#include "core/WhisperModel.h"
#include "TextFieldProcess.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, ...) break its templates.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace std::chrono_literals;

namespace {

const QString kSpoken = QStringLiteral("Hallo Welt, grüße aus Köln."); // what the forged model says

class Talvinko {
public:
    explicit Talvinko(const QProcessEnvironment& env)
    {
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&m_process, &QProcess::readyRead, [this] { m_log += m_process.readAll(); });
        m_process.start(QStringLiteral(TALVINKO_PROGRAM), {});
    }
    // Ended as a logout ends it (see ProgramEnd).
    ~Talvinko() { ProgramEnd::afterTest(m_process, ::testing::Test::HasFailure()); }
    // Waits for a log line holding `text` that was not seen before.
    bool waitFor(const QString& text, std::chrono::milliseconds timeout = 20s)
    {
        return TextFieldProcess::pollUntil(
            [&] {
                const qsizetype at = QString::fromUtf8(m_log).indexOf(text, m_seen);
                if (at < 0)
                    return false;
                m_seen = at + text.size();
                return true;
            },
            timeout);
    }
    std::optional<QString> lineAfter(const QString& prefix, std::chrono::milliseconds timeout = 20s)
    {
        std::optional<QString> found;
        TextFieldProcess::pollUntil(
            [&] {
                for (const QString& line : QString::fromUtf8(m_log).split(QLatin1Char('\n'))) {
                    if (const qsizetype at = line.indexOf(prefix); at >= 0) {
                        found = line.mid(at + prefix.size());
                        return true;
                    }
                }
                return false;
            },
            timeout);
        return found;
    }
    QString log() const { return QString::fromUtf8(m_log); }

private:
    QProcess m_process;
    QByteArray m_log;
    qsizetype m_seen = 0;
};

// The window's frame on the screen, from xwininfo; empty while it is not mapped.
QRect windowNamed(const QString& name)
{
    QProcess info;
    info.start(QStringLiteral("xwininfo"), {QStringLiteral("-name"), name});
    if (!info.waitForFinished(5000) || info.exitCode() != 0)
        return {};
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    if (!text.contains(QStringLiteral("IsViewable")))
        return {};
    auto field = [&](const char* label) {
        const QRegularExpression pattern(QString::fromLatin1(label) + QStringLiteral(":\\s+(-?\\d+)"));
        return pattern.match(text).captured(1).toInt();
    };
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"));
}

// A click of the user's mouse, through XTest on a connection of the test's own.
void click(const QPoint& at)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XTestFakeMotionEvent(display, -1, at.x(), at.y(), CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
}

class FirstStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(qgetenv("DESKTOP_ENV_MIC_SINK").isEmpty()) << "needs the test desktop (tests/desktop-env)";
        QFile forged(QStringLiteral(TALVINKO_FORGED_GREETING));
        ASSERT_TRUE(forged.open(QIODevice::ReadOnly));
        const QByteArray model = forged.readAll();
        server.setResponse({.body = model});
        sha1 = QString::fromLatin1(QCryptographicHash::hash(model, QCryptographicHash::Sha1).toHex());
        QFile parakeet(QStringLiteral(TALVINKO_FORGED_PARAKEET_GREETING));
        ASSERT_TRUE(parakeet.open(QIODevice::ReadOnly));
        parakeetModel = parakeet.readAll();
        parakeetSha1 = QString::fromLatin1(QCryptographicHash::hash(parakeetModel, QCryptographicHash::Sha1).toHex());

        runtimeDir = home.path() + QStringLiteral("/run");
        ASSERT_TRUE(QDir().mkpath(runtimeDir));
        QFile::setPermissions(runtimeDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        speech = SpeechWav::make(home.path() + QStringLiteral("/speech.wav"),
                                 QStringLiteral("Hallo, wir deployen heute nach Kubernetes."));
        ASSERT_TRUE(speech.has_value()) << "espeak-ng could not make the speech";
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("com.talvinko.app.AppState.debug=true"));
        env.insert(QStringLiteral("TALVINKO_TEST_MODEL_REPOSITORY"), server.url().toString());
        // The step downloads the model it recommends for this machine: the
        // server's file stands for every model.
        QStringList checksums;
        for (const WhisperModel model : WhisperModels::allCases()) {
            const ModelInfo* row = ModelCatalog::findByFileName(WhisperModels::rawValue(model));
            const bool parakeet = row && row->engine == ModelEngine::parakeet;
            checksums << WhisperModels::rawValue(model) + QLatin1Char('=') + (parakeet ? parakeetSha1 : sha1);
        }
        env.insert(QStringLiteral("TALVINKO_TEST_MODEL_SHA1"), checksums.join(QLatin1Char(',')));
        return env;
    }

    // Plays the speech into the virtual microphone, in the background.
    QProcess* playSpeech()
    {
        auto* paplay = new QProcess;
        paplay->start(QStringLiteral("paplay"),
                      {QStringLiteral("-d"), qEnvironmentVariable("DESKTOP_ENV_MIC_SINK"),
                       home.path() + QStringLiteral("/speech.wav")});
        return paplay;
    }

    static void settle()
    {
        TextFieldProcess::pollUntil([] { return false; }, 500ms);
    }

    TempHome home;
    LoopbackHttpServer server;
    QString sha1;
    QByteArray parakeetModel;
    QString parakeetSha1;
    QString runtimeDir;
    std::optional<SpeechWav> speech;
    FakeUserKeyboard keyboard;
};

TEST_F(FirstStart, ANewUserSetsUpTalvinkoWithTheKeyboardAndDictates)
{
    Talvinko talvinko(environment());
    ASSERT_TRUE(talvinko.waitFor(QStringLiteral("[Talvinko] Onboarding step: Willkommen")))
        << talvinko.log().toStdString();

    QRect window;
    ASSERT_TRUE(TextFieldProcess::pollUntil(
        [&] {
            window = windowNamed(QStringLiteral("Einrichtung"));
            return !window.isEmpty();
        },
        10s))
        << "the set-up window did not open by itself";
    EXPECT_EQ(window.size(), QSize(600, 480));
    // Into the window's empty margin: the window gets the keyboard.
    click(window.bottomLeft() + QPoint(8, -8));
    settle();

    auto next = [&](const char* step) {
        keyboard.tap(XK_space);
        return talvinko.waitFor(QStringLiteral("[Talvinko] Onboarding step: ") + QString::fromUtf8(step), 10s);
    };
    ASSERT_TRUE(next("Berechtigungen")) << talvinko.log().toStdString();
    settle();
    ASSERT_TRUE(next("Modell")) << talvinko.log().toStdString();
    settle();

    // The step measures this computer and preselects the model it recommends;
    // "Herunterladen & Weiter" fetches that one from the loopback server.
    ASSERT_TRUE(talvinko.waitFor(QStringLiteral("[Talvinko] Recommended model: "), 60s)) << talvinko.log().toStdString();
    const QString recommended = QRegularExpression(QStringLiteral("Recommended model: (\\S+)"))
                                    .match(talvinko.log())
                                    .captured(1);
    ASSERT_TRUE(WhisperModels::fromRawValue(recommended).has_value()) << recommended.toStdString();
    // A fast machine is recommended the Parakeet model: the server then
    // stands for it with a Parakeet file that says the same words.
    const ModelInfo* row = ModelCatalog::findByFileName(recommended);
    ASSERT_NE(row, nullptr) << recommended.toStdString();
    if (row->engine == ModelEngine::parakeet)
        server.setResponse({.body = parakeetModel});
    settle();
    keyboard.tap(XK_space);
    ASSERT_TRUE(talvinko.waitFor(QStringLiteral("[Talvinko] Onboarding model ready: ") + recommended, 60s))
        << talvinko.log().toStdString();
    EXPECT_EQ(server.requestedPaths().size(), 1);
    settle();
    ASSERT_TRUE(next("Hotkey")) << talvinko.log().toStdString();
    settle();

    // This keyboard has no Fn: "Taste ändern" has the focus; record F5 once
    // the program waits for it (the key goes to the hotkey listener, not to
    // the window that handles the click, so it could overtake the click).
    keyboard.tap(XK_space);
    ASSERT_TRUE(talvinko.waitFor(QStringLiteral("[Talvinko] Waiting for the key to record as the hotkey"), 10s))
        << talvinko.log().toStdString();
    keyboard.tap(XK_F5);
    ASSERT_TRUE(talvinko.waitFor(QStringLiteral("[Talvinko] Hotkey recorded: keyCode 96"), 10s))
        << talvinko.log().toStdString();
    settle();
    ASSERT_TRUE(next("Kalibrierung")) << talvinko.log().toStdString();
    settle();

    // Five German and five mixed sentences, each started and stopped, then
    // free speech; the first recording hears the virtual microphone.
    keyboard.tap(XK_space);
    std::unique_ptr<QProcess> paplay(playSpeech());
    EXPECT_TRUE(talvinko.waitFor(QStringLiteral("[Talvinko] Calibration microphone: signal"), 15s))
        << talvinko.log().toStdString();
    paplay->waitForFinished(20000);
    for (int press = 1; press < 22; ++press) {
        keyboard.tap(XK_space);
        QThread::msleep(60);
    }
    settle();
    // "Kalibrierung abschließen".
    ASSERT_TRUE(next("Vokabular")) << talvinko.log().toStdString();
    settle();
    ASSERT_TRUE(next("Fertig")) << talvinko.log().toStdString();
    settle();

    // "Talvinko starten": the window closes and the set-up is stored.
    keyboard.tap(XK_space);
    EXPECT_TRUE(TextFieldProcess::pollUntil([] { return windowNamed(QStringLiteral("Einrichtung")).isEmpty(); }, 5s));
    QFile settingsFile(home.configHome() + QStringLiteral("/talvinko/com.talvinko.app.json"));
    ASSERT_TRUE(settingsFile.open(QIODevice::ReadOnly));
    const QJsonObject stored = QJsonDocument::fromJson(settingsFile.readAll()).object();
    EXPECT_EQ(stored.value(QStringLiteral("isOnboardingComplete")), QJsonValue(true));
    EXPECT_EQ(stored.value(QStringLiteral("hotkeyCode")), QJsonValue(96));
    EXPECT_EQ(stored.value(QStringLiteral("whisperModel")), QJsonValue(recommended));

    // The first dictation, into another program's field.
    TextFieldProcess field;
    ASSERT_TRUE(field.start());
    keyboard.press(XK_F5);
    QThread::msleep(300);
    paplay.reset(playSpeech());
    ASSERT_TRUE(paplay->waitForFinished(20000));
    QThread::msleep(200);
    keyboard.release(XK_F5);
    const std::optional<QString> text = talvinko.lineAfter(QStringLiteral("[Talvinko] Transcription: "));
    ASSERT_TRUE(text.has_value()) << talvinko.log().toStdString();
    EXPECT_EQ(*text, kSpoken);
    EXPECT_TRUE(field.waitForText(kSpoken, 10s)) << "field: " << field.text().toStdString();
}

} // namespace
