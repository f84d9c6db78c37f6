#pragma once

#include <QString>

#include <array>
#include <optional>

// The steps of the set-up wizard, in the order of the wizard and its header.
enum class OnboardingStep { welcome, permissions, modelDownload, hotkeySetup, voiceCalibration, vocabularyImport, ready };

namespace OnboardingSteps {

inline constexpr std::array<OnboardingStep, 7> allCases{
    OnboardingStep::welcome,          OnboardingStep::permissions,      OnboardingStep::modelDownload,
    OnboardingStep::hotkeySetup,      OnboardingStep::voiceCalibration, OnboardingStep::vocabularyImport,
    OnboardingStep::ready,
};

inline int rawValue(OnboardingStep step) { return static_cast<int>(step); }
// The short label in the progress header.
QString label(OnboardingStep step);
std::optional<OnboardingStep> next(OnboardingStep step);

} // namespace OnboardingSteps
