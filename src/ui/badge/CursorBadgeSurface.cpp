#include "CursorBadgeSurface.h"

#include "BadgePlacement.h"
#include "CursorBadgeModel.h"
#include "CursorBadgeView.h"

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QRegion>
#include <QScreen>

CursorBadgeSurface::CursorBadgeSurface(TimerSource& timers, CaretLocator& caretLocator,
                                       const PassiveSurfaceFactory& surfaces, QObject* parent)
    : QObject(parent)
    , m_model(std::make_unique<CursorBadgeModel>(
          timers, caretLocator,
          CursorBadgeModel::Environment{.pointer = [] { return QCursor::pos(); },
                                        .toLogical = &BadgePlacement::toLogicalOnScreens}))
    // Every compositor with a layer shell composites: always translucent.
    , m_view(std::make_unique<CursorBadgeView>(true))
    , m_surface(surfaces(PassiveSurface::Kind::placed))
{
    m_surface->setPainter([this](QImage& image, const QRegion& region) {
        m_view->render(&image, region.boundingRect().topLeft(), region, QWidget::RenderFlags());
    });
    connect(m_model.get(), &CursorBadgeModel::originChanged, this, &CursorBadgeSurface::place);
    connect(m_model.get(), &CursorBadgeModel::appearanceChanged, this, &CursorBadgeSurface::applyAppearance);
    connect(m_model.get(), &CursorBadgeModel::visibleChanged, this, [this](bool visible) {
        if (visible) {
            place();
            applyAppearance();
            m_surface->show();
        } else {
            m_surface->hide();
        }
    });
}

CursorBadgeSurface::~CursorBadgeSurface() = default;

void CursorBadgeSurface::show()
{
    m_model->show();
}

void CursorBadgeSurface::showProcessing()
{
    m_model->showProcessing();
}

void CursorBadgeSurface::hide()
{
    m_model->hide();
}

void CursorBadgeSurface::place()
{
    // The surface is placed on its screen; the model speaks for the whole
    // desktop.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QPoint screenOrigin = screen ? screen->geometry().topLeft() : QPoint();
    m_surface->setGeometry(QRect(m_model->origin() - screenOrigin, m_view->size()));
}

void CursorBadgeSurface::applyAppearance()
{
    if (m_view->setAppearance(m_model->symbol(), m_model->opacity()))
        m_surface->update(m_view->rect());
}
