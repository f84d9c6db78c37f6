#include "CursorBadge.h"

#include "BadgePlacement.h"
#include "CursorBadgeModel.h"
#include "CursorBadgeView.h"
#include "os/CompositingProbe.h"

#include <QCursor>

CursorBadge::CursorBadge(TimerSource& timers, CaretLocator& caretLocator, const CompositingProbe& compositing,
                         QObject* parent)
    : QObject(parent)
    , m_compositing(compositing)
    , m_model(std::make_unique<CursorBadgeModel>(
          timers, caretLocator,
          CursorBadgeModel::Environment{.pointer = [] { return QCursor::pos(); },
                                        .toLogical = &BadgePlacement::toLogicalOnScreens}))
{
    connect(m_model.get(), &CursorBadgeModel::originChanged, this, [this](QPoint origin) {
        if (m_view)
            m_view->move(origin);
    });
    connect(m_model.get(), &CursorBadgeModel::appearanceChanged, this, &CursorBadge::applyAppearance);
    connect(m_model.get(), &CursorBadgeModel::visibleChanged, this, &CursorBadge::applyVisibility);
}

CursorBadge::~CursorBadge() = default;

void CursorBadge::show()
{
    prepareView();
    m_model->show();
}

void CursorBadge::showProcessing()
{
    m_model->showProcessing();
}

void CursorBadge::hide()
{
    m_model->hide();
}

void CursorBadge::prepareView()
{
    const bool translucent = m_compositing.isCompositing();
    if (m_view && m_viewTranslucent == translucent)
        return;
    m_view = std::make_unique<CursorBadgeView>(translucent);
    m_viewTranslucent = translucent;
    m_view->move(m_model->origin());
    applyAppearance();
    if (m_model->isVisible())
        applyVisibility(true);
}

void CursorBadge::applyAppearance()
{
    if (m_view)
        m_view->setAppearance(m_model->symbol(), m_model->opacity());
}

void CursorBadge::applyVisibility(bool visible)
{
    if (!m_view)
        return;
    if (visible) {
        m_view->move(m_model->origin());
        applyAppearance();
        m_view->show();
        m_view->raise();
    } else {
        m_view->hide();
    }
}
