#pragma once

#include "RecognitionTabModel.h"
#include "SettingsTab.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class AppState;
class AudioInput;
class CalibrationTabModel;
class CorrectionsTabModel;
class GeneralTabModel;
class HotkeyTabModel;
class KeyBindingGuide;
class LoginItem;
class ModelSelection;
class SettingsView;
class TextInjectionTabModel;
class TimerSource;
class ToggleShortcutOffer;
class VocabularyTabModel;
class SpeechEngine;

// Owns the settings window, made on first use, and the tabs' models. There
// is one window: showing it again brings it to the front on the asked tab.
// The model choice lives here rather than in the window, so a download goes
// on when the window is closed; downloadStatus tells the shell about it.
class SettingsController final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsController)

public:
    SettingsController(AppState& appState, std::shared_ptr<SpeechEngine> engine, LoginItem& loginItem,
                       AudioInput& audioInput, TimerSource& timers, QObject* parent = nullptr);
    ~SettingsController() override;

    void show(SettingsTab tab = SettingsTab::general);
    // The window, once it was shown.
    SettingsView* view() const;

    // "Kalibrierung erneut durchführen...": opens the onboarding at its first
    // step. Set before the window is first shown.
    void setRecalibrateAction(std::function<void()> action) { m_recalibrate = std::move(action); }
    // Where the desktop binds the key itself: the key tab shows how.
    void setKeyBindingGuide(const KeyBindingGuide* guide);
    // Before the window is first shown.
    void setToggleShortcutOffer(ToggleShortcutOffer* offer);
    // The tab "Erkennung" with its secret store and connection test. Before
    // the window is first shown.
    void setRecognitionServices(RecognitionTabModel::Services services);
    RecognitionTabModel* recognition() const { return m_recognition.get(); }

    ModelSelection& modelSelection() const { return *m_modelSelection; }
    // The running download ("Medium (1,5 GB): 312 / 1.533 MB"), how the last
    // one ended, or nothing.
    QString downloadStatus() const { return m_downloadStatus; }

signals:
    void downloadStatusChanged(const QString& status);

private:
    void updateDownloadStatus();

    AppState& m_appState;
    std::unique_ptr<ModelSelection> m_modelSelection;
    std::unique_ptr<GeneralTabModel> m_general;
    std::unique_ptr<HotkeyTabModel> m_hotkey;
    std::unique_ptr<VocabularyTabModel> m_vocabulary;
    std::unique_ptr<CorrectionsTabModel> m_corrections;
    std::unique_ptr<CalibrationTabModel> m_calibration;
    std::unique_ptr<TextInjectionTabModel> m_textInjection;
    std::unique_ptr<RecognitionTabModel> m_recognition;
    std::function<void()> m_recalibrate;
    QPointer<SettingsView> m_view;
    QString m_downloadStatus;
    bool m_wasDownloading = false;
};
