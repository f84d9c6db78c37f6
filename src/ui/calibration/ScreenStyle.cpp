#include "ScreenStyle.h"

#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

namespace ScreenStyle {

QFont font(Font style)
{
    QFont font = fontFor(style);
    if (style == Font::title2)
        font.setBold(true);
    return font;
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
