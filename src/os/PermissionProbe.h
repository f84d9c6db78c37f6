#pragma once

#include <QString>

// What the desktop grants us, asked fresh on every call.
class PermissionProbe {
public:
    virtual ~PermissionProbe() = default;

    virtual bool microphoneAuthorized() const = 0;
    // May we post synthetic input to other applications?
    virtual bool isProcessTrusted() const = 0;
    // May we watch the keyboard system-wide?
    virtual bool inputMonitoringGranted() const = 0;

    // Asks the desktop for the two input permissions; the outcome shows in a
    // later check.
    virtual void promptForAccessibility() = 0;
    virtual void requestInputMonitoring() = 0;
    // Shows the user where the input permissions are granted.
    virtual void openAccessibilitySettings() = 0;
    // What the user must know about the desktop's own consent dialog for
    // typing, where it has a trap; empty elsewhere.
    virtual QString consentHint() const { return {}; }
};
