#include "BadgePlacement.h"

#include <QGuiApplication>
#include <QRectF>
#include <QScreen>

QPoint BadgePlacement::originForCaret(QRect caret)
{
    return {caret.x() + caret.width() + caretGap, caret.y() + caret.height() - badgeSize};
}

QPoint BadgePlacement::originForPointer(QPoint pointer)
{
    return pointer + pointerOffset;
}

QRect BadgePlacement::toLogical(QRect devicePixels, QPoint screenOrigin, double devicePixelRatio)
{
    if (devicePixelRatio <= 0.0)
        devicePixelRatio = 1.0;
    const QPointF origin(screenOrigin);
    const QPointF topLeft = origin + (QPointF(devicePixels.topLeft()) - origin) / devicePixelRatio;
    const QSizeF size = QSizeF(devicePixels.size()) / devicePixelRatio;
    // Round the edges, not the size, so the right and bottom edges (which
    // the placement uses) land where the caret's do.
    const QRectF logical(topLeft, size);
    return QRect(QPoint(qRound(logical.left()), qRound(logical.top())),
                 QPoint(qRound(logical.right()), qRound(logical.bottom())) - QPoint(1, 1));
}

QRect BadgePlacement::toLogicalOnScreens(QRect devicePixels)
{
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect geometry = screen->geometry();
        const double ratio = screen->devicePixelRatio();
        const QRect native(geometry.topLeft(), geometry.size() * ratio);
        if (native.contains(devicePixels.topLeft()))
            return toLogical(devicePixels, geometry.topLeft(), ratio);
    }
    const QScreen* primary = QGuiApplication::primaryScreen();
    return toLogical(devicePixels, primary ? primary->geometry().topLeft() : QPoint(),
                     primary ? primary->devicePixelRatio() : 1.0);
}
