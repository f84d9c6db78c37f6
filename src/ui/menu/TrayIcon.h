#pragma once

#include <QIcon>
#include <QObject>
#include <QRect>

class AppState;
class MenuBarModel;
class QAction;
class QMenu;
class QSystemTrayIcon;

// The tray icon: the dictation state at a glance (rest picture, teal
// microphone while recording, a pulsing orange brain while processing) with
// the state in its tooltip. A left click asks for the panel; the right-click
// menu offers the panel's actions, so everything is reachable by keyboard,
// plus the push-to-talk key and a way to record another one. Most PC
// keyboards never report Fn, the default key: the icon then says so at
// start and the menu offers to record a key that the keyboard does report.
class TrayIcon final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrayIcon)

public:
    TrayIcon(AppState& appState, MenuBarModel& model, QObject* parent = nullptr);
    ~TrayIcon() override;

    void show();
    // Says at start what keeps the push-to-talk key from working (Fn not
    // reported, the key held by another program), if anything does.
    void showHotkeyNotice();
    // A warning balloon from the tray, for the shell's own messages.
    void showWarning(const QString& title, const QString& text);

    QIcon currentIcon() const;
    QString toolTip() const;
    // A second tooltip line, such as the progress of a model download that
    // runs on after its window closed; empty removes it.
    void setStatusNote(const QString& note);
    QMenu& contextMenu() const { return *m_menu; }

    // The rest picture from `resource`, or the "mouth" symbol when it is
    // missing or unreadable.
    static QIcon loadIdleIcon(const QString& resource);

signals:
    void panelRequested(const QRect& trayGeometry);

private:
    void updateIcon();
    void updateHotkeyLabel();
    void showHotkeyHeldElsewhere();
    void updateMenu();

    AppState& m_appState;
    MenuBarModel& m_model;
    QIcon m_idleIcon;
    QIcon m_recordingIcon;
    QIcon m_processingIcon;
    QMenu* m_menu;
    QAction* m_state;
    QAction* m_warning;
    QAction* m_hotkeyLabel;
    QAction* m_correct;
    QAction* m_copy;
    QAction* m_settings;
    QAction* m_history;
    QAction* m_pasteLast;
    QAction* m_updates;
    QSystemTrayIcon* m_tray;
    QString m_statusNote;
};
