#pragma once

#include <QIcon>
#include <QObject>

class AppState;
class QAction;
class QMenu;
class QSystemTrayIcon;

// The tray icon: the dictation state at a glance (rest picture, microphone
// while recording, a pulsing brain while processing) and a small menu with
// the push-to-talk key, a way to record another one, and quitting. Most PC
// keyboards never report Fn, the default key: the icon then says so at
// start and the menu offers to record a key that the keyboard does report.
class TrayIcon final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrayIcon)

public:
    explicit TrayIcon(AppState& appState, QObject* parent = nullptr);
    ~TrayIcon() override;

    void show();
    // A warning balloon from the tray, for the shell's own messages.
    void showWarning(const QString& title, const QString& text);

private:
    void updateIcon();
    void updateHotkeyLabel();
    void showHotkeyHeldElsewhere();

    AppState& m_appState;
    QIcon m_idleIcon;
    QIcon m_recordingIcon;
    QIcon m_processingIcon;
    QMenu* m_menu;
    QAction* m_hotkeyLabel;
    QSystemTrayIcon* m_tray;
};
