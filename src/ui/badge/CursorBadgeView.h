#pragma once

#include "CursorBadgeModel.h"

#include <QIcon>
#include <QWidget>

// The badge's drawing: a 28 x 28 circle, black at 0.6, with the ear in teal
// or the brain in orange, at the opacity the model says. A top-level window
// that never takes the focus or a mouse event.
class CursorBadgeView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CursorBadgeView)

public:
    explicit CursorBadgeView(bool translucent);

    // Returns whether that changes a pixel.
    bool setAppearance(CursorBadgeModel::Symbol symbol, double opacity);

    static QColor tealColor() { return QColor::fromRgbF(0.0f, 1.0f, 0.9f, 0.9f); }
    static QColor orangeColor() { return QColor::fromRgbF(1.0f, 0.6f, 0.0f, 1.0f); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_translucent;
    CursorBadgeModel::Symbol m_symbol = CursorBadgeModel::Symbol::ear;
    double m_opacity = 1.0;
    QPixmap m_ear;
    QPixmap m_brain;
};
