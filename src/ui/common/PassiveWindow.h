#pragma once

#include <QWidget>

// Windows that show a state but never take the focus, never activate and let
// every mouse event through: the dictated text must keep going to the window
// the user works in. The window manager is bypassed, so it neither focuses
// nor decorates them.
inline constexpr Qt::WindowFlags passiveWindowFlags = Qt::Window | Qt::FramelessWindowHint
    | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus
    | Qt::WindowTransparentForInput | Qt::NoDropShadowWindowHint;

inline void makePassive(QWidget& window)
{
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    window.setAttribute(Qt::WA_TransparentForMouseEvents);
    window.setAttribute(Qt::WA_X11DoNotAcceptFocus);
    window.setFocusPolicy(Qt::NoFocus);
    window.setWindowTitle(QStringLiteral("Talvinko"));
}
