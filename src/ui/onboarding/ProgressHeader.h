#pragma once

#include "OnboardingStep.h"

#include <QColor>
#include <QWidget>

#include <array>

class QLabel;

// The wizard's progress: one capsule and label per step; capsules green
// before the current step, accent for it, dimmed after it; the current label
// in the primary text colour, the others secondary.
class ProgressHeader final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProgressHeader)

public:
    enum class Position { done, current, upcoming };
    static Position position(OnboardingStep step, OnboardingStep current);

    explicit ProgressHeader(QWidget* parent = nullptr);

    void setCurrentStep(OnboardingStep step);

    QColor capsuleColor(OnboardingStep step) const;
    QColor labelColor(OnboardingStep step) const;
    QLabel* label(OnboardingStep step) const { return m_labels.at(static_cast<std::size_t>(step)); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect capsuleRect(OnboardingStep step) const;

    OnboardingStep m_current = OnboardingStep::welcome;
    std::array<QLabel*, 7> m_labels {};
};
