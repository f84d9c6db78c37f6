#pragma once

#include <QRect>

#include <functional>
#include <memory>

class QImage;
class QRegion;

// A surface of the desktop's own kind above every window, for the glowing
// edge and the badge where Qt's windows cannot be made to pass every click
// and never take the focus (Wayland with Qt 6.4). Its owner paints into it
// when asked; it is drawn again only where the owner says something changed.
class PassiveSurface {
public:
    enum class Kind {
        // Over the whole screen, sized by the desktop.
        screen,
        // A small one wherever setGeometry puts it.
        placed,
    };
    // Paints `region` of `image` (the surface's pixels, logical ones; all of
    // them may be old, only `region` has to be right afterwards).
    using Painter = std::function<void(QImage& image, const QRegion& region)>;

    virtual ~PassiveSurface() = default;

    virtual void setPainter(Painter painter) = 0;
    // A placed surface's rectangle, relative to the top-left corner of the
    // screen it shows on.
    virtual void setGeometry(QRect rect) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    // Asks for `region` to be painted again with the next frame.
    virtual void update(const QRegion& region) = 0;
};

using PassiveSurfaceFactory = std::function<std::unique_ptr<PassiveSurface>(PassiveSurface::Kind)>;
