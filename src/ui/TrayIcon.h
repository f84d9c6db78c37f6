#pragma once

#include <QIcon>
#include <QObject>

class AppState;
class QMenu;
class QSystemTrayIcon;

// The tray icon: the dictation state at a glance (rest picture, microphone
// while recording, a pulsing brain while processing) and a small menu.
class TrayIcon final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrayIcon)

public:
    explicit TrayIcon(AppState& appState, QObject* parent = nullptr);
    ~TrayIcon() override;

    void show();

private:
    void updateIcon();

    AppState& m_appState;
    QIcon m_idleIcon;
    QIcon m_recordingIcon;
    QIcon m_processingIcon;
    QMenu* m_menu;
    QSystemTrayIcon* m_tray;
};
