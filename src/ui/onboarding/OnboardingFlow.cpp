#include "OnboardingFlow.h"

#include "HotkeySetupStep.h"
#include "ModelDownloadStep.h"
#include "PermissionsStep.h"
#include "ProgressHeader.h"
#include "VocabularyImportStep.h"
#include "WelcomeStep.h"
#include "app/AppState.h"
#include "core/AppSettings.h"
#include "core/TimerSource.h"
#include "ui/calibration/CalibrationView.h"

#include <QEasingCurve>
#include <QEvent>
#include <QFrame>
#include <QVBoxLayout>

namespace {
// 25 frames, the last one exactly at the end of the move.
constexpr std::chrono::milliseconds kFrameInterval {10};
constexpr int kContentPadding = 24;
} // namespace

OnboardingFlow::OnboardingFlow(Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_header(new ProgressHeader(this))
    , m_host(new QWidget(this))
    , m_moveTimer(m_services.timers.createTimer())
{
    setWindowTitle(QStringLiteral("Einrichtung"));
    setFixedSize(windowSize);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    layout->addWidget(divider);
    layout->addWidget(m_host, 1);
    // The step slides over the host's edge while it moves in.
    m_host->installEventFilter(this);

    showStep(OnboardingStep::welcome);
}

OnboardingFlow::~OnboardingFlow() = default;

void OnboardingFlow::setOpenMicrophoneChoice(std::function<void()> action)
{
    m_openMicrophoneChoice = std::move(action);
    if (auto* calibration = qobject_cast<CalibrationView*>(m_stepWidget.data()))
        calibration->setOpenMicrophoneChoice(m_openMicrophoneChoice);
}

void OnboardingFlow::setOpenLegalDocument(ReadyStep::OpenLegalDocument action)
{
    m_openLegalDocument = std::move(action);
}

bool OnboardingFlow::isMoving() const
{
    return m_moveTimer->isActive();
}

void OnboardingFlow::advance()
{
    const auto next = OnboardingSteps::next(m_currentStep);
    if (!next)
        return;
    showStep(*next);
    m_moveStart = m_services.timers.now();
    m_moveOffset = 1.0;
    placeStep();
    m_moveTimer->start(kFrameInterval, true, [this] {
        const double elapsed = static_cast<double>((m_services.timers.now() - m_moveStart).count())
            / static_cast<double>(moveDuration.count());
        if (elapsed >= 1.0) {
            m_moveOffset = 0.0;
            m_moveTimer->stop();
        } else {
            m_moveOffset = 1.0 - QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(elapsed);
        }
        placeStep();
    });
}

void OnboardingFlow::finish()
{
    m_services.appState.settings().setIsOnboardingComplete(true);
    m_services.appState.setIsOnboardingComplete(true);
    close();
}

void OnboardingFlow::showStep(OnboardingStep step)
{
    m_currentStep = step;
    m_header->setCurrentStep(step);
    // The steps' own actions reach us through posted calls, so the old step
    // is never inside one of its handlers here; its timers and captures end
    // with it.
    delete m_stepWidget.data();
    QWidget* widget = buildStep(step);
    m_stepWidget = widget;
    placeStep();
    widget->show();
    widget->setFocus();
    qCInfo(lcOnboarding, "[Talvinko] Onboarding step: %s", qUtf8Printable(OnboardingSteps::label(step)));
    emit currentStepChanged(step);
}

QWidget* OnboardingFlow::buildStep(OnboardingStep step)
{
    auto next = [this] { QMetaObject::invokeMethod(this, &OnboardingFlow::advance, Qt::QueuedConnection); };
    switch (step) {
    case OnboardingStep::welcome:
        return new WelcomeStep(next, m_host);
    case OnboardingStep::permissions:
        return new PermissionsStep(m_services.permissions, m_services.timers, next, m_host);
    case OnboardingStep::modelDownload:
        return new ModelDownloadStep(m_services.appState.settings(), m_services.engine, m_services.timers, next,
                                     m_host);
    case OnboardingStep::hotkeySetup:
        return new HotkeySetupStep(m_services.appState, next, m_host, m_services.keyBindingGuide,
                                   m_services.toggleShortcutOffer);
    case OnboardingStep::voiceCalibration: {
        auto* view = new CalibrationView(next, m_services.levels, CalibrationManager::resourcePath, m_host);
        view->setOpenMicrophoneChoice(m_openMicrophoneChoice);
        return view;
    }
    case OnboardingStep::vocabularyImport:
        return new VocabularyImportStep(m_services.appState.correctionStore(), next, m_host);
    case OnboardingStep::ready:
        return new ReadyStep([this] { QMetaObject::invokeMethod(this, &OnboardingFlow::finish, Qt::QueuedConnection); },
                             m_openLegalDocument, m_host);
    }
    Q_UNREACHABLE();
}

void OnboardingFlow::placeStep()
{
    if (!m_stepWidget)
        return;
    const QRect area = m_host->rect().adjusted(kContentPadding, kContentPadding, -kContentPadding, -kContentPadding);
    const int shift = static_cast<int>(m_moveOffset * m_host->width() + 0.5);
    m_stepWidget->setGeometry(area.translated(shift, 0));
}

bool OnboardingFlow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_host && event->type() == QEvent::Resize)
        placeStep();
    return QWidget::eventFilter(watched, event);
}
