#include "AppState.h"

#include "core/AppSettings.h"
#include "AudioCaptureDelegateBridge.h"
#include "CorrectionDetectorDelegateBridge.h"
#include "HotkeyDelegateBridge.h"
#include "core/Logging.h"
#include "NoModelAlert.h"
#include "RecordingIndicator.h"
#include "core/TimerSource.h"
#include "VoiceActivityDelegateBridge.h"
#include "audio/AudioCaptureManager.h"
#include "audio/FeedbackSounds.h"
#include "audio/NeuralVAD.h"
#include "audio/SilenceFloor.h"
#include "audio/VoiceActivityDetector.h"
#include "desktop/HotkeyDisplayName.h"
#include "desktop/HotkeyManager.h"
#include "desktop/TextInjector.h"
#include "learning/CorrectionDetector.h"
#include "learning/CorrectionStore.h"
#include "learning/DefaultVocabulary.h"
#include "learning/DictationHistory.h"
#include "learning/TextNormalizer.h"
#include "os/KeyEvent.h"
#include "os/Pasteboard.h"
#include "os/PermissionProbe.h"
#include "os/Workspace.h"
#include "recognition/SilencePhrases.h"
#include "recognition/SpeechRecognizer.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <numeric>

namespace {

// The dictated text is private: it reaches the log only when the user turns
// that on for debugging.
QString loggableText(const QString& text)
{
    if (lcAppState().isDebugEnabled())
        return text;
    return QStringLiteral("<private, %1 characters>").arg(text.size());
}

// Booleans as the system log writes them.
const char* boolText(bool value)
{
    return value ? "true" : "false";
}

} // namespace

AppState::AppState(AppSettings& settings, Services services, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_services(std::move(services))
    , m_whisperEngine(m_services.whisperEngine)
{
    m_hotkeyManager = std::make_unique<HotkeyManager>(m_services.keyboardMonitor, std::nullopt);
    m_textInjector = std::make_unique<TextInjector>(m_services.eventPoster, m_services.pasteboard,
                                                    m_services.workspace, m_services.timers);
    m_correctionDetector = std::make_unique<CorrectionDetector>(m_services.pasteboard, m_services.timers);
    m_isOnboardingComplete = m_settings.isOnboardingComplete();

    if (m_services.openCorrectionStore)
        m_correctionStore = m_services.openCorrectionStore();
    if (m_correctionStore)
        m_textNormalizer = std::make_unique<TextNormalizer>(*m_correctionStore);
    else
        qCInfo(lcAppState, "[Talvinko] Database cannot be opened: learning is off (no vocabulary, no corrections), "
               "dictation works");

    m_audioCaptureManager = std::make_unique<AudioCaptureManager>(m_services.audioInput, 16000.0);
    m_voiceActivityDetector = std::make_unique<VoiceActivityDetector>(std::move(m_services.neuralVAD));
    m_voiceActivityDetector->applySensitivity(m_settings.vadSensitivity());
    m_feedbackSounds = std::make_unique<FeedbackSounds>(m_services.audioOutput);

    m_hotkeyManager->setConfiguration(m_settings.hotkeyConfiguration());

    _hotkeyBridge = std::make_shared<HotkeyDelegateBridge>(this);
    _audioBridge = std::make_shared<AudioCaptureDelegateBridge>(this);
    _vadBridge = std::make_shared<VoiceActivityDelegateBridge>(this);
    _correctionBridge = std::make_shared<CorrectionDetectorDelegateBridge>(this);
    m_hotkeyManager->setDelegate(_hotkeyBridge);
    m_audioCaptureManager->setDelegate(_audioBridge);
    m_voiceActivityDetector->setDelegate(_vadBridge);
    m_correctionDetector->setDelegate(_correctionBridge);

    // Our own clipboard writes (the paste's restore of what the user had
    // copied) are not corrections the user made.
    m_textInjector->setOwnClipboardChangeObserver(
        [this](long long changeCount) { m_correctionDetector->ignoreChangesThrough(changeCount); });

    loadModelWithFallback();
    seedDefaultVocabularyIfNeeded(m_correctionStore.get(), lcAppState());

    const bool trusted = m_services.permissionProbe.isProcessTrusted();
    qCInfo(lcAppState, "[Talvinko] Accessibility trusted: %s", boolText(trusted));
    if (!trusted) {
        qCInfo(lcAppState, "[Talvinko] Requesting Accessibility permission (system dialog)...");
        m_services.permissionProbe.promptForAccessibility();
    }

    startHotkey();
}

AppState::~AppState() = default;

void AppState::loadModelWithFallback()
{
    const WhisperModel model = m_settings.whisperModel();
    const QByteArray name = WhisperModels::rawValue(model).toUtf8();
    qCInfo(lcAppState, "[Talvinko] Settings model: %s, exists: %s", name.constData(),
           boolText(m_whisperEngine->modelExists(model)));
    m_modelLoadChoice = model;
    emit isModelLoadingChanged();
    loadModelInBackground(model);
}

void AppState::loadModelInBackground(WhisperModel model)
{
    // A large model takes seconds to load: the key stays free meanwhile.
    QPointer<AppState> self(this);
    std::shared_ptr<SpeechRecognizer> engine = m_whisperEngine;
    QThreadPool::globalInstance()->start([self, engine, model] {
        std::optional<WhisperError> error = engine->loadModel(model);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, model, error = std::move(error)] {
                if (self)
                    self->modelLoadFinished(model, error);
            },
            Qt::QueuedConnection);
    });
}

void AppState::modelLoadFinished(WhisperModel model, const std::optional<WhisperError>& error)
{
    const WhisperModel chosen = *m_modelLoadChoice;
    // A model the user picked while this load ran is loaded by whoever took
    // the choice: a fallback neither replaces it in the settings nor goes on.
    const bool choiceKept = m_settings.whisperModel() == chosen;
    const QByteArray name = WhisperModels::rawValue(model).toUtf8();
    if (!error) {
        if (model == chosen) {
            qCInfo(lcAppState, "[Talvinko] Loaded model: %s", name.constData());
        } else {
            if (choiceKept)
                m_settings.setWhisperModel(model);
            qCInfo(lcAppState, "[Talvinko] Fallback to model: %s", name.constData());
        }
        endModelLoad();
        return;
    }
    if (model == chosen)
        qCInfo(lcAppState, "[Talvinko] Failed to load %s: %s", name.constData(),
               qUtf8Printable(error->localizedDescription()));
    else
        qCInfo(lcAppState, "[Talvinko] Fallback %s also failed: %s", name.constData(),
               qUtf8Printable(error->localizedDescription()));
    if (const std::optional<WhisperModel> next = nextFallback(chosen, model); next && choiceKept) {
        loadModelInBackground(*next);
        return;
    }
    endModelLoad();
}

std::optional<WhisperModel> AppState::nextFallback(WhisperModel chosen, WhisperModel failed) const
{
    static constexpr std::array fallbacks{WhisperModel::medium, WhisperModel::tiny};
    auto candidate = failed == chosen ? fallbacks.begin() : std::ranges::find(fallbacks, failed) + 1;
    for (; candidate < fallbacks.end(); ++candidate) {
        if (*candidate != chosen && m_whisperEngine->modelExists(*candidate))
            return *candidate;
    }
    return std::nullopt;
}

void AppState::endModelLoad()
{
    m_modelLoadChoice.reset();
    emit isModelLoadingChanged();
    const std::vector<std::shared_ptr<Dictation>> waiting = std::exchange(m_awaitingModel, {});
    if (m_whisperEngine->isModelLoaded()) {
        for (const std::shared_ptr<Dictation>& dictation : waiting)
            startTranscription(dictation);
        return;
    }
    if (waiting.empty())
        return;
    for (const std::shared_ptr<Dictation>& dictation : waiting) {
        logDiscarded(dictation->samples.size());
        dictation->samples = {};
        dictation->finished = true;
    }
    injectNextFinished();
    showNoModelAlert();
}

void AppState::logDiscarded(std::size_t samples) const
{
    qCInfo(lcAppState, "[Talvinko] No model could be loaded: a dictation of %.1f s was not transcribed",
           double(samples) / 16000.0);
}

void AppState::startHotkey()
{
    const bool started = m_hotkeyManager->start();
    qCInfo(lcAppState, "[Talvinko] Hotkey listener started: %s (keyCode: %hu, config: %s)", boolText(started),
           m_settings.hotkeyCode(), m_hotkeyManager->configuration() ? "key-mode" : "Fn-mode");
    if (!started) {
        qCInfo(lcAppState, "[Talvinko] Will retry hotkey every 3s until it works...");
        startHotkeyRetry();
    }
    logHotkeyHeldElsewhere();
}

void AppState::logHotkeyHeldElsewhere() const
{
    if (!m_hotkeyManager->isKeyHeldElsewhere())
        return;
    qCInfo(lcAppState, "[Talvinko] Hotkey %s is held by another program and cannot be used",
           qUtf8Printable(hotkeyDisplayName(m_settings.hotkeyCode(), m_settings.hotkeyModifiers())));
}

void AppState::startHotkeyRetry()
{
    m_hotkeyRetryTimer = m_services.timers.createTimer();
    m_hotkeyRetryTimer->start(std::chrono::milliseconds(3000), true, [this] {
        if (!m_hotkeyManager->start())
            return;
        qCInfo(lcAppState, "[Talvinko] Hotkey listener started on retry!");
        logHotkeyHeldElsewhere();
        m_hotkeyRetryTimer->stop();
    });
}

bool AppState::isHotkeyUnusable() const
{
    return !m_hotkeyManager->configuration() && m_hotkeyManager->isStarted()
        && !m_services.keyboardMonitor.reportsFnKey();
}

void AppState::recordHotkey()
{
    m_hotkeyManager->setOnKeyRecorded([this](HotkeyConfiguration configuration) {
        m_settings.setHotkeyCode(configuration.keyCode);
        m_settings.setHotkeyModifiers(configuration.modifiers);
        m_hotkeyManager->setConfiguration(m_settings.hotkeyConfiguration());
        qCInfo(lcAppState, "[Talvinko] Hotkey recorded: keyCode %d", int(configuration.keyCode));
        logHotkeyHeldElsewhere();
        emit hotkeyChanged();
    });
    m_hotkeyManager->setRecording(true);
    qCInfo(lcAppState, "[Talvinko] Waiting for the key to record as the hotkey");
}

void AppState::setIsOnboardingComplete(bool complete)
{
    m_isOnboardingComplete = complete;
    emit isOnboardingCompleteChanged();
}

void AppState::setRecordingState(RecordingState state)
{
    if (m_recordingState == state)
        return;
    m_recordingState = state;
    emit recordingStateChanged();
}

void AppState::setProcessingPulse(double value)
{
    if (m_processingPulse == value)
        return;
    m_processingPulse = value;
    emit processingPulseChanged();
}

void AppState::setLastTranscription(const QString& text)
{
    m_lastTranscription = text;
    emit lastTranscriptionChanged();
}

void AppState::startRecording()
{
    if (m_recordingState != RecordingState::idle)
        return;
    if (!isModelLoading() && !m_whisperEngine->isModelLoaded()) {
        // A model file copied into the folder while we run is used from the
        // next press on: it loads while the user speaks. The alert is for
        // when there really is none.
        const std::array candidates{m_settings.whisperModel(), WhisperModel::medium, WhisperModel::tiny};
        const bool anyModelFile = std::ranges::any_of(
            candidates, [this](WhisperModel model) { return m_whisperEngine->modelExists(model); });
        if (!anyModelFile) {
            showNoModelAlert();
            return;
        }
        loadModelWithFallback();
    }

    m_targetApp.reset();
    m_pressWindow.reset();
    auto front = m_services.workspace.frontmostApplication();
    if (front && front->bundleIdentifier != m_services.ownBundleIdentifier) {
        m_pressWindow = front;
        if (m_settings.restoreTargetApp())
            m_targetApp = front;
    }
    m_suppressAutoReturnForCurrentSession = false;
    m_heldSpeech.clear();
    m_discardingSpeech = false;

    m_voiceActivityDetector->reset();
    setRecordingState(RecordingState::recording);
    m_feedbackSounds->playStart();
    if (m_recordingOverlay)
        m_recordingOverlay->show();
    if (m_cursorBadge)
        m_cursorBadge->show();

    if (m_audioCaptureManager->startCapture())
        resetToIdle();
}

void AppState::stopRecording()
{
    if (m_recordingState != RecordingState::recording)
        return;
    m_suppressAutoReturnForCurrentSession
        = m_services.currentModifierFlags && (m_services.currentModifierFlags() & KeyFlags::shift) != 0;
    m_audioCaptureManager->stopCapture();
    m_feedbackSounds->playStop();
    // Blocks the capture thread posted before the stop still have two posts
    // to go (the capture's, then its forwarding object's); flushing now would
    // lose them to a segment that never closes. The flush therefore takes the
    // same two steps, and the check after it two more: a segment reaches us
    // two posts after the flush (the detector's, then its forwarding
    // object's), so the check runs after every segment of this recording.
    afterTwoPosts([this] {
        m_voiceActivityDetector->flush();
        afterTwoPosts([this] { finishRecordingCheck(); });
    });
}

void AppState::cancelRecording()
{
    if (m_recordingState != RecordingState::recording)
        return;
    m_audioCaptureManager->stopCapture();
    m_feedbackSounds->playStop();
    m_heldSpeech.clear();
    m_voiceActivityDetector->reset();
    // Blocks already on their way from the capture thread belong to the
    // recording thrown away.
    m_discardingSpeech = true;
    resetToIdle();
}

void AppState::afterTwoPosts(std::function<void()> task)
{
    QPointer<AppState> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, task = std::move(task)]() mutable {
            if (self)
                QMetaObject::invokeMethod(self, std::move(task), Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void AppState::finishRecordingCheck()
{
    if (m_recordingState != RecordingState::recording)
        return;
    if (m_heldSpeech.empty()) {
        resetToIdle();
        return;
    }
    std::vector<float> speech = std::exchange(m_heldSpeech, {});
    beginProcessing(std::move(speech), std::exchange(m_targetApp, std::nullopt),
                    std::exchange(m_pressWindow, std::nullopt),
                    std::exchange(m_suppressAutoReturnForCurrentSession, false));
}

void AppState::handleAudioBuffer(const std::vector<float>& samples)
{
    if (m_discardingSpeech)
        return;
    m_voiceActivityDetector->process(samples);
    if (m_recordingState != RecordingState::recording || !m_recordingOverlay)
        return;
    double level = 0.0;
    if (!samples.empty()) {
        const double sumOfSquares
            = std::accumulate(samples.begin(), samples.end(), 0.0, [](double sum, float s) { return sum + s * s; });
        level = std::sqrt(sumOfSquares / double(samples.size()));
    }
    m_recordingOverlay->updateLevel(std::min(level * 5.0, 1.0));
}

void AppState::handleSpeechSegment(std::vector<float> samples)
{
    if (m_discardingSpeech)
        return;
    if (m_recordingState == RecordingState::recording) {
        // A detector that closes segments on silence delivers them while the
        // key is still held: collect them, in order, and transcribe the
        // whole recording as one segment when the key is let go.
        m_heldSpeech.insert(m_heldSpeech.end(), samples.begin(), samples.end());
        return;
    }
    beginProcessing(std::move(samples), std::nullopt, std::nullopt, false);
}

void AppState::beginProcessing(std::vector<float> samples, std::optional<RunningApplication> target,
                               std::optional<RunningApplication> pressWindow, bool suppressReturn)
{
    if (samples.size() < minimumSegmentSamples) {
        resetToIdle();
        return;
    }
    // A model "hears" stock phrases in silence: a recording that never got
    // louder than the floor goes nowhere near it.
    const double level = SilenceFloor::loudestWindowLevel(samples);
    const double floor = SilenceFloor::floor(m_settings.vadSensitivity());
    if (level < floor) {
        qCInfo(lcAppState, "[Talvinko] Recording below the silence floor (loudest %.1f dBFS, floor %.1f dBFS), "
               "nothing to transcribe", level, floor);
        resetToIdle();
        return;
    }
    // The load that ran while the key was held found no model that works.
    if (!isModelLoading() && !m_whisperEngine->isModelLoaded()) {
        logDiscarded(samples.size());
        resetToIdle();
        showNoModelAlert();
        return;
    }

    setRecordingState(RecordingState::processing);
    if (m_cursorBadge)
        m_cursorBadge->showProcessing();
    startProcessingPulse();
    if (m_recordingOverlay)
        m_recordingOverlay->showProcessing();

    auto dictation = std::make_shared<Dictation>();
    dictation->targetApp = std::move(target);
    dictation->pressWindow = std::move(pressWindow);
    dictation->suppressAutoReturn = suppressReturn;
    dictation->samples = std::move(samples);
    if (m_correctionStore)
        dictation->vocabulary = m_correctionStore->allVocabularyTerms().value_or(QStringList());
    m_pipeline.push_back(dictation);
    if (isModelLoading()) {
        m_awaitingModel.push_back(dictation);
        return;
    }
    startTranscription(dictation);
}

void AppState::startTranscription(const std::shared_ptr<Dictation>& dictation)
{
    if (dictation->samples.size() < paddedSegmentSamples)
        dictation->samples.resize(paddedSegmentSamples, 0.0f);
    QPointer<AppState> self(this);
    std::shared_ptr<SpeechRecognizer> engine = m_whisperEngine;
    QThreadPool::globalInstance()->start([self, engine, dictation] {
        std::optional<QString> text = engine->transcribe(dictation->samples, dictation->vocabulary);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, dictation, text = std::move(text)]() mutable {
                if (self)
                    self->transcriptionFinished(dictation, std::move(text));
            },
            Qt::QueuedConnection);
    });
}

void AppState::transcriptionFinished(const std::shared_ptr<Dictation>& dictation, std::optional<QString> text)
{
    dictation->samples = {};
    if (text && isSilencePhrase(*text)) {
        qCInfo(lcAppState, "[Talvinko] Dropped a stock phrase the model hears in silence: %s",
               qUtf8Printable(loggableText(*text)));
        text.reset();
    }
    if (text)
        dictation->rawText = *text;
    if (text && m_textNormalizer)
        text = m_textNormalizer->normalize(*text);
    dictation->text = std::move(text);
    dictation->finished = true;
    injectNextFinished();
}

void AppState::injectNextFinished()
{
    // Dictations inject in the order their segments arrived, each after the
    // previous one has finished its injection.
    while (!m_injecting && !m_pipeline.empty() && m_pipeline.front()->finished) {
        std::shared_ptr<Dictation> dictation = m_pipeline.front();
        m_pipeline.pop_front();
        if (!dictation->text) {
            resetToIdle();
            continue;
        }
        inject(dictation);
    }
}

void AppState::inject(const std::shared_ptr<Dictation>& dictation)
{
    const QString text = *dictation->text;
    qCInfo(lcAppState, "[Talvinko] Transcription: %s", qUtf8Printable(loggableText(text)));
    setLastTranscription(text);
    // The target of a recording that may have started meanwhile is its own:
    // only the views go back to rest.
    showRest();

    m_injecting = true;
    // On disk before anything is typed: a crash or a failed route keeps it.
    if (m_history) {
        const auto& window = dictation->pressWindow ? dictation->pressWindow : dictation->targetApp;
        dictation->historyKey
            = m_history->record(text, dictation->rawText, window ? window->bundleIdentifier : QString());
    }
    dictation->pressWindowGone
        = dictation->pressWindow && m_services.workspace.isTerminated(*dictation->pressWindow);
    std::optional<RunningApplication> target = std::exchange(dictation->targetApp, std::nullopt);
    if (target && !m_services.workspace.isTerminated(*target) && !m_services.workspace.isActive(*target)) {
        QPointer<AppState> self(this);
        m_textInjector->activateTargetApp(*target, [self, dictation, text] {
            if (self)
                self->afterActivation(dictation, text);
        });
        return;
    }
    afterActivation(dictation, text);
}

void AppState::afterActivation(const std::shared_ptr<Dictation>& dictation, const QString& text)
{
    // The user went to another window and it could not be (or was not to
    // be) brought back: the text goes there, the Return does not.
    const bool pressWindowInFront = !dictation->pressWindow || dictation->pressWindowGone
        || m_services.workspace.isActive(*dictation->pressWindow);
    const bool delivered = m_settings.textInjectionMethod() == TextInjectionMethod::keystroke
        ? m_textInjector->typeText(text)
        : m_textInjector->pasteText(text);
    m_correctionDetector->startMonitoring(text);
    if (m_history) {
        m_history->setDelivery(dictation->historyKey,
                               !delivered                    ? DictationDelivery::notSent
                                   : dictation->pressWindowGone ? DictationDelivery::targetGone
                                   : !pressWindowInFront      ? DictationDelivery::windowChanged
                                                              : DictationDelivery::delivered);
    }

    if (!m_settings.autoSendReturn() || dictation->suppressAutoReturn) {
        injectionDone();
        return;
    }
    // A Return alone would send what the field held before, or an empty line.
    if (!delivered) {
        qCInfo(lcAppState, "[Talvinko] The text of this dictation did not reach the window: no Return");
        injectionDone();
        return;
    }
    // The text went to whatever window came to the front instead; a Return
    // there could send half a message to someone else.
    if (dictation->pressWindowGone) {
        qCInfo(lcAppState, "[Talvinko] The window of this dictation has gone: text injected without Return");
        injectionDone();
        return;
    }
    if (!pressWindowInFront) {
        qCInfo(lcAppState, "[Talvinko] The window of this dictation is not in front: text injected without Return");
        injectionDone();
        return;
    }
    const auto delay = std::chrono::milliseconds(std::max<std::int64_t>(m_settings.autoSendDelay(), 0));
    if (delay.count() == 0) {
        m_textInjector->sendReturnKey();
        injectionDone();
        return;
    }
    m_autoSendTimer = m_services.timers.createTimer();
    m_autoSendTimer->start(delay, false, [this] {
        m_textInjector->sendReturnKey();
        injectionDone();
    });
}

void AppState::injectionDone()
{
    m_injecting = false;
    QMetaObject::invokeMethod(this, &AppState::injectNextFinished, Qt::QueuedConnection);
}

void AppState::handleDetectedCorrection(const QString& wrong, const QString& correct)
{
    if (m_correctionStore)
        m_correctionStore->addCorrection(wrong, correct);
}

void AppState::handleReportedCorrection(const QString& wrong, const QString& correct)
{
    if (m_correctionStore)
        m_correctionStore->addExplicitCorrection(wrong, correct);
}

bool AppState::injectAgain(const QString& text)
{
    if (m_injecting || text.isEmpty())
        return false;
    if (m_settings.textInjectionMethod() == TextInjectionMethod::keystroke)
        m_textInjector->typeText(text);
    else
        m_textInjector->pasteText(text);
    return true;
}

void AppState::showNoModelAlert()
{
    if (m_noModelAlert && m_noModelAlert->runModal() && m_openSettings)
        m_openSettings();
}

double AppState::pulseValueAt(double phase)
{
    return std::cos(phase * 2.0 * std::numbers::pi / 1.2) * 0.325 + 0.675;
}

void AppState::startProcessingPulse()
{
    m_pulsePhase = 0.0;
    m_pulseTimer = m_services.timers.createTimer();
    m_pulseTimer->start(std::chrono::milliseconds(42), true, [this] {
        m_pulsePhase += pulseInterval;
        setProcessingPulse(pulseValueAt(m_pulsePhase));
    });
}

void AppState::stopProcessingPulse()
{
    m_pulseTimer.reset();
    setProcessingPulse(1.0);
}

void AppState::resetToIdle()
{
    m_targetApp.reset();
    m_pressWindow.reset();
    showRest();
}

void AppState::showRest()
{
    setRecordingState(RecordingState::idle);
    stopProcessingPulse();
    if (m_recordingOverlay)
        m_recordingOverlay->hide();
    if (m_cursorBadge)
        m_cursorBadge->hide();
}
