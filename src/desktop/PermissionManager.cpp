#include "PermissionManager.h"

PermissionManager::PermissionManager(PermissionProbe& probe, MicrophoneRequest requestMicrophone, QObject* parent)
    : QObject(parent)
    , m_probe(probe)
    , m_requestMicrophone(std::move(requestMicrophone))
{
}

PermissionStatusList PermissionManager::checkAllPermissions() const
{
    return {
        {Permission::microphone, m_probe.microphoneAuthorized()},
        {Permission::accessibility, m_probe.isProcessTrusted()},
        {Permission::inputMonitoring, m_probe.inputMonitoringGranted()},
    };
}

void PermissionManager::requestAccess(Permission permission)
{
    switch (permission) {
    case Permission::microphone:
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_requestMicrophone)
                    m_requestMicrophone();
            },
            Qt::QueuedConnection);
        return;
    case Permission::accessibility:
        promptForAccessibility();
        return;
    case Permission::inputMonitoring:
        m_probe.requestInputMonitoring();
        return;
    }
}

void PermissionManager::promptForAccessibility() { m_probe.promptForAccessibility(); }

QString PermissionManager::consentHint() const { return m_probe.consentHint(); }

void PermissionManager::openAccessibilitySettings() { m_probe.openAccessibilitySettings(); }
