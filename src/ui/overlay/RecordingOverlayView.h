#pragma once

#include "OverlayLook.h"

#include <QWidget>

// The overlay's drawing: the glow along the edges and the meteor, exactly
// as the model's look says, repainting only the pixels a change touches.
// Translucent over a compositing manager; without one it is an opaque band
// along the edges (a window shape), so the middle of the screen stays
// untouched.
class RecordingOverlayView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordingOverlayView)

public:
    // A top-level window that never takes the focus or a mouse event.
    explicit RecordingOverlayView(bool translucent);

    bool isTranslucent() const { return m_translucent; }
    // Returns the pixels the change touches (already asked to be repainted
    // when the view is shown).
    QRegion setLook(const OverlayLook& look);
    const OverlayLook& look() const { return m_look; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void paintGlow(class QPainter& painter) const;
    void paintMeteor(class QPainter& painter) const;
    void paintHint(class QPainter& painter) const;
    void updateMask();

    bool m_translucent;
    OverlayLook m_look;
    // The shape last set, so that an unchanged one is not set again.
    QRegion m_mask;
};
