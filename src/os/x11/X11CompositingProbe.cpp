#include "X11CompositingProbe.h"

#include <X11/Xlib.h>

#include <string>

X11CompositingProbe::X11CompositingProbe()
{
    if (!m_connection)
        return;
    Display* display = m_connection.display();
    const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
    m_selection = XInternAtom(display, name.c_str(), False);
}

bool X11CompositingProbe::isCompositing() const
{
    if (!m_connection || m_selection == 0)
        return false;
    return XGetSelectionOwner(m_connection.display(), m_selection) != 0;
}
