#pragma once

#include "ui/common/FontRole.h"

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

// The text styles, fixed colours and symbols the set-up screens use: the
// windows' one font table (FontRole), the palette for accent and secondary
// colours (so dark themes work), fixed green/red/orange.
namespace ScreenStyle {

using Font = FontRole;

// As fontFor(), with the set-up screens' titles (title2) in bold.
QFont font(Font style);
void apply(QLabel& label, Font style);

QColor green();
QColor red();
QColor orange();
QColor accent(const QWidget& widget);
QColor secondary(const QWidget& widget);

// A label in the secondary colour.
void makeSecondary(QLabel& label);
void setTextColor(QWidget& widget, const QColor& color);

// A wrapped text of a fixed width that always gets the lines it needs.
void setWrappedWidth(QLabel& label, int width);

// A bordered-prominent, large primary button.
void makePrimary(QPushButton& button);

// The glyph that stands for a symbol name of the screens, drawn in the
// application font (the theme icons are not there everywhere, e.g. offscreen).
QString symbolGlyph(const QString& symbolName);
// A label showing the symbol at `pixelSize` in `color`.
QLabel* symbolLabel(const QString& symbolName, int pixelSize, const QColor& color, QWidget* parent = nullptr);

} // namespace ScreenStyle
