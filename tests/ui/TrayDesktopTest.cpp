// The real Talvinko on the test desktop: its tray icon opens the panel,
// Strg+Q in the panel ends it, a second start brings up the running one, and
// the tray's notice about the key waits for the set-up window.
#include "FakeUserKeyboard.h"
#include "TempHome.h"
#include "TextFieldProcess.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRect>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

// After gtest: Xlib's macros (None, ...) break its templates.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace std::chrono_literals;

namespace {

// The windows of one process as the X server sees them (mapped ones only),
// and the user's mouse.
class XWindows {
public:
    XWindows()
        : m_display(XOpenDisplay(nullptr))
    {
        // Windows come and go while the tree is walked: a vanished one is
        // simply skipped.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~XWindows()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    XWindows(const XWindows&) = delete;
    XWindows& operator=(const XWindows&) = delete;

    bool connected() const { return m_display != nullptr; }

    struct Found {
        Window id = 0;
        QRect rect;
        QString title;
        bool tooltip = false;  // a tooltip or a tray balloon
    };

    // The mapped windows of `pid`.
    std::vector<Found> windowsOf(qint64 pid)
    {
        std::vector<Found> found;
        walk(DefaultRootWindow(m_display), pid, found);
        return found;
    }
    std::optional<QRect> windowOf(qint64 pid, const std::function<bool(const QRect&)>& match)
    {
        for (const Found& w : windowsOf(pid))
            if (match(w.rect))
                return w.rect;
        return std::nullopt;
    }

    // Asks the window manager to close the window, as its close button does.
    void close(Window window)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(m_display, "_NET_CLOSE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = CurrentTime;
        event.xclient.data.l[1] = 2;  // a pager or a tool, acting for the user
        XSendEvent(m_display, DefaultRootWindow(m_display), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XSync(m_display, False);
    }

    void click(const QPoint& at)
    {
        XTestFakeMotionEvent(m_display, -1, at.x(), at.y(), CurrentTime);
        XSync(m_display, False);
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
        XSync(m_display, False);
    }

private:
    void walk(Window window, qint64 pid, std::vector<Found>& found)
    {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(m_display, window, &attributes) && attributes.map_state == IsViewable
            && pidOf(window) == pid) {
            int x = 0;
            int y = 0;
            Window child = 0;
            XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
            found.push_back({window, QRect(x, y, attributes.width, attributes.height), titleOf(window),
                             isTooltip(window)});
        }
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_display, window, &root, &parent, &children, &count))
            return;
        for (unsigned int i = 0; i < count; ++i)
            walk(children[i], pid, found);
        if (children)
            XFree(children);
    }
    QString titleOf(Window window)
    {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        QString title;
        if (XGetWindowProperty(m_display, window, XInternAtom(m_display, "_NET_WM_NAME", False), 0, 256, False,
                               XInternAtom(m_display, "UTF8_STRING", False), &type, &format, &items, &after, &data)
                == Success
            && data && format == 8)
            title = QString::fromUtf8(reinterpret_cast<const char*>(data), int(items));
        if (data)
            XFree(data);
        return title;
    }
    bool isTooltip(Window window)
    {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        bool tooltip = false;
        const Atom wanted = XInternAtom(m_display, "_NET_WM_WINDOW_TYPE_TOOLTIP", False);
        if (XGetWindowProperty(m_display, window, XInternAtom(m_display, "_NET_WM_WINDOW_TYPE", False), 0, 16, False,
                               XA_ATOM, &type, &format, &items, &after, &data)
                == Success
            && data && format == 32) {
            const auto* atoms = reinterpret_cast<const unsigned long*>(data);
            for (unsigned long i = 0; i < items; ++i)
                tooltip = tooltip || atoms[i] == wanted;
        }
        if (data)
            XFree(data);
        return tooltip;
    }
    qint64 pidOf(Window window)
    {
        const Atom property = XInternAtom(m_display, "_NET_WM_PID", False);
        Atom type = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        qint64 pid = 0;
        if (XGetWindowProperty(m_display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                               &data)
                == Success
            && data && items == 1 && format == 32)
            pid = qint64(*reinterpret_cast<unsigned long*>(data));
        if (data)
            XFree(data);
        return pid;
    }

    Display* m_display;
};

bool isTrayIcon(const QRect& r) { return r.width() <= 64 && r.height() <= 64 && r.width() >= 8; }
bool isPanel(const QRect& r) { return r.width() == 320; }

class Talvinko {
public:
    explicit Talvinko(const QString& runtimeDir)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&m_process, &QProcess::readyRead, [this] { m_log += m_process.readAll(); });
        m_process.start(QStringLiteral(TALVINKO_PROGRAM), {});
        m_process.waitForStarted(5000);
    }
    ~Talvinko()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    qint64 pid() const { return m_process.processId(); }
    bool waitForExit(std::chrono::milliseconds timeout)
    {
        return TextFieldProcess::pollUntil([&] { return m_process.state() == QProcess::NotRunning; }, timeout);
    }
    int exitCode() const { return m_process.exitCode(); }
    QString log()
    {
        m_log += m_process.readAll();
        return QString::fromUtf8(m_log);
    }

private:
    QProcess m_process;
    QByteArray m_log;
};

class TrayDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x.connected()) << "needs the test desktop (tests/desktop-env)";
        runtimeDir = home.path() + QStringLiteral("/run");
        ASSERT_TRUE(QDir().mkpath(runtimeDir));
        QFile::setPermissions(runtimeDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // A user who has been through the set-up: the panel, not the wizard.
        writeSettings(R"({"isOnboardingComplete": true})");
    }

    void writeSettings(const char* json)
    {
        const QString config = home.configHome() + QStringLiteral("/talvinko");
        ASSERT_TRUE(QDir().mkpath(config));
        QFile settings(config + QStringLiteral("/com.talvinko.app.json"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
        settings.write(json);
    }

    std::optional<XWindows::Found> waitForWindow(Talvinko& app, const std::function<bool(const XWindows::Found&)>& match,
                                                 std::chrono::milliseconds timeout)
    {
        std::optional<XWindows::Found> found;
        TextFieldProcess::pollUntil(
            [&] {
                for (const XWindows::Found& w : x.windowsOf(app.pid()))
                    if (match(w))
                        found = w;
                return found.has_value();
            },
            timeout);
        return found;
    }

    std::optional<QRect> waitForWindow(Talvinko& app, bool (*match)(const QRect&), std::chrono::milliseconds timeout)
    {
        std::optional<QRect> found;
        TextFieldProcess::pollUntil(
            [&] {
                found = x.windowOf(app.pid(), match);
                return found.has_value();
            },
            timeout);
        return found;
    }

    TempHome home;
    QString runtimeDir;
    XWindows x;
};

TEST_F(TrayDesktop, ClickOnTheIconOpensThePanelAndStrgQEndsTalvinko)
{
    Talvinko app(runtimeDir);
    const auto icon = waitForWindow(app, isTrayIcon, 20s);
    ASSERT_TRUE(icon.has_value()) << app.log().toStdString();
    EXPECT_FALSE(x.windowOf(app.pid(), isPanel).has_value());

    x.click(icon->center());
    const auto panel = waitForWindow(app, isPanel, 10s);
    ASSERT_TRUE(panel.has_value()) << app.log().toStdString();

    FakeUserKeyboard keyboard;
    keyboard.press(XK_Control_L);
    keyboard.tap(XK_q);
    keyboard.release(XK_Control_L);
    ASSERT_TRUE(app.waitForExit(10s)) << app.log().toStdString();
    EXPECT_EQ(app.exitCode(), 0);
}

TEST_F(TrayDesktop, SecondStartShowsTheRunningOneAndLeavesWithStatusOne)
{
    Talvinko app(runtimeDir);
    ASSERT_TRUE(waitForWindow(app, isTrayIcon, 20s).has_value()) << app.log().toStdString();
    EXPECT_FALSE(x.windowOf(app.pid(), isPanel).has_value());

    Talvinko second(runtimeDir);
    ASSERT_TRUE(second.waitForExit(10s));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(second.log().contains(QStringLiteral("Talvinko läuft bereits"))) << second.log().toStdString();
    EXPECT_TRUE(waitForWindow(app, isPanel, 10s).has_value()) << app.log().toStdString();
}

// The default key, Fn, is one the test desktop's keyboard never reports: the
// tray has a notice about it, and the set-up's key step says the same. The
// notice waits until the set-up window is closed.
TEST_F(TrayDesktop, TheNoticeAboutTheKeyWaitsForTheSetUp)
{
    writeSettings("{}");
    Talvinko app(runtimeDir);
    const auto isSetUp = [](const XWindows::Found& w) { return w.title.startsWith(QStringLiteral("Einrichtung")); };
    const auto isBalloon = [](const XWindows::Found& w) { return w.tooltip; };
    const auto setUp = waitForWindow(app, isSetUp, 20s);
    ASSERT_TRUE(setUp.has_value()) << app.log().toStdString();
    ASSERT_TRUE(waitForWindow(app, isTrayIcon, 20s).has_value()) << app.log().toStdString();
    // The set-up's first step is up; the notice would have come before it.
    EXPECT_FALSE(waitForWindow(app, isBalloon, 0ms).has_value());

    x.close(setUp->id);
    ASSERT_TRUE(waitForWindow(app, isBalloon, 10s).has_value()) << app.log().toStdString();
    EXPECT_FALSE(waitForWindow(app, isSetUp, 0ms).has_value());
}

} // namespace
