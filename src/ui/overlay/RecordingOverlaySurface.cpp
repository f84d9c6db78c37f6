#include "RecordingOverlaySurface.h"

#include "RecordingOverlayModel.h"
#include "RecordingOverlayView.h"

#include <QImage>
#include <QRegion>

RecordingOverlaySurface::RecordingOverlaySurface(TimerSource& timers, const PassiveSurfaceFactory& surfaces,
                                                 QObject* parent)
    : QObject(parent)
    , m_model(std::make_unique<RecordingOverlayModel>(timers, RecordingOverlayModel::primaryScreenGeometry()))
    // Every compositor with a layer shell composites: always translucent.
    , m_view(std::make_unique<RecordingOverlayView>(true))
    , m_surface(surfaces(PassiveSurface::Kind::screen))
{
    m_view->resize(m_model->frame().size());
    m_view->setLook(m_model->look());
    m_surface->setPainter([this](QImage& image, const QRegion& region) {
        // The compositor's size is the one that counts; a new size is
        // drawn whole.
        if (m_view->size() != image.size())
            m_view->resize(image.size());
        m_view->render(&image, region.boundingRect().topLeft(), region, QWidget::RenderFlags());
    });
    connect(m_model.get(), &RecordingOverlayModel::lookChanged, this, &RecordingOverlaySurface::applyLook);
    connect(m_model.get(), &RecordingOverlayModel::visibleChanged, this, [this](bool visible) {
        if (visible) {
            applyLook();
            m_surface->show();
        } else {
            m_surface->hide();
        }
    });
}

RecordingOverlaySurface::~RecordingOverlaySurface() = default;

void RecordingOverlaySurface::show()
{
    m_model->setHint(m_hint ? m_hint() : QString());
    m_model->show(RecordingOverlayModel::primaryScreenGeometry());
}

void RecordingOverlaySurface::showProcessing()
{
    m_model->showProcessing(RecordingOverlayModel::primaryScreenGeometry());
}

void RecordingOverlaySurface::hide()
{
    m_model->hide();
}

void RecordingOverlaySurface::updateLevel(double level)
{
    m_model->updateLevel(static_cast<float>(level));
}

void RecordingOverlaySurface::applyLook()
{
    const QRegion changed = m_view->setLook(m_model->look());
    if (!changed.isEmpty())
        m_surface->update(changed);
}
