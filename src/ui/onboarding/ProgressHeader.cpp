#include "ProgressHeader.h"

#include "ui/calibration/ScreenStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int kCapsuleHeight = 4;
}

ProgressHeader::Position ProgressHeader::position(OnboardingStep step, OnboardingStep current)
{
    if (step == current)
        return Position::current;
    return OnboardingSteps::rawValue(step) < OnboardingSteps::rawValue(current) ? Position::done : Position::upcoming;
}

ProgressHeader::ProgressHeader(QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 16, 24, 8);
    row->setSpacing(6);
    for (const OnboardingStep step : OnboardingSteps::allCases) {
        auto* column = new QVBoxLayout;
        column->setSpacing(2);
        column->addSpacing(kCapsuleHeight);
        auto* label = new QLabel(OnboardingSteps::label(step), this);
        QFont small = label->font();
        small.setPointSizeF(std::max(7.0, small.pointSizeF() * 0.8));
        label->setFont(small);
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(label);
        row->addLayout(column, 1);
        m_labels.at(static_cast<std::size_t>(step)) = label;
    }
    setCurrentStep(OnboardingStep::welcome);
}

void ProgressHeader::setCurrentStep(OnboardingStep step)
{
    m_current = step;
    for (const OnboardingStep each : OnboardingSteps::allCases)
        ScreenStyle::setTextColor(*label(each), labelColor(each));
    update();
}

QColor ProgressHeader::capsuleColor(OnboardingStep step) const
{
    switch (position(step, m_current)) {
    case Position::done:
        return ScreenStyle::green();
    case Position::current:
        return ScreenStyle::accent(*this);
    case Position::upcoming: {
        QColor dimmed = ScreenStyle::secondary(*this);
        dimmed.setAlphaF(0.3);
        return dimmed;
    }
    }
    Q_UNREACHABLE();
}

QColor ProgressHeader::labelColor(OnboardingStep step) const
{
    return step == m_current ? palette().color(QPalette::WindowText) : ScreenStyle::secondary(*this);
}

QRect ProgressHeader::capsuleRect(OnboardingStep step) const
{
    const QRect labelRect = label(step)->geometry();
    return QRect(labelRect.left(), labelRect.top() - 2 - kCapsuleHeight, labelRect.width(), kCapsuleHeight);
}

void ProgressHeader::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (const OnboardingStep step : OnboardingSteps::allCases) {
        painter.setBrush(capsuleColor(step));
        painter.drawRoundedRect(capsuleRect(step), kCapsuleHeight / 2.0, kCapsuleHeight / 2.0);
    }
}
