#include "RecordingOverlayView.h"

#include "OverlayGeometry.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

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

} // namespace

RecordingOverlayView::RecordingOverlayView(bool translucent)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::WindowTransparentForInput | Qt::NoDropShadowWindowHint)
    , m_translucent(translucent)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QStringLiteral("Talvinko"));
    if (m_translucent) {
        setAttribute(Qt::WA_TranslucentBackground);
    } else {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
    }
}

void RecordingOverlayView::setLook(const OverlayLook& look)
{
    const QRegion changed = OverlayGeometry::changedRegion(size(), m_look, look, !m_translucent);
    m_look = look;
    if (!m_translucent)
        updateMask();
    if (!changed.isEmpty())
        update(changed);
}

void RecordingOverlayView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_maskWidth = -1;
    if (!m_translucent)
        updateMask();
}

void RecordingOverlayView::updateMask()
{
    // Never an empty mask: that would show the whole window.
    const int width = std::max(1, OverlayGeometry::bandWidth(m_look));
    if (width == m_maskWidth)
        return;
    m_maskWidth = width;
    setMask(OverlayGeometry::edgeBand(size(), width));
}

void RecordingOverlayView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (m_translucent) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(event->rect(), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else {
        painter.fillRect(event->rect(), Qt::black);
    }
    if (m_look.viewAlpha <= 0.0)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_translucent)
        painter.setOpacity(m_look.viewAlpha);
    paintGlow(painter);
    paintMeteor(painter);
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
    QPainterPath stroke;
    stroke.addPolygon(path);
    const QColor orange = QColor::fromRgbF(1.0f, 0.6f, 0.0f, 1.0f);
    const double alpha = m_translucent ? 1.0 : m_look.viewAlpha;
    const auto strokeWith = [&](double width, double opacity) {
        QPen pen(withAlpha(orange, opacity * alpha), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.strokePath(stroke, pen);
    };
    // The halo's shadow (radius 24, opacity 0.9) as stacked strokes that
    // grow wider and add up towards the middle, a soft ramp like a blur;
    // then the halo (width 16, alpha 0.5) and the core.
    constexpr int shadowLayers = 6;
    for (int i = shadowLayers; i >= 1; --i) {
        const double spread = OverlayGeometry::meteorHaloShadow * i / shadowLayers;
        strokeWith(OverlayGeometry::meteorHaloWidth + 2 * spread, 0.9 / (shadowLayers + 2));
    }
    strokeWith(OverlayGeometry::meteorHaloWidth, 0.5);
    strokeWith(OverlayGeometry::meteorCoreWidth, 1.0);
}
