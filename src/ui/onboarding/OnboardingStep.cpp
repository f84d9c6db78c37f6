#include "OnboardingStep.h"

Q_LOGGING_CATEGORY(lcOnboarding, "com.talvinko.app.Onboarding")

namespace OnboardingSteps {

QString label(OnboardingStep step)
{
    switch (step) {
    case OnboardingStep::welcome:
        return QStringLiteral("Willkommen");
    case OnboardingStep::permissions:
        return QStringLiteral("Berechtigungen");
    case OnboardingStep::modelDownload:
        return QStringLiteral("Modell");
    case OnboardingStep::hotkeySetup:
        return QStringLiteral("Hotkey");
    case OnboardingStep::voiceCalibration:
        return QStringLiteral("Kalibrierung");
    case OnboardingStep::vocabularyImport:
        return QStringLiteral("Vokabular");
    case OnboardingStep::ready:
        return QStringLiteral("Fertig");
    }
    Q_UNREACHABLE();
}

std::optional<OnboardingStep> next(OnboardingStep step)
{
    const int following = rawValue(step) + 1;
    if (following >= static_cast<int>(allCases.size()))
        return std::nullopt;
    return allCases.at(static_cast<std::size_t>(following));
}

} // namespace OnboardingSteps
