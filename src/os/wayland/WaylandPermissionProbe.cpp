#include "WaylandPermissionProbe.h"

#include "WaylandConnection.h"
#include "os/AudioInput.h"

WaylandPermissionProbe::WaylandPermissionProbe(const WaylandConnection& connection, AudioInput& microphone,
                                               std::function<void()> showHelp)
    : m_connection(connection)
    , m_microphone(microphone)
    , m_showHelp(std::move(showHelp))
{
}

bool WaylandPermissionProbe::microphoneAuthorized() const
{
    return m_microphone.canOpenDefaultInput();
}

bool WaylandPermissionProbe::isProcessTrusted() const
{
    return m_connection.virtualKeyboardManager() != nullptr && m_connection.dataControlManager() != nullptr;
}

void WaylandPermissionProbe::openAccessibilitySettings()
{
    if (m_showHelp)
        m_showHelp();
}
