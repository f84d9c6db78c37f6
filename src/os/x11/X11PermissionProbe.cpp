#include "X11PermissionProbe.h"

#include "os/AudioInput.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

X11PermissionProbe::X11PermissionProbe(AudioInput& microphone, std::function<void()> showHelp)
    : m_microphone(microphone)
    , m_showHelp(std::move(showHelp))
{
}

bool X11PermissionProbe::microphoneAuthorized() const
{
    return m_microphone.canOpenDefaultInput();
}

bool X11PermissionProbe::isProcessTrusted() const
{
    return m_connection.hasXTest();
}

bool X11PermissionProbe::inputMonitoringGranted() const
{
    if (!m_connection)
        return false;
    int opcode = 0;
    int event = 0;
    int error = 0;
    if (!XQueryExtension(m_connection.display(), "XInputExtension", &opcode, &event, &error))
        return false;
    int major = 2;
    int minor = 2;
    return XIQueryVersion(m_connection.display(), &major, &minor) == Success && (major > 2 || minor >= 1);
}

void X11PermissionProbe::promptForAccessibility()
{
    // X11 has no consent dialog; what is missing is explained in our help.
}

void X11PermissionProbe::requestInputMonitoring() {}

void X11PermissionProbe::openAccessibilitySettings()
{
    if (m_showHelp)
        m_showHelp();
}
