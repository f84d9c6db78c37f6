#include "FormText.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QStyle>

namespace FormText {

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QLabel* headline(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QWidget* errorLine(QWidget* parent)
{
    auto* line = new QWidget(parent);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* symbol = new QLabel(line);
    const int size = line->style()->pixelMetric(QStyle::PM_SmallIconSize);
    symbol->setPixmap(line->style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(size, size));
    symbol->setAlignment(Qt::AlignTop);
    auto* text = caption(QString(), line);
    text->setObjectName(QStringLiteral("errorText"));
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, QColor(0xff, 0x3b, 0x30));
    text->setPalette(palette);
    text->setForegroundRole(QPalette::WindowText);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(symbol);
    layout->addWidget(text, 1);
    line->hide();
    return line;
}

void setError(QWidget* errorLine, const QString& text)
{
    errorLine->findChild<QLabel*>(QStringLiteral("errorText"))->setText(text);
    errorLine->setVisible(!text.isEmpty());
}

} // namespace FormText
