#include "X11Connection.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

int trappedErrors = 0;

int countError(Display*, XErrorEvent*)
{
    ++trappedErrors;
    return 0;
}

} // namespace

X11Connection::X11Connection()
    : m_display(XOpenDisplay(nullptr))
{
}

X11Connection::~X11Connection()
{
    if (m_display)
        XCloseDisplay(m_display);
}

int X11Connection::fileDescriptor() const { return m_display ? ConnectionNumber(m_display) : -1; }

bool X11Connection::hasXTest() const
{
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    return m_display && XTestQueryExtension(m_display, &event, &error, &major, &minor);
}

bool X11Connection::withErrorsTrapped(const std::function<void()>& requests) const
{
    if (!m_display)
        return false;
    XSync(m_display, False);
    trappedErrors = 0;
    const auto previous = XSetErrorHandler(countError);
    requests();
    XSync(m_display, False);
    XSetErrorHandler(previous);
    return trappedErrors == 0;
}
