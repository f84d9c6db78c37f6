#include "OverlayGeometry.h"

#include <QPointF>
#include <QRectF>

#include <algorithm>
#include <cmath>

namespace {

// How far the meteor's strokes and halo reach from the path.
constexpr int meteorReach = static_cast<int>(OverlayGeometry::meteorHaloWidth / 2 + OverlayGeometry::meteorHaloShadow) + 2;

QPointF pointAt(QSizeF size, double distance)
{
    const double w = size.width();
    const double h = size.height();
    if (distance <= h)
        return {w, distance};
    distance -= h;
    if (distance <= w)
        return {w - distance, h};
    distance -= w;
    if (distance <= h)
        return {0.0, h - distance};
    distance -= h;
    return {std::min(distance, w), 0.0};
}

} // namespace

int OverlayGeometry::glowDepth(double radius)
{
    return static_cast<int>(std::ceil(1.25 * std::max(radius, 0.0))) + 1;
}

double OverlayGeometry::glowStrength(double radius, double depth)
{
    const double sigma = std::max(radius, 0.5) / 2.0;
    return 0.5 * std::erfc(depth / (sigma * std::sqrt(2.0)));
}

int OverlayGeometry::bandWidth(const OverlayLook& look)
{
    int width = look.hasGlow ? std::max(2, static_cast<int>(std::lround(look.glowRadius / 2.0))) : 0;
    if (look.hasMeteor)
        width = std::max(width, static_cast<int>(meteorHaloWidth / 2) + 4);
    return width;
}

QPolygonF OverlayGeometry::perimeterPath(QSize size, double from, double to)
{
    const QSizeF s(size);
    const double perimeter = 2.0 * (s.width() + s.height());
    from = std::clamp(from, 0.0, 1.0) * perimeter;
    to = std::clamp(to, 0.0, 1.0) * perimeter;
    QPolygonF path;
    if (to <= from)
        return path;
    path << pointAt(s, from);
    // The corners passed on the way.
    const double corners[] = {s.height(), s.height() + s.width(), 2 * s.height() + s.width()};
    for (double corner : corners) {
        if (corner > from && corner < to)
            path << pointAt(s, corner);
    }
    path << pointAt(s, to);
    return path;
}

QRegion OverlayGeometry::meteorRegion(QSize size, const OverlayLook& look)
{
    if (!look.hasMeteor)
        return {};
    const QPolygonF path = perimeterPath(size, look.meteorStart, look.meteorEnd);
    QRegion region;
    for (qsizetype i = 1; i < path.size(); ++i) {
        const QRectF segment = QRectF(path[i - 1], path[i]).normalized();
        region += segment.toAlignedRect().adjusted(-meteorReach, -meteorReach, meteorReach, meteorReach);
    }
    return region & QRect(QPoint(0, 0), size);
}

QRegion OverlayGeometry::edgeBand(QSize size, int width)
{
    const QRect all(QPoint(0, 0), size);
    if (width <= 0)
        return {};
    if (2 * width >= size.width() || 2 * width >= size.height())
        return all;
    return QRegion(all) - QRegion(all.adjusted(width, width, -width, -width));
}

QRegion OverlayGeometry::paintedRegion(QSize size, const OverlayLook& look, bool opaqueBand)
{
    if (look.viewAlpha <= 0.0)
        return {};
    if (opaqueBand)
        return edgeBand(size, bandWidth(look));
    QRegion region = meteorRegion(size, look);
    if (look.hasGlow)
        region += edgeBand(size, glowDepth(look.glowRadius));
    return region;
}

QRegion OverlayGeometry::changedRegion(QSize size, const OverlayLook& before, const OverlayLook& after,
                                       bool opaqueBand)
{
    if (before == after)
        return {};
    const bool glowChanged = before.hasGlow != after.hasGlow || before.glowColor != after.glowColor ||
                             before.glowRadius != after.glowRadius || before.glowOpacity != after.glowOpacity;
    if (glowChanged || before.viewAlpha != after.viewAlpha)
        return paintedRegion(size, before, opaqueBand) + paintedRegion(size, after, opaqueBand);
    // Only the meteor moved.
    return meteorRegion(size, before) + meteorRegion(size, after);
}
