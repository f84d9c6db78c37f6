#include "KeyBindingPanel.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

KeyBindingPanel::KeyBindingPanel(QWidget* parent)
    : QWidget(parent)
    , m_explanation(new QLabel(this))
    , m_lines(new QPlainTextEdit(this))
    , m_copy(new QPushButton(QStringLiteral("Zeilen kopieren"), this))
    , m_copied(new QLabel(QStringLiteral("Kopiert."), this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_explanation->setWordWrap(true);
    layout->addWidget(m_explanation);
    m_lines->setReadOnly(true);
    m_lines->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_lines->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_lines->setAccessibleName(QStringLiteral("Zeilen für die Tastenbelegung"));
    layout->addWidget(m_lines);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(m_copied);
    row->addWidget(m_copy);
    layout->addLayout(row);
    m_copied->hide();
    // The click is input to our window, which Wayland's clipboard asks for.
    connect(m_copy, &QPushButton::clicked, this, [this] {
        QGuiApplication::clipboard()->setText(m_lines->toPlainText());
        m_copied->show();
    });
}

void KeyBindingPanel::show(const KeyBindingGuide::Guide& guide)
{
    m_explanation->setText(guide.explanation);
    const bool hasLines = !guide.lines.isEmpty();
    if (m_lines->toPlainText() != guide.lines) {
        m_lines->setPlainText(guide.lines);
        m_copied->hide();
    }
    const int lineCount = int(guide.lines.count(QLatin1Char('\n'))) + 1;
    m_lines->setFixedHeight(m_lines->fontMetrics().lineSpacing() * lineCount + 12);
    m_lines->setVisible(hasLines);
    m_copy->setVisible(hasLines);
    setVisible(hasLines || !guide.explanation.isEmpty());
}
