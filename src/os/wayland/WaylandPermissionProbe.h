#pragma once

#include "os/PermissionProbe.h"

#include <functional>

class AudioInput;
class WaylandConnection;

// What a wlroots compositor grants: keys into other windows when it offers
// the virtual keyboard; the push-to-talk key always (it comes from the
// desktop's key binding, which needs no grant); the microphone as the
// sound server allows.
class WaylandPermissionProbe final : public PermissionProbe {
public:
    WaylandPermissionProbe(const WaylandConnection& connection, AudioInput& microphone, std::function<void()> showHelp);

    bool microphoneAuthorized() const override;
    bool isProcessTrusted() const override;
    bool inputMonitoringGranted() const override { return true; }
    void promptForAccessibility() override { }
    void requestInputMonitoring() override { }
    void openAccessibilitySettings() override;

private:
    const WaylandConnection& m_connection;
    AudioInput& m_microphone;
    std::function<void()> m_showHelp;
};
