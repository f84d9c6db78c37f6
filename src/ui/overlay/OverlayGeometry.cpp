#include "OverlayGeometry.h"

#include <QPointF>
#include <QRectF>

#include <algorithm>
#include <cmath>

namespace {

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

int OverlayGeometry::meteorReach()
{
    // The halo's edge plus 2.5 deviations of its shadow's blur.
    return static_cast<int>(std::ceil(meteorHaloWidth / 2 + 1.25 * meteorHaloShadow));
}

double OverlayGeometry::meteorStrength(double distance)
{
    const double core = distance <= meteorCoreWidth / 2 ? 1.0 : 0.0;
    const double halo = distance <= meteorHaloWidth / 2 ? 0.5 : 0.0;
    const double sigma = meteorHaloShadow / 2;
    const double shadow = 0.9 * 0.5 * std::erfc((distance - meteorHaloWidth / 2) / (sigma * std::sqrt(2.0)));
    return 1.0 - (1.0 - core) * (1.0 - halo) * (1.0 - shadow);
}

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
        const int reach = meteorReach() + 1;
        region += segment.toAlignedRect().adjusted(-reach, -reach, reach, reach);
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

QRect OverlayGeometry::hintRect(QSize size)
{
    const int width = std::min(size.width() - 40, 620);
    return QRect((size.width() - width) / 2, 28, std::max(0, width), 40);
}

QRegion OverlayGeometry::opaqueShape(QSize size, const OverlayLook& look)
{
    QRegion shape = edgeBand(size, bandWidth(look));
    if (!look.hint.isEmpty())
        shape += hintRect(size);
    return shape;
}

QRegion OverlayGeometry::paintedRegion(QSize size, const OverlayLook& look, bool opaqueBand)
{
    if (look.viewAlpha <= 0.0)
        return {};
    if (opaqueBand)
        return opaqueShape(size, look);
    QRegion region = meteorRegion(size, look);
    if (look.hasGlow)
        region += edgeBand(size, glowDepth(look.glowRadius));
    if (!look.hint.isEmpty())
        region += hintRect(size);
    return region;
}

bool OverlayGeometry::looksTheSameGlow(const OverlayLook& a, const OverlayLook& b)
{
    if (a.hasGlow != b.hasGlow || a.glowRadius != b.glowRadius || a.glowColor.rgb() != b.glowColor.rgb())
        return false;
    // The brightest the glow gets, at the very edge, in 8-bit steps: the
    // faint processing pulse changes it only every few frames.
    const auto edge = [](const OverlayLook& look) {
        return std::lround(255.0 * 0.5 * look.glowColor.alphaF() * look.glowOpacity * look.viewAlpha);
    };
    return edge(a) == edge(b);
}

QRegion OverlayGeometry::changedRegion(QSize size, const OverlayLook& before, const OverlayLook& after,
                                       bool opaqueBand)
{
    if (before == after)
        return {};
    const bool glowChanged = before.hasGlow != after.hasGlow || before.glowColor != after.glowColor ||
                             before.glowRadius != after.glowRadius || before.glowOpacity != after.glowOpacity;
    if (glowChanged || before.viewAlpha != after.viewAlpha || before.hasMeteor != after.hasMeteor
        || before.hint != after.hint)
        return paintedRegion(size, before, opaqueBand) + paintedRegion(size, after, opaqueBand);
    if (after.meteorStart < before.meteorStart || after.meteorEnd < before.meteorEnd)
        return meteorRegion(size, before) + meteorRegion(size, after); // a new lap
    // The meteor moved on: between its old and new tail and between its old
    // and new head something changed; along the rest it looks the same.
    OverlayLook tail = after;
    tail.meteorStart = before.meteorStart;
    tail.meteorEnd = after.meteorStart;
    OverlayLook head = after;
    head.meteorStart = before.meteorEnd;
    head.meteorEnd = after.meteorEnd;
    // An end that did not move leaves nothing to redraw there.
    const QRegion region = meteorRegion(size, tail) + meteorRegion(size, head);
    return region & QRect(QPoint(0, 0), size);
}
