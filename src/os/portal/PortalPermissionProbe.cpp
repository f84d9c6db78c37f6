#include "PortalPermissionProbe.h"

#include "os/AudioInput.h"
#include "os/portal/RemoteDesktopPortal.h"

PortalPermissionProbe::PortalPermissionProbe(AudioInput& microphone, RemoteDesktopPortal& remote,
                                             std::function<bool()> shortcutsUsable, std::function<void()> showHelp)
    : m_microphone(microphone)
    , m_remote(remote)
    , m_shortcutsUsable(std::move(shortcutsUsable))
    , m_showHelp(std::move(showHelp))
{
}

bool PortalPermissionProbe::microphoneAuthorized() const { return m_microphone.canOpenDefaultInput(); }

bool PortalPermissionProbe::isProcessTrusted() const { return m_remote.isStarted(); }

bool PortalPermissionProbe::inputMonitoringGranted() const { return m_shortcutsUsable(); }

void PortalPermissionProbe::promptForAccessibility() { m_remote.start(); }

QString PortalPermissionProbe::consentHint() const
{
    // GNOME's dialog enables its share button only with the switch on; KDE
    // Plasma 5.27 asks nothing for a program that is not sandboxed.
    return QStringLiteral("Zeigt dein Desktop dazu einen Dialog (GNOME), schalte darin zuerst den Schalter für die "
                          "Fernsteuerung von Tastatur und Maus ein: vorher bleibt „Freigeben“ ausgegraut.");
}

void PortalPermissionProbe::openAccessibilitySettings()
{
    if (m_showHelp)
        m_showHelp();
}
