#pragma once

#include "OnboardingFlow.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class AudioInput;
class MicrophoneLevelMonitor;

// Owns the set-up window for the shell: builds it on first use (centred on
// the primary screen), brings it to the front, and builds it anew when it
// was closed (closing drops the steps' state). The window's cross-window
// actions are callbacks the shell connects.
class OnboardingController final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OnboardingController)

public:
    // `levelInput` is the microphone whose level the calibration shows (none:
    // no meter); it must outlive the controller, as must the services.
    OnboardingController(OnboardingFlow::Services services, AudioInput* levelInput, QObject* parent = nullptr);
    ~OnboardingController() override;

    // Shows the window where it is, or a new one at the first step.
    void show();
    // Opens the window only while the set-up is not complete.
    void showIfIncomplete();
    // Starts over at the first step (the settings' new calibration).
    void showAtFirstStep();

    OnboardingFlow* window() const { return m_window; }

    void setOpenMicrophoneChoice(std::function<void()> action) { m_openMicrophoneChoice = std::move(action); }
    void setOpenLegalDocument(ReadyStep::OpenLegalDocument action) { m_openLegalDocument = std::move(action); }

signals:
    // The user closed the set-up window (or finished the set-up).
    void closed();

private:
    OnboardingFlow::Services m_services;
    std::unique_ptr<MicrophoneLevelMonitor> m_levels;
    std::function<void()> m_openMicrophoneChoice;
    ReadyStep::OpenLegalDocument m_openLegalDocument;
    QPointer<OnboardingFlow> m_window;
    // Set while the controller itself replaces or ends the window.
    bool m_replacing = false;
};
