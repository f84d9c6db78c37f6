#include "RecordingOverlayView.h"

#include "OverlayGeometry.h"
#include "ui/common/PassiveWindow.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QRadialGradient>

#include <array>

namespace {

constexpr int gradientStops = 12;

QColor withAlpha(QColor color, double factor)
{
    color.setAlphaF(static_cast<float>(color.alphaF() * factor));
    return color;
}

// Premultiplied over black: what a translucent colour looks like on an
// opaque band.
QColor overBlack(const QColor& color, double factor)
{
    const double a = color.alphaF() * factor;
    return QColor::fromRgbF(static_cast<float>(color.redF() * a), static_cast<float>(color.greenF() * a),
                            static_cast<float>(color.blueF() * a), 1.0f);
}

QColor meteorColor()
{
    return QColor::fromRgbF(1.0f, 0.6f, 0.0f, 1.0f);
}

} // namespace

RecordingOverlayView::RecordingOverlayView(bool translucent)
    : QWidget(nullptr, passiveWindowFlags)
    , m_translucent(translucent)
{
    makePassive(*this);
    if (m_translucent) {
        setAttribute(Qt::WA_TranslucentBackground);
    } else {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
    }
}

QRegion RecordingOverlayView::setLook(const OverlayLook& look)
{
    OverlayLook next = look;
    // A glow that would draw the same pixels keeps the painted values.
    if (OverlayGeometry::looksTheSameGlow(m_look, look) && m_look.viewAlpha == look.viewAlpha) {
        next.glowOpacity = m_look.glowOpacity;
        next.glowColor = m_look.glowColor;
    }
    const QRegion changed = OverlayGeometry::changedRegion(size(), m_look, next, !m_translucent);
    m_look = next;
    if (!m_translucent)
        updateMask();
    if (!changed.isEmpty())
        update(changed);
    return changed;
}

void RecordingOverlayView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_mask = QRegion();
    if (!m_translucent)
        updateMask();
}

void RecordingOverlayView::updateMask()
{
    // Never an empty mask: that would show the whole window.
    QRegion mask = OverlayGeometry::opaqueShape(size(), m_look);
    mask += OverlayGeometry::edgeBand(size(), 1);
    if (mask == m_mask)
        return;
    m_mask = mask;
    setMask(mask);
}

void RecordingOverlayView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // Rectangle by rectangle: the region's bounding rectangle is the screen.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& rect : event->region())
        painter.fillRect(rect, m_translucent ? Qt::transparent : Qt::black);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (m_look.viewAlpha <= 0.0)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_translucent)
        painter.setOpacity(m_look.viewAlpha);
    paintGlow(painter);
    paintMeteor(painter);
    paintHint(painter);
}

void RecordingOverlayView::paintHint(QPainter& painter) const
{
    if (m_look.hint.isEmpty())
        return;
    const QRect rect = OverlayGeometry::hintRect(size());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, m_translucent ? 170 : 255));
    painter.drawRoundedRect(rect, rect.height() / 2.0, rect.height() / 2.0);
    QFont font = painter.font();
    font.setPixelSize(16);
    painter.setFont(font);
    painter.setPen(Qt::white);
    const QRect text = rect.adjusted(18, 0, -18, 0);
    painter.drawText(text, Qt::AlignCenter, QFontMetrics(font).elidedText(m_look.hint, Qt::ElideRight, text.width()));
}

void RecordingOverlayView::paintGlow(QPainter& painter) const
{
    if (!m_look.hasGlow)
        return;
    const int depth = m_translucent ? OverlayGeometry::glowDepth(m_look.glowRadius) : OverlayGeometry::bandWidth(m_look);
    const double strength = m_look.glowOpacity * (m_translucent ? 1.0 : m_look.viewAlpha);
    QGradientStops stops;
    for (int i = 0; i <= gradientStops; ++i) {
        const double at = static_cast<double>(i) / gradientStops;
        const double glow = OverlayGeometry::glowStrength(m_look.glowRadius, at * depth) * strength;
        stops << QGradientStop(at, m_translucent ? withAlpha(m_look.glowColor, glow) : overBlack(m_look.glowColor, glow));
    }
    const int w = width();
    const int h = height();
    // Four strips, each fading inwards from its edge; where two overlap in a
    // corner, painting one over the other adds up as the blurred frame would.
    struct Strip {
        QRect rect;
        QPointF from;
        QPointF to;
    };
    const std::array<Strip, 4> strips{{
        {QRect(0, 0, w, depth), QPointF(0, 0), QPointF(0, depth)},
        {QRect(0, h - depth, w, depth), QPointF(0, h), QPointF(0, h - depth)},
        {QRect(0, 0, depth, h), QPointF(0, 0), QPointF(depth, 0)},
        {QRect(w - depth, 0, depth, h), QPointF(w, 0), QPointF(w - depth, 0)},
    }};
    if (!m_translucent)
        painter.setCompositionMode(QPainter::CompositionMode_Lighten);
    for (const Strip& strip : strips) {
        QLinearGradient gradient(strip.from, strip.to);
        gradient.setStops(stops);
        painter.fillRect(strip.rect, gradient);
    }
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void RecordingOverlayView::paintMeteor(QPainter& painter) const
{
    if (!m_look.hasMeteor)
        return;
    const QPolygonF path = OverlayGeometry::perimeterPath(size(), m_look.meteorStart, m_look.meteorEnd);
    if (path.size() < 2)
        return;
    // The streak runs along the screen edge, so each straight piece is a
    // gradient across it (core, halo, halo shadow as one profile) instead of
    // stroked paths: a plain fill per piece and frame. Taking the brighter
    // of two pieces where they meet gives the round joins and caps a
    // stroke would have.
    const double reach = OverlayGeometry::meteorReach();
    const double opacity = m_translucent ? 1.0 : m_look.viewAlpha;
    QGradientStops stops;
    for (int i = 0; i <= gradientStops * 2; ++i) {
        const double at = static_cast<double>(i) / (gradientStops * 2);
        const double alpha = OverlayGeometry::meteorStrength(at * reach) * opacity;
        stops << QGradientStop(at, m_translucent ? withAlpha(meteorColor(), alpha) : overBlack(meteorColor(), alpha));
    }
    painter.setCompositionMode(QPainter::CompositionMode_Lighten);
    const QRectF screen(QPointF(0, 0), QSizeF(size()));
    for (qsizetype i = 1; i < path.size(); ++i) {
        const QPointF a = path[i - 1];
        const QPointF b = path[i];
        QRectF piece = QRectF(a, b).normalized().adjusted(-reach, -reach, reach, reach);
        // Only the half towards the middle of the screen can show.
        QLinearGradient across;
        if (a.y() == b.y()) {
            piece.setLeft(std::min(a.x(), b.x()));
            piece.setRight(std::max(a.x(), b.x()));
            across = QLinearGradient(QPointF(0, a.y()), QPointF(0, a.y() < 1 ? reach : a.y() - reach));
        } else {
            piece.setTop(std::min(a.y(), b.y()));
            piece.setBottom(std::max(a.y(), b.y()));
            across = QLinearGradient(QPointF(a.x(), 0), QPointF(a.x() < 1 ? reach : a.x() - reach, 0));
        }
        across.setStops(stops);
        painter.fillRect(piece & screen, across);
    }
    for (const QPointF& end : {path.first(), path.last()}) {
        QRadialGradient cap(end, reach);
        cap.setStops(stops);
        painter.fillRect(QRectF(end - QPointF(reach, reach), QSizeF(2 * reach, 2 * reach)) & screen, cap);
    }
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}
