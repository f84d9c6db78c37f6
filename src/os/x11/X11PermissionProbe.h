#pragma once

#include "os/PermissionProbe.h"
#include "os/x11/X11Connection.h"

#include <functional>

// On X11 nothing is granted per application: synthetic input needs the XTest
// extension, watching the keyboard needs XInput 2.1, and the microphone
// counts as granted when a default input exists and opens. There is no
// system dialog to show; the settings action shows our own help instead.
class X11PermissionProbe final : public PermissionProbe {
public:
    explicit X11PermissionProbe(std::function<void()> showHelp);

    bool microphoneAuthorized() const override;
    bool isProcessTrusted() const override;
    bool inputMonitoringGranted() const override;
    void promptForAccessibility() override;
    void requestInputMonitoring() override;
    void openAccessibilitySettings() override;

private:
    X11Connection m_connection;
    std::function<void()> m_showHelp;
};
