#pragma once

#include "desktop/Permission.h"

#include <QWidget>

#include <functional>
#include <memory>

class PermissionManager;
class QLabel;
class QPushButton;
class QVBoxLayout;
class Timer;
class TimerSource;

// The three permissions, what each means on this desktop and a way to fix a
// missing one. Checked when the step appears and every 2 s while it is there.
class PermissionsStep final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PermissionsStep)

public:
    static constexpr std::chrono::milliseconds refreshInterval {2000};

    PermissionsStep(PermissionManager& permissions, TimerSource& timers, std::function<void()> onContinue,
                    QWidget* parent = nullptr);
    ~PermissionsStep() override;

    const PermissionStatusList& permissionStatuses() const { return m_statuses; }
    bool isRefreshing() const;

    // For tests and pictures.
    QPushButton* continueButton() const { return m_continue; }
    QPushButton* settingsButton() const { return m_openSettings; }
    QPushButton* grantButton(Permission permission) const;
    QLabel* statusSymbol(Permission permission) const;

private:
    struct Row {
        QLabel* symbol;
        QPushButton* grant;
    };
    void refresh();

    PermissionManager& m_permissions;
    std::unique_ptr<Timer> m_refreshTimer;
    PermissionStatusList m_statuses;
    std::array<Row, 3> m_rows {};
    QPushButton* m_continue;
    QPushButton* m_openSettings;
};
