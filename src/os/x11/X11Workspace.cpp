#include "X11Workspace.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <vector>

namespace {

// Format-32 properties arrive as longs in Xlib.
std::vector<unsigned long> cardinals(Display* d, Window window, const char* name, Atom type)
{
    std::vector<unsigned long> values;
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, window, XInternAtom(d, name, False), 0, 65536, False, type, &actualType, &format,
                           &count, &after, &data) == Success
        && data && format == 32) {
        const auto* longs = reinterpret_cast<const unsigned long*>(data);
        values.assign(longs, longs + count);
    }
    if (data)
        XFree(data);
    return values;
}

} // namespace

unsigned long X11Workspace::activeWindow() const
{
    if (!m_connection)
        return 0;
    Display* d = m_connection.display();
    const auto values = cardinals(d, DefaultRootWindow(d), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    return values.empty() ? 0 : values.front();
}

std::optional<RunningApplication> X11Workspace::frontmostApplication() const
{
    const unsigned long window = activeWindow();
    if (!window)
        return std::nullopt;
    Display* d = m_connection.display();
    RunningApplication app;
    app.window = window;
    const bool alive = m_connection.withErrorsTrapped([&] {
        const auto pid = cardinals(d, window, "_NET_WM_PID", XA_CARDINAL);
        if (!pid.empty())
            app.processIdentifier = static_cast<qint64>(pid.front());
        XClassHint hint{nullptr, nullptr};
        if (XGetClassHint(d, window, &hint)) {
            app.bundleIdentifier = QString::fromLocal8Bit(hint.res_class);
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
    });
    if (!alive)
        return std::nullopt;
    return app;
}

bool X11Workspace::isActive(const RunningApplication& app) const
{
    return app.window != 0 && activeWindow() == app.window;
}

bool X11Workspace::isTerminated(const RunningApplication& app) const
{
    if (!m_connection || app.window == 0)
        return true;
    Display* d = m_connection.display();
    XWindowAttributes attributes;
    return !m_connection.withErrorsTrapped([&] { XGetWindowAttributes(d, app.window, &attributes); });
}

void X11Workspace::activate(const RunningApplication& app)
{
    if (!m_connection)
        return;
    Display* d = m_connection.display();
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = app.window;
    event.xclient.message_type = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2; // source indication: a pager, which window managers obey
    event.xclient.data.l[1] = CurrentTime;
    event.xclient.data.l[2] = static_cast<long>(activeWindow());
    m_connection.withErrorsTrapped([&] {
        XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    });
}
