#include "ClipboardOwnerLog.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <stdexcept>

ClipboardOwnerLog::ClipboardOwnerLog()
    : m_display(XOpenDisplay(nullptr))
{
    if (!m_display)
        throw std::runtime_error("no X display");
    int errorBase = 0;
    if (!XFixesQueryExtension(m_display, &m_eventBase, &errorBase)) {
        XCloseDisplay(m_display);
        throw std::runtime_error("no XFixes extension");
    }
    XFixesSelectSelectionInput(m_display, DefaultRootWindow(m_display), XInternAtom(m_display, "CLIPBOARD", False),
                               XFixesSetSelectionOwnerNotifyMask);
    XSync(m_display, False);
}

ClipboardOwnerLog::~ClipboardOwnerLog() { XCloseDisplay(m_display); }

std::vector<unsigned long> ClipboardOwnerLog::owners()
{
    // The reply to the sync comes after every event the server sent before.
    XSync(m_display, False);
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type == m_eventBase + XFixesSelectionNotify)
            m_owners.push_back(reinterpret_cast<XFixesSelectionNotifyEvent&>(event).owner);
    }
    return m_owners;
}
