#include "RecordingOverlayWindow.h"

#include "RecordingOverlayModel.h"
#include "RecordingOverlayView.h"
#include "os/CompositingProbe.h"

#include <QGuiApplication>
#include <QScreen>

RecordingOverlayWindow::RecordingOverlayWindow(TimerSource& timers, const CompositingProbe& compositing,
                                               QObject* parent)
    : QObject(parent)
    , m_compositing(compositing)
    , m_model(std::make_unique<RecordingOverlayModel>(timers, RecordingOverlayModel::primaryScreenGeometry()))
{
    connect(m_model.get(), &RecordingOverlayModel::lookChanged, this, [this] {
        if (m_view)
            m_view->setLook(m_model->look());
    });
    connect(m_model.get(), &RecordingOverlayModel::frameChanged, this, [this](QRect frame) {
        if (m_view)
            m_view->setGeometry(frame);
    });
    connect(m_model.get(), &RecordingOverlayModel::visibleChanged, this, &RecordingOverlayWindow::applyVisibility);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, [this] {
        watchScreens();
        screenDidChange();
    });
    connect(qGuiApp, &QGuiApplication::screenAdded, this, &RecordingOverlayWindow::watchScreens);
    watchScreens();
}

RecordingOverlayWindow::~RecordingOverlayWindow() = default;

void RecordingOverlayWindow::show()
{
    m_model->setHint(m_hint ? m_hint() : QString());
    prepareView();
    m_model->show(RecordingOverlayModel::primaryScreenGeometry());
}

void RecordingOverlayWindow::showProcessing()
{
    if (!m_model->isVisible())
        prepareView();
    m_model->showProcessing(RecordingOverlayModel::primaryScreenGeometry());
}

void RecordingOverlayWindow::hide()
{
    m_model->hide();
}

void RecordingOverlayWindow::updateLevel(double level)
{
    m_model->updateLevel(static_cast<float>(level));
}

void RecordingOverlayWindow::screenDidChange()
{
    m_model->screenDidChange(RecordingOverlayModel::primaryScreenGeometry());
}

void RecordingOverlayWindow::watchScreens()
{
    // Resolution changes of the primary screen; a newly primary screen comes
    // through primaryScreenChanged.
    for (QScreen* screen : QGuiApplication::screens()) {
        disconnect(screen, &QScreen::geometryChanged, this, nullptr);
        connect(screen, &QScreen::geometryChanged, this, [this, screen] {
            if (screen == QGuiApplication::primaryScreen())
                screenDidChange();
        });
    }
}

void RecordingOverlayWindow::prepareView()
{
    const bool translucent = m_compositing.isCompositing();
    if (m_view && m_view->isTranslucent() == translucent)
        return;
    const bool wasVisible = m_view && m_view->isVisible();
    m_view = std::make_unique<RecordingOverlayView>(translucent);
    m_view->setGeometry(m_model->frame());
    m_view->setLook(m_model->look());
    if (wasVisible)
        applyVisibility(true);
}

void RecordingOverlayWindow::applyVisibility(bool visible)
{
    if (!m_view)
        return;
    if (visible) {
        m_view->setLook(m_model->look());
        m_view->show();
        m_view->raise();
    } else {
        m_view->hide();
    }
}
