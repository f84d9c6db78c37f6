#pragma once

#include <QColor>
#include <QString>

// What the overlay shows at one moment; the view draws exactly this.
struct OverlayLook {
    // The fades act on the whole view.
    double viewAlpha = 0.0;
    // The glow along the four edges, falling inwards from the screen edge.
    bool hasGlow = false;
    QColor glowColor;
    double glowRadius = 18.0;
    double glowOpacity = 1.0;
    // The meteor: the stretch of the perimeter it covers, as fractions of
    // the perimeter measured clockwise from the top-right corner.
    bool hasMeteor = false;
    double meteorStart = 0.0;
    double meteorEnd = 0.0;
    // One line at the top of the screen while recording (where a second
    // press ends the recording); empty for none.
    QString hint;

    bool operator==(const OverlayLook&) const = default;
};
