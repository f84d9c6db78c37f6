#include "HelpTab.h"

#include "HelpSections.h"
#include "core/AppSettings.h"
#include "desktop/HotkeyDisplayName.h"
#include "ui/common/FontRole.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The section symbols are drawn in teal whatever colour their file has.
QPixmap tealSymbol(const QString& name, int side)
{
    QPixmap pixmap = QIcon(QStringLiteral(":/icons/%1.svg").arg(name)).pixmap(side, side);
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), QColor(0x30, 0xb0, 0xc7));
    return pixmap;
}

} // namespace

QString HelpTab::hotkeyName(const AppSettings& settings)
{
    return hotkeyDisplayName(settings.hotkeyCode(), settings.hotkeyModifiers(), KeyNameTable::settings);
}

HelpTab::HelpTab(const AppSettings& settings, QWidget* parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("helpTab"));
    setMinimumSize(400, 400);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setSpacing(20);
    layout->setContentsMargins(16, 16, 16, 16);

    auto* title = new QLabel(QStringLiteral("So funktioniert Talvinko"));
    QFont titleFont = fontFor(FontRole::title2);
    titleFont.setBold(true);
    title->setFont(titleFont);
    layout->addWidget(title);

    const QColor secondary = palette().color(QPalette::PlaceholderText);
    const QFont itemFont = fontFor(FontRole::subheadline);
    const int symbolSide = QFontMetrics(fontFor(FontRole::title3)).height();
    for (const HelpSection& section : helpSections(hotkeyName(settings))) {
        auto* block = new QVBoxLayout;
        block->setSpacing(8);
        auto* header = new QHBoxLayout;
        auto* symbol = new QLabel;
        symbol->setFixedWidth(24);
        symbol->setAlignment(Qt::AlignCenter);
        symbol->setPixmap(tealSymbol(section.symbol, symbolSide));
        auto* sectionTitle = new QLabel(section.title);
        sectionTitle->setFont(fontFor(FontRole::headline));
        header->addWidget(symbol);
        header->addWidget(sectionTitle, 1);
        block->addLayout(header);

        auto* items = new QGridLayout;
        items->setContentsMargins(32, 0, 0, 0);
        items->setHorizontalSpacing(6);
        items->setVerticalSpacing(6);
        items->setColumnStretch(1, 1);
        for (int i = 0; i < section.items.size(); ++i) {
            auto* number = new QLabel(QStringLiteral("%1.").arg(i + 1));
            QFont digits = itemFont;
            digits.setStyleHint(QFont::Monospace);
            digits.setFamily(QStringLiteral("monospace"));
            number->setFont(digits);
            number->setFixedWidth(20);
            number->setAlignment(Qt::AlignRight | Qt::AlignTop);
            QPalette numberPalette = number->palette();
            numberPalette.setColor(QPalette::WindowText, secondary);
            number->setPalette(numberPalette);
            auto* text = new QLabel(section.items.at(i));
            text->setObjectName(QStringLiteral("helpItem"));
            text->setFont(itemFont);
            text->setWordWrap(true);
            text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            items->addWidget(number, i, 0, Qt::AlignTop);
            items->addWidget(text, i, 1, Qt::AlignTop);
        }
        block->addLayout(items);
        layout->addLayout(block);
    }
    layout->addStretch();
    setWidget(content);
}
