#pragma once

#include "core/RecordingState.h"
#include "core/WhisperModel.h"
#include "audio/NeuralVAD.h"
#include "os/RunningApplication.h"
#include "recognition/WhisperError.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppSettings;
class AudioCaptureDelegateBridge;
class AudioCaptureManager;
class AudioInput;
class AudioOutput;
class CorrectionDetector;
class CorrectionDetectorDelegateBridge;
class CorrectionStore;
class DictationHistory;
class EventPoster;
class FeedbackSounds;
class HotkeyDelegateBridge;
class HotkeyManager;
class KeyboardMonitor;
class NoModelAlert;
class Pasteboard;
class PermissionProbe;
class RecordingIndicator;
class SpeechRecognizer;
class TextInjector;
class TextNormalizer;
class Timer;
class TimerSource;
class VoiceActivityDelegateBridge;
class VoiceActivityDetector;
class Workspace;

// The coordinator of the push-to-talk cycle: hotkey down, record, hotkey up,
// speech segment, transcription, normalisation, injection into the
// application that was in front, optional Return, then the clipboard watch
// for corrections. It owns every collaborator of the cycle and is the only
// object the views talk to. Everything runs on the main thread except the
// model load and the recognition itself.
class AppState final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppState)

public:
    // The desktop services and the engine the coordinator builds its
    // collaborators on. The references must outlive the coordinator.
    struct Services {
        KeyboardMonitor& keyboardMonitor;
        EventPoster& eventPoster;
        Pasteboard& pasteboard;
        Workspace& workspace;
        PermissionProbe& permissionProbe;
        AudioInput& audioInput;
        AudioOutput& audioOutput;
        TimerSource& timers;
        std::shared_ptr<SpeechRecognizer> whisperEngine;
        // Opens the correction database; null when it cannot be opened.
        std::function<std::unique_ptr<CorrectionStore>()> openCorrectionStore;
        // The CGEventFlags of the modifier keys held right now.
        std::function<std::uint64_t()> currentModifierFlags;
        // Our own application's identity on the desktop (never a target).
        QString ownBundleIdentifier;
        // A neural voice model for the detector; none means the energy formula.
        std::unique_ptr<NeuralVAD> neuralVAD = nullptr;
    };

    // Builds the collaborators and runs the start-up: model loading with
    // fallback (in the background), vocabulary seeding, the accessibility
    // check and the hotkey.
    AppState(AppSettings& settings, Services services, QObject* parent = nullptr);
    ~AppState() override;

    // Published state the views observe.
    RecordingState recordingState() const { return m_recordingState; }
    QString lastTranscription() const { return m_lastTranscription; }
    bool isOnboardingComplete() const { return m_isOnboardingComplete; }
    void setIsOnboardingComplete(bool complete);
    double processingPulse() const { return m_processingPulse; }
    // A model load runs in the background (at start, or at a press that
    // found no model loaded): dictations made meanwhile wait for it.
    bool isModelLoading() const { return m_modelLoadChoice.has_value(); }

    // The views that show the cycle; none until they exist. Not owned.
    void setRecordingOverlay(RecordingIndicator* overlay) { m_recordingOverlay = overlay; }
    void setCursorBadge(RecordingIndicator* badge) { m_cursorBadge = badge; }
    void setNoModelAlert(NoModelAlert* alert) { m_noModelAlert = alert; }
    // Where each text is recorded before it is injected, and marked with how
    // the injection went; none keeps no history. Not owned.
    void setDictationHistory(DictationHistory* history) { m_history = history; }
    // What "Einstellungen öffnen" in the alert does.
    void setOpenSettingsAction(std::function<void()> action) { m_openSettings = std::move(action); }

    // The collaborators, for the views.
    AppSettings& settings() const { return m_settings; }
    SpeechRecognizer& whisperEngine() const { return *m_whisperEngine; }
    HotkeyManager& hotkeyManager() const { return *m_hotkeyManager; }
    TextInjector& textInjector() const { return *m_textInjector; }
    CorrectionDetector& correctionDetector() const { return *m_correctionDetector; }
    CorrectionStore* correctionStore() const { return m_correctionStore.get(); }
    TextNormalizer* textNormalizer() const { return m_textNormalizer.get(); }
    AudioCaptureManager& audioCaptureManager() const { return *m_audioCaptureManager; }
    VoiceActivityDetector& voiceActivityDetector() const { return *m_voiceActivityDetector; }

    // The cycle, driven through the forwarding objects.
    void startRecording();
    void stopRecording();
    // Ends a recording and throws it away: nothing is transcribed or typed.
    void cancelRecording();
    void handleAudioBuffer(const std::vector<float>& samples);
    void handleSpeechSegment(std::vector<float> samples);
    void handleDetectedCorrection(const QString& wrong, const QString& correct);
    // From the correction popup: the user's word, applied from the next
    // dictation on.
    void handleReportedCorrection(const QString& wrong, const QString& correct);
    // A text (a past dictation) into the window in front, as dictations are
    // injected but without Return; false while a dictation is on its way.
    bool injectAgain(const QString& text);
    void showNoModelAlert();
    void startProcessingPulse();
    void stopProcessingPulse();
    void resetToIdle();

    // The hotkey is Fn alone, but the keyboard never reports Fn: no press
    // can ever start a dictation until the user picks another key.
    bool isHotkeyUnusable() const;
    // The next key the user presses (with its modifiers) becomes the
    // push-to-talk key, stored in the settings; hotkeyChanged follows.
    void recordHotkey();

    // The menu icon's brightness at a pulse phase in seconds.
    static double pulseValueAt(double phase);

    static constexpr double pulseInterval = 1.0 / 24.0;
    static constexpr std::size_t minimumSegmentSamples = 1601; // 0.1 s at 16 kHz
    static constexpr std::size_t paddedSegmentSamples = 16000; // 1 s

signals:
    void recordingStateChanged();
    void lastTranscriptionChanged();
    void isOnboardingCompleteChanged();
    void processingPulseChanged();
    void isModelLoadingChanged();
    void hotkeyChanged();

private:
    // What one dictation carries from its press and release to its
    // injection, so dictations that overlap never take each other's.
    struct Dictation {
        std::optional<RunningApplication> targetApp;
        // The window in front at the press, whatever restoreTargetApp says:
        // once it is gone or another window is in front at the injection,
        // the text lands elsewhere and gets no Return.
        std::optional<RunningApplication> pressWindow;
        bool pressWindowGone = false;
        bool suppressAutoReturn = false;
        std::vector<float> samples;
        QStringList vocabulary;
        bool finished = false;
        std::optional<QString> text;
        QString rawText;
        qint64 historyKey = 0;
    };

    // Loads the settings' model, then the fallbacks, each in the background.
    void loadModelWithFallback();
    void loadModelInBackground(WhisperModel model);
    void modelLoadFinished(WhisperModel model, const std::optional<WhisperError>& error);
    std::optional<WhisperModel> nextFallback(WhisperModel chosen, WhisperModel failed) const;
    void endModelLoad();
    // The log line for a dictation that no model could transcribe (the
    // alert then tells the user why nothing is typed).
    void logDiscarded(std::size_t samples) const;
    void startHotkey();
    void startHotkeyRetry();
    void logHotkeyHeldElsewhere() const;
    void setRecordingState(RecordingState state);
    void setProcessingPulse(double value);
    void setLastTranscription(const QString& text);
    void finishRecordingCheck();
    // Idle, no pulse, overlay and badge hidden.
    void showRest();
    // Runs `task` on the main thread behind two rounds of posted tasks.
    void afterTwoPosts(std::function<void()> task);
    void beginProcessing(std::vector<float> samples, std::optional<RunningApplication> target,
                         std::optional<RunningApplication> pressWindow, bool suppressReturn);
    void startTranscription(const std::shared_ptr<Dictation>& dictation);
    void transcriptionFinished(const std::shared_ptr<Dictation>& dictation, std::optional<QString> text);
    void injectNextFinished();
    void inject(const std::shared_ptr<Dictation>& dictation);
    void afterActivation(const std::shared_ptr<Dictation>& dictation, const QString& text);
    void injectionDone();

    AppSettings& m_settings;
    Services m_services;
    std::shared_ptr<SpeechRecognizer> m_whisperEngine;

    RecordingState m_recordingState = RecordingState::idle;
    QString m_lastTranscription;
    bool m_isOnboardingComplete = false;
    double m_processingPulse = 1.0;

    std::unique_ptr<HotkeyManager> m_hotkeyManager;
    std::unique_ptr<TextInjector> m_textInjector;
    std::unique_ptr<CorrectionDetector> m_correctionDetector;
    std::unique_ptr<CorrectionStore> m_correctionStore;
    std::unique_ptr<TextNormalizer> m_textNormalizer;
    std::unique_ptr<AudioCaptureManager> m_audioCaptureManager;
    std::unique_ptr<VoiceActivityDetector> m_voiceActivityDetector;
    std::unique_ptr<FeedbackSounds> m_feedbackSounds;
    RecordingIndicator* m_recordingOverlay = nullptr;
    RecordingIndicator* m_cursorBadge = nullptr;
    NoModelAlert* m_noModelAlert = nullptr;
    DictationHistory* m_history = nullptr;
    std::function<void()> m_openSettings;

    // The recording in progress: its target, and the segments the detector
    // closed while the key was held, joined into one at the release.
    std::optional<RunningApplication> m_targetApp;
    std::optional<RunningApplication> m_pressWindow;
    bool m_suppressAutoReturnForCurrentSession = false;
    // From a cancelled recording until the next one starts.
    bool m_discardingSpeech = false;
    std::vector<float> m_heldSpeech;

    // Dictations from segment to injection, oldest first; each injects only
    // after every earlier one has.
    std::deque<std::shared_ptr<Dictation>> m_pipeline;
    // Those of them that wait for the model load to end, oldest first.
    std::vector<std::shared_ptr<Dictation>> m_awaitingModel;
    bool m_injecting = false;
    std::unique_ptr<Timer> m_autoSendTimer;

    // The settings' model when its load began, while the load (and its
    // fallbacks) runs.
    std::optional<WhisperModel> m_modelLoadChoice;

    std::unique_ptr<Timer> m_hotkeyRetryTimer;
    std::unique_ptr<Timer> m_pulseTimer;
    double m_pulsePhase = 0.0;

    std::shared_ptr<HotkeyDelegateBridge> _hotkeyBridge;
    std::shared_ptr<AudioCaptureDelegateBridge> _audioBridge;
    std::shared_ptr<VoiceActivityDelegateBridge> _vadBridge;
    std::shared_ptr<CorrectionDetectorDelegateBridge> _correctionBridge;
};
