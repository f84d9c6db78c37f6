// The real Talvinko program on the test desktop: hold the push-to-talk key
// while the virtual microphone plays German speech, let go, and the text
// lands in the field of another program.
#include "FakeUserKeyboard.h"
#include "PrivatePortalBus.h"
#include "ProgramEnd.h"
#include "SpeechWav.h"
#include "TempHome.h"
#include "TextFieldProcess.h"
#include "WhisperServerProcess.h"
#include "learning/SqliteDatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QProcess>
#include <QScopeGuard>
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

// The program under test: this build's, or an installed one named by
// TALVINKO_E2E_PROGRAM (the package check runs these tests against /usr/bin).
QString program() { return qEnvironmentVariable("TALVINKO_E2E_PROGRAM", QStringLiteral(TALVINKO_PROGRAM)); }

// One running Talvinko with its log.
class TalvinkoProcess {
public:
    explicit TalvinkoProcess(const QString& runtimeDir, const QProcessEnvironment& session = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
        // The dictated text in clear, so the test can compare it.
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("com.talvinko.app.AppState.debug=true"));
        for (const QString& name : session.keys())
            env.insert(name, session.value(name));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&m_process, &QProcess::readyRead, [this] { m_log += m_process.readAll(); });
        m_process.start(program(), {});
    }
    // Ended as a logout ends it (see ProgramEnd).
    ~TalvinkoProcess() { ProgramEnd::afterTest(m_process, ::testing::Test::HasFailure()); }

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
    QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }
    // SIGTERM, as a session logout sends it.
    void terminate() { m_process.terminate(); }
    // How many log lines have `part` in them.
    qsizetype countLogLines(const QString& part) const
    {
        return QString::fromUtf8(m_log).split(QLatin1Char('\n')).filter(part).size();
    }
    bool waitForLogLines(const QString& part, qsizetype count, std::chrono::milliseconds timeout = 20s)
    {
        return TextFieldProcess::pollUntil([&] { return countLogLines(part) >= count; }, timeout);
    }
    QString log() const { return QString::fromUtf8(m_log); }

private:
    QProcess m_process;
    QByteArray m_log;
};

// A home with the forged model (unless left out), F5 as the push-to-talk
// key, Return after each dictation and the given injection method; returns
// the runtime folder for the program.
QString prepareHome(const TempHome& home, const QString& injectionMethod, bool withModel = true,
                    const QJsonObject& moreSettings = {})
{
    const QString data = home.dataHome() + QStringLiteral("/Talvinko/Models");
    EXPECT_TRUE(QDir().mkpath(data));
    if (withModel) {
        EXPECT_TRUE(QFile::copy(QStringLiteral(TALVINKO_E2E_MODEL), data + QStringLiteral("/ggml-medium.bin")));
    }

    const QString config = home.configHome() + QStringLiteral("/talvinko");
    EXPECT_TRUE(QDir().mkpath(config));
    QFile settings(config + QStringLiteral("/com.talvinko.app.json"));
    EXPECT_TRUE(settings.open(QIODevice::WriteOnly));
    QJsonObject values{
        {QStringLiteral("hotkeyCode"), f5KeyCode},
        {QStringLiteral("hotkeyModifiers"), 0},
        {QStringLiteral("autoSendReturn"), true},
        {QStringLiteral("autoSendDelay"), 0},
        {QStringLiteral("textInjectionMethod"), injectionMethod},
        // A user who has been through the set-up: no wizard in front.
        {QStringLiteral("isOnboardingComplete"), true},
    };
    for (auto it = moreSettings.begin(); it != moreSettings.end(); ++it)
        values.insert(it.key(), it.value());
    settings.write(QJsonDocument(values).toJson());
    settings.close();

    const QString runtimeDir = home.path() + QStringLiteral("/run");
    EXPECT_TRUE(QDir().mkpath(runtimeDir));
    QFile::setPermissions(runtimeDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return runtimeDir;
}

// Plays a WAV file into the test desktop's virtual microphone.
void play(const QString& wav)
{
    QProcess paplay;
    paplay.start(QStringLiteral("paplay"), {QStringLiteral("-d"), qEnvironmentVariable("DESKTOP_ENV_MIC_SINK"), wav});
    ASSERT_TRUE(paplay.waitForFinished(20000));
    ASSERT_EQ(paplay.exitCode(), 0) << paplay.readAllStandardError().toStdString();
}

struct DictationCase {
    const char* name;
    const char* injectionMethod;
    bool shiftAtRelease;
};

class EndToEnd : public ::testing::TestWithParam<DictationCase> {
protected:
    void SetUp() override
    {
        runtimeDir = prepareHome(home, QString::fromLatin1(GetParam().injectionMethod));

        speech = SpeechWav::make(home.path() + QStringLiteral("/speech.wav"),
                                 QStringLiteral("Hallo, wir deployen heute nach Kubernetes."));
        ASSERT_TRUE(speech.has_value()) << "espeak-ng could not make the speech";
    }

    void playSpeech() { play(home.path() + QStringLiteral("/speech.wav")); }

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
    // The model loads in the background, after the start-up has ended.
    EXPECT_TRUE(talvinko.waitForLogLine(QStringLiteral("[Talvinko] Loaded model: ggml-medium.bin")))
        << talvinko.log().toStdString();

    // A second start finds the first and leaves: it must not type the text twice.
    TalvinkoProcess second(runtimeDir);
    ASSERT_TRUE(second.waitForExit(10s));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(second.log().contains(QStringLiteral("Talvinko läuft bereits"))) << second.log().toStdString();
    // The first one shows its panel; the field opens after it, so that the
    // panel, shown late, cannot take the focus from the field.
    ASSERT_TRUE(talvinko.waitForLogLine(QStringLiteral("[Talvinko] Started a second time: the panel is shown")))
        << talvinko.log().toStdString();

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
    QElapsedTimer sinceRelease;
    sinceRelease.start();
    keyboard.release(XK_F5);
    if (GetParam().shiftAtRelease) {
        QThread::msleep(100); // as a hand lets go of Shift after the key
        keyboard.release(XK_Shift_L);
    }

    const std::optional<QString> text = talvinko.waitForLogLine(QStringLiteral("[Talvinko] Transcription: "));
    ASSERT_TRUE(text.has_value()) << talvinko.log().toStdString();
    EXPECT_EQ(*text, QStringLiteral("Hallo Welt, grüße aus Köln."));
    EXPECT_TRUE(field.waitForText(*text, 10s)) << "field: " << field.text().toStdString();
    // Release to the text in the field, recognition included.
    std::printf("[ x11 ] %s: release to text %lld ms\n", GetParam().name,
                static_cast<long long>(sinceRelease.elapsed()));
    const QString returnLine = field.waitForLine(QStringLiteral("RETURN"), 1500ms);
    EXPECT_EQ(returnLine.isEmpty(), GetParam().shiftAtRelease);
    EXPECT_EQ(field.text(), *text);
}

INSTANTIATE_TEST_SUITE_P(Talvinko, EndToEnd,
                         ::testing::Values(DictationCase{"pasteThenReturn", "paste", false},
                                           DictationCase{"typedShiftSkipsReturn", "keystroke", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// GNOME or KDE on Wayland: the test desktop's X server plays XWayland, the
// real xdg-desktop-portal runs on a private bus with the fake desktop behind
// it, which presses the shortcut and receives the keys.
class PortalEndToEnd : public ::testing::Test {
protected:
    explicit PortalEndToEnd(PrivatePortalBus::Shortcuts shortcuts = PrivatePortalBus::Shortcuts::offered)
        : bus(shortcuts)
    {
    }

    void SetUp() override
    {
        ASSERT_FALSE(qgetenv("DESKTOP_ENV_MIC_SINK").isEmpty()) << "needs the test desktop (tests/desktop-env)";
        ASSERT_TRUE(bus.problem().isEmpty()) << bus.problem().toStdString();
        runtimeDir = prepareHome(home, QStringLiteral("keystroke"));
        speech = SpeechWav::make(home.path() + QStringLiteral("/speech.wav"),
                                 QStringLiteral("Hallo, wir deployen heute nach Kubernetes."));
        ASSERT_TRUE(speech.has_value()) << "espeak-ng could not make the speech";
        session.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("talvinko-test-no-compositor"));
        session.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        session.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
        session.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        // GNOME's settings (the toggle shortcut) stay in the program's memory.
        session.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
        // The accessibility bus stays the test desktop's own: one started
        // from the private bus would claim the X server's AT_SPI_BUS for
        // itself and leave it pointing nowhere when the bus goes.
        const QDBusReply<QString> a11y = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"),
            QStringLiteral("GetAddress")));
        ASSERT_TRUE(a11y.isValid()) << a11y.error().message().toStdString();
        session.insert(QStringLiteral("AT_SPI_BUS_ADDRESS"), a11y.value());
        // Qt must not try a Wayland connection: the program picks XWayland itself.
        session.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        session.insert(QStringLiteral("QT_LOGGING_RULES"),
                       QStringLiteral("com.talvinko.app.AppState.debug=true;com.talvinko.app.Desktop.debug=true"));
    }

    void call(const char* method, const QString& id)
    {
        bus.control().call(QString::fromLatin1(method), id);
    }
    // The fake desktop's clock (CLOCK_MONOTONIC, as steady_clock on Linux).
    static qint64 now()
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    PrivatePortalBus bus;
    TempHome home;
    QString runtimeDir;
    std::optional<SpeechWav> speech;
    QProcessEnvironment session;
};

TEST_F(PortalEndToEnd, TwoDictationsThroughThePortalsWithOneConsent)
{
    TalvinkoProcess talvinko(runtimeDir, session);
    ASSERT_TRUE(talvinko.waitForLogLine(QStringLiteral("[Talvinko] Hotkey listener started: true (keyCode: 96")))
        << talvinko.log().toStdString();
    const QString dictation = QStringLiteral("talvinko-dictation");
    const QString withShift = QStringLiteral("talvinko-dictation-shift");
    ASSERT_TRUE(PrivatePortalBus::pollUntil(
        [&] {
            return QDBusReply<bool>(bus.control().call(QStringLiteral("ShortcutSessionOpen"))).value()
                && QDBusReply<uint>(bus.control().call(QStringLiteral("Dialogs"))).value() == 1;
        },
        20s))
        << talvinko.log().toStdString();

    // The test desktop's X server has a US layout, which lacks ü, ß and ö:
    // both slices of the text are pasted.
    const std::vector<unsigned long> keymap = FakeUserKeyboard().keyboardMapping();
    for (unsigned long keysym : {XK_udiaeresis, XK_ssharp, XK_odiaeresis})
        ASSERT_EQ(std::count(keymap.begin(), keymap.end(), keysym), 0)
            << "an earlier program left keysym " << keysym << " bound on the test desktop's keyboard";
    const QString expected = QStringLiteral("^v^v");
    struct Round {
        const char* name;
        QString shortcut;
        QString typed;
    };
    // The second round holds Shift: no Return after the text.
    for (const Round& round : {Round{"plain", dictation, expected + QStringLiteral("⏎")},
                               Round{"withShift", withShift, expected + QStringLiteral("⏎") + expected}}) {
        SCOPED_TRACE(round.name);
        call("Press", round.shortcut);
        QThread::msleep(300);
        play(home.path() + QStringLiteral("/speech.wav"));
        QThread::msleep(200);
        const qint64 released = now();
        call("Release", round.shortcut);
        ASSERT_TRUE(PrivatePortalBus::pollUntil([&] { return bus.typed() == round.typed; }, 30s))
            << bus.typed().toStdString() << "\n" << talvinko.log().toStdString();
        // Release to the last key at the desktop, recognition included.
        std::printf("[ portal ] %s: release to last key %lld ms\n", round.name,
                    static_cast<long long>(bus.lastKeyTime() - released));
    }
    // One consent dialog for the whole run.
    EXPECT_EQ(QDBusReply<uint>(bus.control().call(QStringLiteral("Dialogs"))).value(), 1u);
    // Nothing of ours took the focus: the portal desktop has no window of ours
    // to give it to, and the log says nothing went wrong.
    EXPECT_FALSE(talvinko.log().contains(QStringLiteral("portal failed"))) << talvinko.log().toStdString();
}

// The key as commands from the command line (a script, a desktop shortcut):
// what the second process says, and what the running one does with it.
int command(const QStringList& arguments, QString* standardError = nullptr)
{
    QProcess process;
    process.start(QStringLiteral(TALVINKO_PROGRAM), arguments);
    if (!process.waitForFinished(10000))
        return -1;
    if (standardError)
        *standardError = QString::fromLocal8Bit(process.readAllStandardError());
    return process.exitCode();
}

// GNOME 43 to 47: no GlobalShortcuts portal, so no release. The shortcut of
// GNOME's that the set-up offers runs `talvinko --toggle`: the first press
// starts the dictation, the second ends it.
class OldGnomeEndToEnd : public PortalEndToEnd {
protected:
    OldGnomeEndToEnd()
        : PortalEndToEnd(PrivatePortalBus::Shortcuts::missing)
    {
    }
};

TEST_F(OldGnomeEndToEnd, TwoTogglesDictateThroughTheRemoteDesktopPortal)
{
    TalvinkoProcess talvinko(runtimeDir, session);
    ASSERT_TRUE(talvinko.waitForLogLine(QStringLiteral("[Talvinko] GlobalShortcuts portal failed")))
        << talvinko.log().toStdString();
    // The commands find the instance in the runtime folder, as in a session.
    const QByteArray sessionRuntimeDir = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtimeDir.toLocal8Bit());
    const auto restoreRuntimeDir = qScopeGuard([&] { qputenv("XDG_RUNTIME_DIR", sessionRuntimeDir); });
    ASSERT_TRUE(PrivatePortalBus::pollUntil(
        [&] {
            return QDBusReply<uint>(bus.control().call(QStringLiteral("Dialogs"))).value() == 1
                && command({QStringLiteral("--cancel")}) == 0;
        },
        20s))
        << talvinko.log().toStdString();

    EXPECT_EQ(command({QStringLiteral("--toggle")}), 0);
    QThread::msleep(300);
    play(home.path() + QStringLiteral("/speech.wav"));
    QThread::msleep(200);
    EXPECT_EQ(command({QStringLiteral("--toggle")}), 0);
    // The test desktop's US layout lacks ü, ß and ö: the text is pasted.
    EXPECT_TRUE(PrivatePortalBus::pollUntil([&] { return bus.typed() == QStringLiteral("^v^v⏎"); }, 30s))
        << bus.typed().toStdString() << "\n"
        << talvinko.log().toStdString();
}

TEST(EndToEndCommands, PressReleaseToggleAndCancelDriveTheRunningInstance)
{
    ASSERT_FALSE(qgetenv("DESKTOP_ENV_MIC_SINK").isEmpty()) << "needs the test desktop (tests/desktop-env)";
    TempHome home;
    const QString runtimeDir = prepareHome(home, QStringLiteral("paste"));
    const auto speech = SpeechWav::make(home.path() + QStringLiteral("/speech.wav"),
                                        QStringLiteral("Hallo, wir deployen heute nach Kubernetes."));
    ASSERT_TRUE(speech.has_value());
    // The commands find the instance in the runtime folder, as in a session.
    const QByteArray sessionRuntimeDir = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtimeDir.toLocal8Bit());
    const auto restoreRuntimeDir = qScopeGuard([&] { qputenv("XDG_RUNTIME_DIR", sessionRuntimeDir); });

    QString error;
    EXPECT_EQ(command({QStringLiteral("--press")}, &error), 1);
    EXPECT_TRUE(error.startsWith(QStringLiteral("Talvinko läuft nicht"))) << error.toStdString();

    TalvinkoProcess talvinko(runtimeDir);
    ASSERT_TRUE(talvinko.waitForLogLine(QStringLiteral("[Talvinko] Hotkey listener started: true")));
    ASSERT_TRUE(TextFieldProcess::pollUntil([] { return command({QStringLiteral("--cancel")}) == 0; }, 20s));
    TextFieldProcess field;
    ASSERT_TRUE(field.start());

    // Press, speak, release without Return.
    EXPECT_EQ(command({QStringLiteral("--press")}), 0);
    QThread::msleep(300);
    play(home.path() + QStringLiteral("/speech.wav"));
    EXPECT_EQ(command({QStringLiteral("--release"), QStringLiteral("--no-return")}), 0);
    EXPECT_TRUE(field.waitForText(QStringLiteral("Hallo Welt, grüße aus Köln."), 20s)) << talvinko.log().toStdString();
    EXPECT_TRUE(field.waitForLine(QStringLiteral("RETURN"), 1500ms).isEmpty());

    // A cancelled recording types nothing.
    EXPECT_EQ(command({QStringLiteral("--toggle")}), 0);
    QThread::msleep(300);
    play(home.path() + QStringLiteral("/speech.wav"));
    EXPECT_EQ(command({QStringLiteral("--cancel")}), 0);
    QThread::msleep(1500);
    EXPECT_EQ(talvinko.countLogLines(QStringLiteral("[Talvinko] Transcription: ")), 1);

    // Toggle twice is a whole dictation, with Return.
    EXPECT_EQ(command({QStringLiteral("--toggle")}), 0);
    QThread::msleep(300);
    play(home.path() + QStringLiteral("/speech.wav"));
    EXPECT_EQ(command({QStringLiteral("--toggle")}), 0);
    EXPECT_FALSE(field.waitForLine(QStringLiteral("RETURN"), 20s).isEmpty()) << talvinko.log().toStdString();
    EXPECT_EQ(talvinko.countLogLines(QStringLiteral("[Talvinko] Transcription: ")), 2);
}

// The program's answers to what goes wrong on a real desktop: silence,
// a window that closes, a model that comes late, a logout.
class EndToEndSafety : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(qgetenv("DESKTOP_ENV_MIC_SINK").isEmpty()) << "needs the test desktop (tests/desktop-env)";
        speech = SpeechWav::make(home.path() + QStringLiteral("/speech.wav"),
                                 QStringLiteral("Hallo, wir deployen heute nach Kubernetes."));
        ASSERT_TRUE(speech.has_value()) << "espeak-ng could not make the speech";
    }

    // Holds F5 while the microphone plays `wav`, then lets go.
    void dictate(const QString& wav)
    {
        keyboard.press(XK_F5);
        QThread::msleep(300);
        play(wav);
        QThread::msleep(200);
        keyboard.release(XK_F5);
    }
    QString silence(double seconds)
    {
        const QString path = home.path() + QStringLiteral("/silence-%1.wav").arg(seconds);
        QProcess::execute(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("22050"),
                                                  QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-b"),
                                                  QStringLiteral("16"), path, QStringLiteral("trim"),
                                                  QStringLiteral("0"), QString::number(seconds)});
        return path;
    }
    QString speechWav() const { return home.path() + QStringLiteral("/speech.wav"); }

    TempHome home;
    std::optional<SpeechWav> speech;
    FakeUserKeyboard keyboard;
};

TEST_F(EndToEndSafety, SilentHoldsTypeNothingWhileSpeechStillWorks)
{
    TalvinkoProcess talvinko(prepareHome(home, QStringLiteral("paste")));
    ASSERT_TRUE(talvinko.waitForLogLine(QStringLiteral("[Talvinko] Hotkey listener started: true")));
    TextFieldProcess field;
    ASSERT_TRUE(field.start());

    dictate(silence(0.5));
    ASSERT_TRUE(talvinko.waitForLogLines(QStringLiteral("below the silence floor"), 1)) << talvinko.log().toStdString();
    dictate(silence(3.0));
    ASSERT_TRUE(talvinko.waitForLogLines(QStringLiteral("below the silence floor"), 2)) << talvinko.log().toStdString();
    EXPECT_TRUE(field.waitForLine(QStringLiteral("RETURN"), 500ms).isEmpty());
    EXPECT_TRUE(field.text().isEmpty());
    EXPECT_EQ(talvinko.countLogLines(QStringLiteral("[Talvinko] Transcription: ")), 0);

    dictate(speechWav());
    ASSERT_TRUE(talvinko.waitForLogLine(QStringLiteral("[Talvinko] Transcription: "))) << talvinko.log().toStdString();
    EXPECT_TRUE(field.waitForText(QStringLiteral("Hallo Welt, grüße aus Köln."), 10s)) << field.text().toStdString();
    EXPECT_FALSE(field.waitForLine(QStringLiteral("RETURN"), 1500ms).isEmpty());
}

TEST_F(EndToEndSafety, WindowClosedDuringTheDictationGetsNoReturnAnywhere)
{
    TalvinkoProcess talvinko(prepareHome(home, QStringLiteral("paste")));
    ASSERT_TRUE(talvinko.waitForLogLine(QStringLiteral("[Talvinko] Hotkey listener started: true")));
    TextFieldProcess behind;
    ASSERT_TRUE(behind.start(QStringLiteral("behind")));
    TextFieldProcess front;
    ASSERT_TRUE(front.start(QStringLiteral("front")));

    keyboard.press(XK_F5);
    QThread::msleep(300);
    play(speechWav());
    front.stop(); // the chat window closes while the user still speaks
    keyboard.release(XK_F5);

    ASSERT_TRUE(talvinko.waitForLogLine(QStringLiteral("text injected without Return")))
        << talvinko.log().toStdString();
    EXPECT_TRUE(behind.waitForLine(QStringLiteral("RETURN"), 1500ms).isEmpty()) << behind.text().toStdString();

    // The history has the text, marked as not delivered to its window.
    auto db = SqliteDatabase::openReadOnly(home.dataHome() + QStringLiteral("/Talvinko/corrections.sqlite"));
    ASSERT_TRUE(db);
    std::optional<std::vector<QVariantMap>> rows;
    db->transaction([&](SqliteDatabase& d) {
        rows = d.query(QStringLiteral("SELECT text, delivery, application FROM dictations"));
        return rows.has_value();
    });
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ(rows->front().value(QStringLiteral("text")).toString(), QStringLiteral("Hallo Welt, grüße aus Köln."));
    EXPECT_EQ(rows->front().value(QStringLiteral("delivery")).toString(), QStringLiteral("targetGone"));
    EXPECT_FALSE(rows->front().value(QStringLiteral("application")).toString().isEmpty());
}

// `talvinko --paste-last` from a key binding puts the last dictation into the
// window in front again, also after a restart.
TEST_F(EndToEndSafety, PasteLastPutsTheLastDictationIntoTheWindowInFront)
{
    const QString runtimeDir = prepareHome(home, QStringLiteral("paste"));
    const QByteArray sessionRuntimeDir = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtimeDir.toLocal8Bit());
    const auto restoreRuntimeDir = qScopeGuard([&] { qputenv("XDG_RUNTIME_DIR", sessionRuntimeDir); });
    {
        TalvinkoProcess talvinko(runtimeDir);
        ASSERT_TRUE(talvinko.waitForLogLine(QStringLiteral("[Talvinko] Hotkey listener started: true")));
        TextFieldProcess field;
        ASSERT_TRUE(field.start());
        dictate(speechWav());
        ASSERT_TRUE(field.waitForText(QStringLiteral("Hallo Welt, grüße aus Köln."), 20s))
            << talvinko.log().toStdString();
    }
    TalvinkoProcess talvinko(runtimeDir);
    ASSERT_TRUE(talvinko.waitForLogLine(QStringLiteral("[Talvinko] Hotkey listener started: true")));
    TextFieldProcess field;
    ASSERT_TRUE(field.start(QStringLiteral("again")));
    ASSERT_TRUE(TextFieldProcess::pollUntil([] { return command({QStringLiteral("--paste-last")}) == 0; }, 20s));
    EXPECT_TRUE(field.waitForText(QStringLiteral("Hallo Welt, grüße aus Köln."), 10s))
        << field.text().toStdString() << talvinko.log().toStdString();
    EXPECT_TRUE(field.waitForLine(QStringLiteral("RETURN"), 1000ms).isEmpty());
}

TEST_F(EndToEndSafety, ModelCopiedInWhileRunningIsLoadedAtTheNextPress)
{
    TalvinkoProcess talvinko(prepareHome(home, QStringLiteral("keystroke"), false));
    ASSERT_TRUE(talvinko.waitForLogLine(QStringLiteral("[Talvinko] Hotkey listener started: true")));
    ASSERT_TRUE(talvinko.waitForLogLine(QStringLiteral("[Talvinko] Failed to load ggml-medium.bin")))
        << talvinko.log().toStdString();
    TextFieldProcess field;
    ASSERT_TRUE(field.start());

    ASSERT_TRUE(QFile::copy(QStringLiteral(TALVINKO_E2E_MODEL),
                            home.dataHome() + QStringLiteral("/Talvinko/Models/ggml-medium.bin")));
    dictate(speechWav());
    ASSERT_TRUE(talvinko.waitForLogLine(QStringLiteral("[Talvinko] Transcription: "))) << talvinko.log().toStdString();
    EXPECT_TRUE(field.waitForText(QStringLiteral("Hallo Welt, grüße aus Köln."), 10s)) << field.text().toStdString();
    EXPECT_EQ(talvinko.countLogLines(QStringLiteral("[Talvinko] Loaded model: ggml-medium.bin")), 1);
}

// The user chose whisper.cpp's server (with a model that says something else
// than the local one): the dictation is recognised there; once the server is
// gone, the local model takes over.
TEST_F(EndToEndSafety, DictationThroughTheRecognitionServerThenLocallyWhenItIsGone)
{
    WhisperServerProcess server(QStringLiteral(TALVINKO_WHISPER_SERVER), QStringLiteral(TALVINKO_E2E_SERVER_MODEL));
    ASSERT_TRUE(server.waitUntilListening()) << server.output().constData();
    TalvinkoProcess talvinko(prepareHome(home, QStringLiteral("paste"), true,
                                         {{QStringLiteral("recognitionOnServer"), true},
                                          {QStringLiteral("recognitionServerAddress"), server.address()},
                                          {QStringLiteral("recognitionServerProtocol"), QStringLiteral("whisper.cpp")}}));
    ASSERT_TRUE(talvinko.waitForLogLine(QStringLiteral("[Talvinko] Hotkey listener started: true")));
    ASSERT_TRUE(talvinko.waitForLogLine(QStringLiteral("[Talvinko] Loaded model: ggml-medium.bin")))
        << talvinko.log().toStdString();
    TextFieldProcess field;
    ASSERT_TRUE(field.start());

    dictate(speechWav());
    ASSERT_TRUE(talvinko.waitForLogLine(QStringLiteral("[Talvinko] Recognised on the server in ")))
        << talvinko.log().toStdString();
    EXPECT_TRUE(field.waitForText(QStringLiteral("Erkannt auf dem Server."), 10s)) << field.text().toStdString();
    ASSERT_FALSE(field.waitForLine(QStringLiteral("RETURN"), 10s).isEmpty());

    server.stop();
    dictate(speechWav());
    ASSERT_TRUE(talvinko.waitForLogLine(QStringLiteral("[Talvinko] Recognition server failed: ")))
        << talvinko.log().toStdString();
    EXPECT_TRUE(TextFieldProcess::pollUntil(
        [&] { return field.text().endsWith(QStringLiteral("Hallo Welt, grüße aus Köln.")); }, 10s))
        << field.text().toStdString();
}

TEST_F(EndToEndSafety, KeyAnotherProgramHoldsIsReportedAtStart)
{
    keyboard.grabElsewhere(XK_F5);
    TalvinkoProcess talvinko(prepareHome(home, QStringLiteral("paste")));
    EXPECT_TRUE(talvinko.waitForLogLine(QStringLiteral("[Talvinko] Hotkey F5 is held by another program")))
        << talvinko.log().toStdString();
}

TEST_F(EndToEndSafety, TerminationEndsLikeQuit)
{
    TalvinkoProcess talvinko(prepareHome(home, QStringLiteral("paste")));
    ASSERT_TRUE(talvinko.waitForLogLine(QStringLiteral("[Talvinko] Hotkey listener started: true")));
    talvinko.terminate();
    ASSERT_TRUE(talvinko.waitForExit(10s));
    EXPECT_EQ(talvinko.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(talvinko.exitCode(), 0);
}

struct OptionCase {
    const char* name;
    const char* option;
    int exitCode;
    const char* output;
};

class CommandLineOfTheProgram : public ::testing::TestWithParam<OptionCase> {};

TEST_P(CommandLineOfTheProgram, PrintsAndEnds)
{
    QProcess talvinko;
    talvinko.start(program(), {QString::fromLatin1(GetParam().option)});
    ASSERT_TRUE(talvinko.waitForFinished(10000));
    EXPECT_EQ(talvinko.exitCode(), GetParam().exitCode);
    const QString output = QString::fromUtf8(talvinko.readAllStandardOutput() + talvinko.readAllStandardError());
    EXPECT_TRUE(output.contains(QString::fromUtf8(GetParam().output))) << output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Talvinko, CommandLineOfTheProgram,
                         ::testing::Values(OptionCase{"help", "--help", 0, "Aufruf: talvinko"},
                                           OptionCase{"version", "--version", 0, "Talvinko 0."},
                                           OptionCase{"unknown", "--bogus", 2, "Unknown option 'bogus'"}),
                         [](const auto& info) { return std::string(info.param.name); });


struct SessionCase {
    const char* name;
    const char* variable;  // set to `value`; DISPLAY and WAYLAND_DISPLAY are removed first
    const char* value;
    const char* sentence;
};

class SessionTheProgramCannotServe : public ::testing::TestWithParam<SessionCase> {};

// Told before any window or display is touched: one German sentence, one log
// line, status 1.
TEST_P(SessionTheProgramCannotServe, SaysSoAndEnds)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    environment.remove(QStringLiteral("SWAYSOCK"));
    environment.remove(QStringLiteral("HYPRLAND_INSTANCE_SIGNATURE"));
    environment.insert(QString::fromLatin1(GetParam().variable), QString::fromLatin1(GetParam().value));
    QProcess talvinko;
    talvinko.setProcessEnvironment(environment);
    talvinko.start(program(), {});
    ASSERT_TRUE(talvinko.waitForFinished(10000));
    EXPECT_EQ(talvinko.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(talvinko.exitCode(), 1);
    const QStringList lines = QString::fromUtf8(talvinko.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines[0].contains(QString::fromUtf8(GetParam().sentence))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(QLatin1String("[Talvinko] Unsupported session"))) << lines[1].toStdString();
    EXPECT_TRUE(talvinko.readAllStandardOutput().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Talvinko, SessionTheProgramCannotServe,
    ::testing::Values(SessionCase{"wayland", "WAYLAND_DISPLAY", "wayland-0", "bisher mit sway"},
                      SessionCase{"none", "XDG_SESSION_TYPE", "tty", "keine grafische Sitzung"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
