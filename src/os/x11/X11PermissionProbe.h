#pragma once

#include "os/PermissionProbe.h"
#include "os/x11/X11Connection.h"

#include <functional>

class AudioInput;

// On X11 nothing is granted per application: synthetic input needs the XTest
// extension, watching the keyboard needs XInput 2.1, and the microphone
// counts as granted when a default input exists and opens. There is no
// system dialog to show; the settings action shows our own help instead.
class X11PermissionProbe final : public PermissionProbe {
public:
    // The microphone is the one the capture uses, so both agree on which
    // device is the default.
    X11PermissionProbe(AudioInput& microphone, std::function<void()> showHelp);

    bool microphoneAuthorized() const override;
    bool isProcessTrusted() const override;
    bool inputMonitoringGranted() const override;
    void promptForAccessibility() override;
    void requestInputMonitoring() override;
    void openAccessibilitySettings() override;

private:
    AudioInput& m_microphone;
    X11Connection m_connection;
    std::function<void()> m_showHelp;
};
