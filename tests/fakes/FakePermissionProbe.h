#pragma once

#include "os/PermissionProbe.h"

// Permissions the test grants or revokes; counts the prompts.
class FakePermissionProbe final : public PermissionProbe {
public:
    bool microphoneAuthorized() const override { return microphone; }
    bool isProcessTrusted() const override { return trusted; }
    bool inputMonitoringGranted() const override { return inputMonitoring; }
    void promptForAccessibility() override { ++accessibilityPrompts; }
    void requestInputMonitoring() override { ++inputMonitoringRequests; }
    void openAccessibilitySettings() override { ++settingsOpened; }
    QString consentHint() const override { return hint; }

    bool microphone = false;
    bool trusted = false;
    bool inputMonitoring = false;
    int accessibilityPrompts = 0;
    int inputMonitoringRequests = 0;
    int settingsOpened = 0;
    QString hint;
};
