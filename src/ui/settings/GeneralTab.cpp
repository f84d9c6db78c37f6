#include "GeneralTab.h"

#include "FormText.h"
#include "GeneralTabModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

GeneralTab::GeneralTab(GeneralTabModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    auto* layout = new QVBoxLayout(this);
    auto* autostart = new QGroupBox(QStringLiteral("Autostart"), this);
    auto* section = new QVBoxLayout(autostart);
    m_loginItem = new QCheckBox(QStringLiteral("Talvinko beim Anmelden starten"), autostart);
    m_error = FormText::errorLine(autostart);
    section->addWidget(m_loginItem);
    section->addWidget(m_error);
    section->addWidget(FormText::caption(
        QStringLiteral("Talvinko startet automatisch beim Anmelden und wartet still in der Systemleiste."), autostart));
    layout->addWidget(autostart);

    auto* history = new QGroupBox(QStringLiteral("Verlauf"), this);
    auto* historySection = new QVBoxLayout(history);
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    m_retention = new QComboBox(history);
    m_retention->setObjectName(QStringLiteral("historyRetention"));
    m_retention->addItems(GeneralTabModel::retentionChoices());
    form->addRow(QStringLiteral("Diktate aufbewahren:"), m_retention);
    historySection->addLayout(form);
    m_retentionCaption = FormText::caption(QString(), history);
    historySection->addWidget(m_retentionCaption);
    layout->addWidget(history);
    layout->addStretch(1);
    connect(m_retention, &QComboBox::activated, &m_model, &GeneralTabModel::setRetentionIndex);

    // clicked, not toggled: only the user's change registers or unregisters.
    connect(m_loginItem, &QCheckBox::clicked, &m_model, &GeneralTabModel::setLoginItemEnabled);
    connect(&m_model, &GeneralTabModel::changed, this, &GeneralTab::sync);
    sync();
}

void GeneralTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_model.refresh();
}

void GeneralTab::sync()
{
    m_loginItem->setChecked(m_model.loginItemEnabled());
    FormText::setError(m_error, m_model.loginItemError().value_or(QString()));
    m_retention->setCurrentIndex(m_model.retentionIndex());
    m_retentionCaption->setText(m_model.retentionCaption());
}
