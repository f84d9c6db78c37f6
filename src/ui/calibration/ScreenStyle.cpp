#include "ScreenStyle.h"

#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

namespace ScreenStyle {

QFont font(Font style)
{
    QFont font = QApplication::font();
    const qreal base = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
    auto scaled = [&](qreal factor, bool bold) {
        font.setPointSizeF(base * factor);
        font.setBold(bold);
        return font;
    };
    switch (style) {
    case Font::largeTitle:
        return scaled(2.1, true);
    case Font::title2:
        return scaled(1.6, true);
    case Font::title3:
        return scaled(1.3, false);
    case Font::headline:
        return scaled(1.0, true);
    case Font::body:
        return scaled(1.0, false);
    case Font::subheadline:
        return scaled(0.95, false);
    case Font::caption:
        return scaled(0.85, false);
    case Font::caption2:
        return scaled(0.75, false);
    }
    Q_UNREACHABLE();
}

void apply(QLabel& label, Font style)
{
    label.setFont(font(style));
}

QColor green()
{
    return QColor(0x34, 0xa8, 0x53);
}
QColor red()
{
    return QColor(0xe0, 0x3a, 0x30);
}
QColor orange()
{
    return QColor(0xe6, 0x7e, 0x00);
}
QColor accent(const QWidget& widget)
{
    return widget.palette().color(QPalette::Highlight);
}
QColor secondary(const QWidget& widget)
{
    return widget.palette().color(QPalette::PlaceholderText);
}

void setTextColor(QWidget& widget, const QColor& color)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::ButtonText, color);
    widget.setPalette(palette);
}

void makeSecondary(QLabel& label)
{
    setTextColor(label, secondary(label));
}

void setWrappedWidth(QLabel& label, int width)
{
    label.setWordWrap(true);
    label.setFixedWidth(width);
    label.setMinimumHeight(label.heightForWidth(width));
}

void makePrimary(QPushButton& button)
{
    button.setDefault(true);
    button.setMinimumHeight(32);
    QFont buttonFont = font(Font::headline);
    button.setFont(buttonFont);
    const QColor accentColor = accent(button);
    button.setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 6px;"
                                        " padding: 6px 18px; }"
                                        "QPushButton:pressed { background: %2; }")
                             .arg(accentColor.name(), accentColor.darker(120).name()));
}

QString symbolGlyph(const QString& symbolName)
{
    static const QHash<QString, QString> glyphs {
        {QStringLiteral("mic.badge.plus"), QStringLiteral("◉")},
        {QStringLiteral("mic.circle.fill"), QStringLiteral("●")},
        {QStringLiteral("stop.circle.fill"), QStringLiteral("■")},
        {QStringLiteral("lock.shield"), QStringLiteral("⚐")},
        {QStringLiteral("globe"), QStringLiteral("☉")},
        {QStringLiteral("keyboard"), QStringLiteral("⌨")},
        {QStringLiteral("brain"), QStringLiteral("✱")},
        {QStringLiteral("checkmark.circle.fill"), QStringLiteral("✔")},
        {QStringLiteral("checkmark.circle"), QStringLiteral("✓")},
        {QStringLiteral("checkmark.seal.fill"), QStringLiteral("✔")},
        {QStringLiteral("xmark.circle"), QStringLiteral("✖")},
        {QStringLiteral("flag.fill"), QStringLiteral("⚑")},
        {QStringLiteral("text.bubble"), QStringLiteral("✎")},
        {QStringLiteral("exclamationmark.triangle"), QStringLiteral("⚠")},
        {QStringLiteral("arrow.down.circle"), QStringLiteral("⬇")},
        {QStringLiteral("largecircle.fill.circle"), QStringLiteral("◉")},
        {QStringLiteral("circle"), QStringLiteral("○")},
        {QStringLiteral("doc.text.magnifyingglass"), QStringLiteral("⌕")},
    };
    return glyphs.value(symbolName, QStringLiteral("•"));
}

QLabel* symbolLabel(const QString& symbolName, int pixelSize, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(symbolGlyph(symbolName), parent);
    QFont glyphFont = label->font();
    glyphFont.setPixelSize(pixelSize);
    label->setFont(glyphFont);
    label->setAlignment(Qt::AlignCenter);
    setTextColor(*label, color);
    label->setAccessibleName(symbolName);
    return label;
}

} // namespace ScreenStyle
