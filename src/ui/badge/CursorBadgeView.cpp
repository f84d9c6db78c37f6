#include "CursorBadgeView.h"

#include "BadgePlacement.h"
#include "ui/common/PassiveWindow.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>

namespace {

constexpr int symbolInset = 4;

// The symbol drawn in one colour, keeping the picture's own shape.
QPixmap tinted(const QString& path, const QColor& color, int size, double devicePixelRatio)
{
    QPixmap pixmap = QIcon(path).pixmap(QSize(size, size), devicePixelRatio);
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), color);
    return pixmap;
}

} // namespace

CursorBadgeView::CursorBadgeView(bool translucent)
    : QWidget(nullptr, passiveWindowFlags)
    , m_translucent(translucent)
{
    makePassive(*this);
    setFixedSize(BadgePlacement::badgeSize, BadgePlacement::badgeSize);
    if (m_translucent)
        setAttribute(Qt::WA_TranslucentBackground);
    else
        setMask(QRegion(rect(), QRegion::Ellipse));
    const int symbolSize = BadgePlacement::badgeSize - 2 * symbolInset;
    m_ear = tinted(QStringLiteral(":/badge/ear.svg"), tealColor(), symbolSize, devicePixelRatioF());
    m_brain = tinted(QStringLiteral(":/badge/brain.svg"), orangeColor(), symbolSize, devicePixelRatioF());
}

bool CursorBadgeView::setAppearance(CursorBadgeModel::Symbol symbol, double opacity)
{
    if (symbol == m_symbol && qFuzzyCompare(opacity + 1.0, m_opacity + 1.0))
        return false;
    m_symbol = symbol;
    m_opacity = opacity;
    update();
    return true;
}

void CursorBadgeView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_translucent) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setOpacity(m_opacity);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(0.0f, 0.0f, 0.0f, 0.6f));
        painter.drawEllipse(rect());
    } else {
        // Nothing can be translucent: the circle is opaque and the symbol is
        // dimmed towards it.
        painter.fillRect(rect(), Qt::black);
    }
    painter.setOpacity(m_opacity);
    const QPixmap& symbol = m_symbol == CursorBadgeModel::Symbol::ear ? m_ear : m_brain;
    const QRect target = rect().adjusted(symbolInset, symbolInset, -symbolInset, -symbolInset);
    const QSize drawn = symbol.deviceIndependentSize().toSize().scaled(target.size(), Qt::KeepAspectRatio);
    QRect placed(QPoint(0, 0), drawn);
    placed.moveCenter(target.center());
    painter.drawPixmap(placed, symbol);
}
