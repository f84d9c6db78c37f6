#pragma once

#include "os/PermissionProbe.h"

#include <functional>

class AudioInput;
class GlobalShortcutsPortal;
class RemoteDesktopPortal;

// What the desktop's portals have granted: posting keys needs the user's
// consent to the RemoteDesktop session; the dictation key needs the
// GlobalShortcuts portal, which only a refusal or a missing portal denies
// (binding itself happens when the key is set).
class PortalPermissionProbe final : public PermissionProbe {
public:
    PortalPermissionProbe(AudioInput& microphone, RemoteDesktopPortal& remote, std::function<bool()> shortcutsUsable,
                          std::function<void()> showHelp);

    bool microphoneAuthorized() const override;
    bool isProcessTrusted() const override;
    bool inputMonitoringGranted() const override;
    // Opens the RemoteDesktop session: the desktop shows its consent dialog.
    void promptForAccessibility() override;
    void requestInputMonitoring() override {}
    void openAccessibilitySettings() override;
    QString consentHint() const override;

private:
    AudioInput& m_microphone;
    RemoteDesktopPortal& m_remote;
    std::function<bool()> m_shortcutsUsable;
    std::function<void()> m_showHelp;
};
