#pragma once

#include "desktop/Permission.h"
#include "os/PermissionProbe.h"

#include <QObject>

#include <functional>

// Checks and requests the three permissions dictation needs.
class PermissionManager final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY(PermissionManager)

public:
    // Asks for the microphone; the result is learnt by a later check.
    using MicrophoneRequest = std::function<void()>;

    PermissionManager(PermissionProbe& probe, MicrophoneRequest requestMicrophone, QObject* parent = nullptr);

    // Always three entries, in case order.
    PermissionStatusList checkAllPermissions() const;
    // Returns at once; the microphone request runs as a later main-thread task.
    void requestAccess(Permission permission);
    void promptForAccessibility();
    void openAccessibilitySettings();
    // See PermissionProbe::consentHint.
    QString consentHint() const;

private:
    PermissionProbe& m_probe;
    MicrophoneRequest m_requestMicrophone;
};
