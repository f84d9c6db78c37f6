#include "TextInjectionTab.h"

#include "FormText.h"
#include "TextInjectionTabModel.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

TextInjectionTab::TextInjectionTab(TextInjectionTabModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("Texteingabe-Methode"), this);
    auto* section = new QVBoxLayout(box);
    m_protect = new QCheckBox(QStringLiteral("Zwischenablage schützen"), box);
    m_caption = FormText::caption(QString(), box);
    section->addWidget(m_protect);
    section->addWidget(m_caption);
    layout->addWidget(box);
    layout->addStretch(1);

    connect(m_protect, &QCheckBox::clicked, &m_model, &TextInjectionTabModel::setProtectClipboard);
    connect(&m_model, &TextInjectionTabModel::changed, this, &TextInjectionTab::sync);
    sync();
}

void TextInjectionTab::sync()
{
    m_protect->setChecked(m_model.protectClipboard());
    m_caption->setText(m_model.caption());
}
