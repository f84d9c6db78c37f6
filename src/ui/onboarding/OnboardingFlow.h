#pragma once

#include "OnboardingStep.h"
#include "ReadyStep.h"

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

class AppState;
class KeyBindingGuide;
class ToggleShortcutOffer;
class MicrophoneLevelMonitor;
class PermissionManager;
class ProgressHeader;
class Timer;
class TimerSource;
class SpeechEngine;

// The set-up wizard "Einrichtung": the progress header, a divider and the
// current step, which moves in from the right in 0.25 s. It moves strictly
// forward; each step is built when it is reached and dropped when it is left.
// The ready step's "Talvinko starten" marks the set-up complete and closes
// the window.
class OnboardingFlow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OnboardingFlow)

public:
    static constexpr std::chrono::milliseconds moveDuration {250};
    static constexpr QSize windowSize {600, 480};

    struct Services {
        AppState& appState;
        PermissionManager& permissions;
        TimerSource& timers;
        std::shared_ptr<SpeechEngine> engine;
        // The live level in the calibration; none shows no meter.
        MicrophoneLevelMonitor* levels = nullptr;
        // Where the desktop binds the key itself: how (the key step shows it).
        const KeyBindingGuide* keyBindingGuide = nullptr;
        // Where the desktop may report no key releases.
        ToggleShortcutOffer* toggleShortcutOffer = nullptr;
    };

    explicit OnboardingFlow(Services services, QWidget* parent = nullptr);
    ~OnboardingFlow() override;

    // Where the calibration's "Mikrofon wählen…" leads; unset hides it.
    void setOpenMicrophoneChoice(std::function<void()> action);
    // How the ready step opens the legal documents; unset hides the links.
    void setOpenLegalDocument(ReadyStep::OpenLegalDocument action);

    OnboardingStep currentStep() const { return m_currentStep; }
    QWidget* currentStepWidget() const { return m_stepWidget; }
    ProgressHeader* header() const { return m_header; }
    // The move to the current step is still running.
    bool isMoving() const;

    // To the next step; nothing on the last one.
    void advance();
    // Marks the set-up complete in the settings and the coordinator, closes.
    void finish();

signals:
    void currentStepChanged(OnboardingStep step);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showStep(OnboardingStep step);
    QWidget* buildStep(OnboardingStep step);
    void placeStep();

    Services m_services;
    std::function<void()> m_openMicrophoneChoice;
    ReadyStep::OpenLegalDocument m_openLegalDocument;
    OnboardingStep m_currentStep = OnboardingStep::welcome;
    ProgressHeader* m_header;
    QWidget* m_host;
    QPointer<QWidget> m_stepWidget;
    std::unique_ptr<Timer> m_moveTimer;
    std::chrono::milliseconds m_moveStart {0};
    double m_moveOffset = 0.0;
};
