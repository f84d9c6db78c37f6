#pragma once

#include <QPoint>
#include <QRect>

// Where the badge stands, in Qt's logical screen coordinates (origin at the
// top left, y downwards), and the one conversion of a caret rectangle from
// the screen's device pixels into them.
class BadgePlacement {
public:
    static constexpr int badgeSize = 28;
    // Gap between the caret (or selection) and the badge's left edge.
    static constexpr int caretGap = 4;
    // Without a caret: the badge's left edge this far right of the pointer,
    // its top edge this far below it.
    static constexpr QPoint pointerOffset{18, 8};

    // The badge's top-left corner right of `caret`, bottoms aligned.
    static QPoint originForCaret(QRect caret);
    // The badge's top-left corner below and right of the pointer.
    static QPoint originForPointer(QPoint pointer);

    // A rectangle in device pixels on a screen whose top-left corner is at
    // `screenOrigin` (the same in both systems) with `devicePixelRatio`.
    static QRect toLogical(QRect devicePixels, QPoint screenOrigin, double devicePixelRatio);
    // The same for a rectangle on any of the screens Qt knows (the primary
    // one when it lies on none).
    static QRect toLogicalOnScreens(QRect devicePixels);
};
