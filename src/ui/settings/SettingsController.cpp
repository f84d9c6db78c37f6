#include "SettingsController.h"

#include "CalibrationTabModel.h"
#include "CorrectionsTabModel.h"
#include "GeneralTabModel.h"
#include "HotkeyTabModel.h"
#include "SettingsView.h"
#include "TextInjectionTabModel.h"
#include "VocabularyTabModel.h"
#include "app/AppState.h"
#include "core/AppSettings.h"
#include "ui/common/ModelSelection.h"
#include "ui/common/WindowPlacement.h"

SettingsController::SettingsController(AppState& appState, std::shared_ptr<SpeechEngine> engine,
                                       LoginItem& loginItem, AudioInput& audioInput, TimerSource& timers,
                                       QObject* parent)
    : QObject(parent)
    , m_appState(appState)
    , m_modelSelection(std::make_unique<ModelSelection>(appState.settings(), std::move(engine), timers))
    , m_general(std::make_unique<GeneralTabModel>(appState.settings(), loginItem))
    , m_hotkey(std::make_unique<HotkeyTabModel>(appState))
    , m_vocabulary(std::make_unique<VocabularyTabModel>(appState.correctionStore(), &appState.settings()))
    , m_corrections(std::make_unique<CorrectionsTabModel>(appState.correctionStore()))
    , m_calibration(std::make_unique<CalibrationTabModel>(appState.settings(), &appState.voiceActivityDetector(),
                                                          &audioInput))
    , m_textInjection(std::make_unique<TextInjectionTabModel>(appState.settings()))
{
    connect(m_modelSelection.get(), &ModelSelection::changed, this, &SettingsController::updateDownloadStatus);
}

SettingsController::~SettingsController()
{
    delete m_view;
}

SettingsView* SettingsController::view() const
{
    return m_view;
}

void SettingsController::show(SettingsTab tab)
{
    if (!m_view) {
        std::function<void()> recalibrate;
        if (m_recalibrate)
            recalibrate = [this] { m_recalibrate(); };
        m_view = new SettingsView(SettingsView::Models{*m_general, *m_hotkey, *m_modelSelection, *m_vocabulary,
                                                       *m_corrections, *m_calibration, *m_textInjection,
                                                       m_recognition.get()},
                                  std::move(recalibrate));
        WindowPlacement::centre(*m_view);
        WindowPlacement::closeWithKeys(*m_view);
    }
    m_view->showTab(tab);
    m_view->show();
    m_view->raise();
    m_view->activateWindow();
}

void SettingsController::updateDownloadStatus()
{
    QString status;
    const auto model = m_modelSelection->downloadingModel();
    if (model && m_modelSelection->isDownloading()) {
        status = m_modelSelection->title(*model) + QStringLiteral(": ") + m_modelSelection->progressText();
        m_wasDownloading = true;
    } else if (m_wasDownloading && m_modelSelection->rowsEnabled()) {
        m_wasDownloading = false;
        const auto error = m_modelSelection->loadError();
        status = error ? QStringLiteral("Modell-Download fehlgeschlagen: ") + *error
                       : QStringLiteral("Modell bereit: ") + m_modelSelection->title(m_appState.settings().whisperModel());
    } else {
        return;
    }
    if (status == m_downloadStatus)
        return;
    m_downloadStatus = status;
    emit downloadStatusChanged(status);
}

void SettingsController::setKeyBindingGuide(const KeyBindingGuide* guide) { m_hotkey->setKeyBindingGuide(guide); }

void SettingsController::setRecognitionServices(RecognitionTabModel::Services services)
{
    m_recognition = std::make_unique<RecognitionTabModel>(m_appState.settings(), std::move(services));
}

void SettingsController::setToggleShortcutOffer(ToggleShortcutOffer* offer)
{
    m_hotkey->setToggleShortcutOffer(offer);
}
