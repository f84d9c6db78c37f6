#pragma once

#include "platform/InstanceChannel.h"
#include "platform/UpdaterController.h"

#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>
#include <memory>

class AboutWindowView;
class AppState;
class CorrectionWindowController;
class DictationHistory;
class DictationReplay;
class HistoryWindowModel;
class HistoryWindowView;
class HelpWindowView;
class MenuBarModel;
class MenuBarView;
class NoTrayNotice;
class Pasteboard;
class PermissionProbe;
class TimerSource;
class TrayIcon;

// The program's windows around the coordinator: the tray icon and its panel,
// the correction popup, help, about and the update check's answers. Each
// window is made on first use. Actions that reach windows built elsewhere
// (the settings window) are callbacks the program sets.
class WindowShell final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WindowShell)

public:
    WindowShell(AppState& appState, Pasteboard& pasteboard, PermissionProbe& permissions, TimerSource& timers,
                QObject* parent = nullptr);
    ~WindowShell() override;

    // Shows the tray icon, starts the daily update check and, without a
    // system tray, tells the user once how to reach Talvinko.
    void start();
    // A balloon from the tray if the push-to-talk key cannot work as set.
    void tellAboutTheHotkey();
    // Opens the door for second starts, which then show the panel.
    bool listenForSecondStarts(const QString& socketPath);

    // A warning balloon from the tray, for the program's own messages.
    void showWarning(const QString& title, const QString& text);

    // The shipped privacy statement, in the about window's document view.
    void openPrivacyStatement();

    // A second line in the tray's tooltip (a model download's progress).
    void setTrayStatusNote(const QString& note);
    // The panel's line on a recognition server in use (empty: local).
    void setRecognitionNote(const QString& note);
    // Dictations end with a second press of the key (no release reported).
    void setSecondPressEnds(bool secondPressEnds);

    // The history behind "Verlauf…" and "Letztes Diktat einfügen", and the
    // tray's word when a text may not have arrived. Both must outlive the
    // shell.
    void setDictationHistory(DictationHistory& history, DictationReplay& replay);
    // The window "Verlauf" (`talvinko --history`); nothing without a history.
    void openHistory();

    // "Einstellungen…"; disabled until set.
    void setOpenSettingsAction(std::function<void()> action);

    // The panel as a popup next to the tray icon, or at the pointer without
    // geometry.
    void showPanel(const QRect& trayGeometry = {});

signals:
    // Each time the panel is shown.
    void panelShown();
    // A push-to-talk command from `talvinko --press` and the like.
    void commandReceived(InstanceChannel::Command command);

private:
    MenuBarView& panel();
    void openHelp();
    void openAbout();
    void showUpdateResult(const UpdaterController::Result& result, bool requested);
    void tellAboutMissingTray();

    AppState& m_appState;
    Pasteboard& m_pasteboard;
    std::unique_ptr<MenuBarModel> m_model;
    std::unique_ptr<TrayIcon> m_tray;
    std::unique_ptr<UpdaterController> m_updater;
    std::unique_ptr<CorrectionWindowController> m_correction;
    std::unique_ptr<InstanceChannel> m_channel;
    QPointer<MenuBarView> m_panel;
    QPointer<HelpWindowView> m_help;
    QPointer<AboutWindowView> m_about;
    std::unique_ptr<NoTrayNotice> m_noTray;
    bool m_secondPressEnds = false;
    DictationHistory* m_history = nullptr;
    DictationReplay* m_replay = nullptr;
    QPointer<HistoryWindowView> m_historyView;
};
