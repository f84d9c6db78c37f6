// The screen-edge overlay and the badge in each of their looks, drawn over a
// sample desktop so the translucency shows: the overlay with a compositing
// manager (translucent) and without one (opaque edge band), the badge with
// the ear and with the brain.
#include "ManualTimerSource.h"
#include "ScreenRenderer.h"
#include "ui/badge/CursorBadgeModel.h"
#include "ui/badge/CursorBadgeView.h"
#include "ui/overlay/RecordingOverlayModel.h"
#include "ui/overlay/RecordingOverlayView.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

using namespace std::chrono_literals;

namespace {

constexpr QRect overlayScreen{0, 0, 960, 540};

// A light window on a darker desktop, with some text lines.
QImage sampleDesktop(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(0x3a, 0x4a, 0x5c));
    sky.setColorAt(1, QColor(0x20, 0x28, 0x33));
    painter.fillRect(image.rect(), sky);
    const QRect window = image.rect().adjusted(size.width() / 8, size.height() / 8, -size.width() / 8,
                                               -size.height() / 8);
    painter.fillRect(window, QColor(0xf4, 0xf4, 0xf2));
    painter.fillRect(window.adjusted(0, 0, 0, -window.height() + 24), QColor(0xd8, 0xd8, 0xd8));
    painter.setPen(QColor(0x99, 0x99, 0x99));
    for (int y = window.top() + 50; y < window.bottom() - 20; y += 22)
        painter.drawLine(window.left() + 30, y, window.right() - 60 - (y % 90), y);
    return image;
}

QImage overDesktop(QWidget& view, QSize size)
{
    // The window on its own, then laid over the desktop as a compositing
    // manager would; without one only the window's shape shows.
    QImage window(size, QImage::Format_ARGB32_Premultiplied);
    window.fill(Qt::transparent);
    view.render(&window, QPoint(), view.mask(), QWidget::DrawChildren);
    QImage image = sampleDesktop(size);
    QPainter painter(&image);
    painter.drawImage(0, 0, window);
    return image;
}

void renderOverlay(ScreenRenderer& renderer, bool translucent, const QString& suffix)
{
    struct Look {
        const char* name;
        float level;
        // Where the desktop reports no release (GNOME before 48).
        const char* hint;
    };
    for (const Look& look : {Look{"quiet", 0.0f, ""}, Look{"speaking", 0.4f, ""}, Look{"loud", 1.0f, ""},
                             Look{"second-press", 0.4f, "Drücke die Taste noch einmal, um die Aufnahme zu beenden."}}) {
        ManualTimerSource timers;
        RecordingOverlayModel model(timers, overlayScreen);
        model.setHint(QString::fromUtf8(look.hint));
        model.show(overlayScreen);
        timers.advance(RecordingOverlayModel::fadeIn);
        for (int i = 0; i < 20; ++i)
            model.updateLevel(look.level);
        RecordingOverlayView view(translucent);
        view.resize(overlayScreen.size());
        view.setLook(model.look());
        renderer.save(overDesktop(view, overlayScreen.size()),
                      QStringLiteral("overlay-recording-%1%2").arg(QLatin1String(look.name), suffix));
    }
    ManualTimerSource timers;
    RecordingOverlayModel model(timers, overlayScreen);
    model.show(overlayScreen);
    timers.advance(RecordingOverlayModel::fadeIn);
    model.showProcessing(overlayScreen);
    // Mid-lap, along the bottom edge, the pulse at its brightest.
    timers.advance(800ms);
    RecordingOverlayView view(translucent);
    view.resize(overlayScreen.size());
    view.setLook(model.look());
    renderer.save(overDesktop(view, overlayScreen.size()), QStringLiteral("overlay-processing%1").arg(suffix));
}

void renderBadge(ScreenRenderer& renderer, CursorBadgeModel::Symbol symbol, const QString& name)
{
    CursorBadgeView view(true);
    view.setAppearance(symbol, 1.0);
    // Beside a caret in a light text field, four times enlarged.
    constexpr int scale = 4;
    QImage image(QSize(120, 44) * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xf4, 0xf4, 0xf2));
    QPainter painter(&image);
    painter.scale(scale, scale);
    painter.setPen(QColor(0x33, 0x33, 0x33));
    painter.drawText(QRect(8, 8, 70, 28), Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("Hallo"));
    painter.drawLine(79, 12, 79, 34);
    QImage badge(view.size() * scale, QImage::Format_ARGB32_Premultiplied);
    badge.setDevicePixelRatio(scale);
    badge.fill(Qt::transparent);
    view.render(&badge, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.drawImage(QPoint(83, 34 - 28 + 1), badge);
    painter.end();
    renderer.save(image, name);
}

} // namespace

TALVINKO_SCREENS(Overlay)
{
    renderOverlay(renderer, true, QString());
    renderOverlay(renderer, false, QStringLiteral("-no-compositor"));
    renderBadge(renderer, CursorBadgeModel::Symbol::ear, QStringLiteral("badge-recording"));
    renderBadge(renderer, CursorBadgeModel::Symbol::brain, QStringLiteral("badge-processing"));
}
