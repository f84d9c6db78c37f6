#include "ToggleShortcutPanel.h"

#include "ToggleShortcutOffer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ToggleShortcutPanel::ToggleShortcutPanel(ToggleShortcutOffer& offer, QWidget* parent)
    : QWidget(parent)
    , m_offer(offer)
    , m_explanation(new QLabel(this))
    , m_status(new QLabel(this))
    , m_action(new QPushButton(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_explanation->setWordWrap(true);
    layout->addWidget(m_explanation);
    auto* row = new QHBoxLayout;
    m_status->setWordWrap(true);
    row->addWidget(m_status, 1);
    row->addWidget(m_action);
    layout->addLayout(row);
    connect(m_action, &QPushButton::clicked, &m_offer, &ToggleShortcutOffer::act);
    connect(&m_offer, &ToggleShortcutOffer::changed, this, &ToggleShortcutPanel::sync);
    sync();
}

void ToggleShortcutPanel::sync()
{
    m_explanation->setText(m_offer.explanation());
    m_status->setText(m_offer.status());
    // Orange for a problem, the theme's own colour otherwise.
    m_status->setStyleSheet(m_offer.isProblem() ? QStringLiteral("QLabel { color: #e67e00; }") : QString());
    m_action->setText(m_offer.actionText());
    m_action->setEnabled(m_offer.isActionEnabled());
    setVisible(m_offer.isShown());
}
