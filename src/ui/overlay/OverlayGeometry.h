#pragma once

#include "OverlayLook.h"

#include <QPolygonF>
#include <QRegion>
#include <QSize>

// Where the overlay's pieces lie on a screen of a given size (top-left
// origin): the glow's depth, the meteor's stretch of the perimeter, the
// region a change of look repaints and the edge band shown without a
// compositing manager.
class OverlayGeometry {
public:
    // Widths of the meteor's strokes and its halo's shadow.
    static constexpr double meteorCoreWidth = 6.0;
    static constexpr double meteorHaloWidth = 16.0;
    static constexpr double meteorHaloShadow = 24.0;

    // How far the meteor's light reaches from its path.
    static int meteorReach();
    // Strength of the meteor's light at `distance` from its path, 0...1:
    // the core (opaque), the halo (0.5) and the halo's shadow (0.9, a
    // Gaussian blur of half its radius) laid over one another.
    static double meteorStrength(double distance);

    // How far into the screen a glow of this shadow radius is visible (the
    // blur is Gaussian with a standard deviation of half the radius; beyond
    // 2.5 deviations less than 1 % of it is left).
    static int glowDepth(double radius);
    // Strength of the glow at `depth` pixels from the edge, 0...0.5 (half
    // of the blurred frame lies outside the screen).
    static double glowStrength(double radius, double depth);
    // Width of the opaque edge band drawn when nothing can be translucent.
    static int bandWidth(const OverlayLook& look);

    // The perimeter path from `from` to `to` (fractions, clockwise from the
    // top-right corner: down the right edge, along the bottom, up the left
    // edge, along the top).
    static QPolygonF perimeterPath(QSize size, double from, double to);
    // The pixels the meteor of `look` may touch.
    static QRegion meteorRegion(QSize size, const OverlayLook& look);
    // The band of `width` pixels along the four edges.
    static QRegion edgeBand(QSize size, int width);
    // Where the hint's line stands: centred below the top edge.
    static QRect hintRect(QSize size);
    // What the window shows without a compositing manager: the edge band,
    // and the hint's line while there is one.
    static QRegion opaqueShape(QSize size, const OverlayLook& look);
    // Whether two glows draw the same pixels (the strength at the edge in
    // 8-bit steps).
    static bool looksTheSameGlow(const OverlayLook& a, const OverlayLook& b);
    // What must be repainted when the look changes from `before` to `after`.
    static QRegion changedRegion(QSize size, const OverlayLook& before, const OverlayLook& after, bool opaqueBand);
    // Everything `look` draws on.
    static QRegion paintedRegion(QSize size, const OverlayLook& look, bool opaqueBand);
};
