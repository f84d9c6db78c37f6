#include "OnboardingController.h"

#include "app/AppState.h"
#include "ui/calibration/MicrophoneLevelMonitor.h"

#include <QGuiApplication>
#include <QScreen>

OnboardingController::OnboardingController(OnboardingFlow::Services services, AudioInput* levelInput, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_levels(levelInput ? std::make_unique<MicrophoneLevelMonitor>(*levelInput, m_services.timers) : nullptr)
{
    m_services.levels = m_levels.get();
}

OnboardingController::~OnboardingController()
{
    m_replacing = true;
    delete m_window.data();
}

void OnboardingController::show()
{
    if (!m_window) {
        m_window = new OnboardingFlow(m_services);
        m_window->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_window, &QObject::destroyed, this, [this] {
            if (!m_replacing)
                emit closed();
        });
        m_window->setOpenMicrophoneChoice(m_openMicrophoneChoice);
        m_window->setOpenLegalDocument(m_openLegalDocument);
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            m_window->move(screen->availableGeometry().center() - m_window->rect().center());
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void OnboardingController::showIfIncomplete()
{
    if (!m_services.appState.isOnboardingComplete())
        show();
}

void OnboardingController::showAtFirstStep()
{
    m_replacing = true;
    delete m_window.data();
    m_replacing = false;
    show();
}
