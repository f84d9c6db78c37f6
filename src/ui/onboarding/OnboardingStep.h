#pragma once

#include <QLoggingCategory>
#include <QString>

#include <array>
#include <optional>

// The steps of the set-up wizard, in the order of the wizard and its header.
enum class OnboardingStep {
    welcome,
    permissions,
    modelDownload,
    hotkeySetup,
    voiceCalibration,
    vocabularyImport,
    ready
};

// "com.talvinko.app.Onboarding": the step shown and the model step's outcome.
Q_DECLARE_LOGGING_CATEGORY(lcOnboarding)

namespace OnboardingSteps {

inline constexpr std::array<OnboardingStep, 7> allCases {
    OnboardingStep::welcome,     OnboardingStep::permissions,      OnboardingStep::modelDownload,
    OnboardingStep::hotkeySetup, OnboardingStep::voiceCalibration, OnboardingStep::vocabularyImport,
    OnboardingStep::ready,
};

inline int rawValue(OnboardingStep step)
{
    return static_cast<int>(step);
}
// The short label in the progress header.
QString label(OnboardingStep step);
std::optional<OnboardingStep> next(OnboardingStep step);

} // namespace OnboardingSteps
