#include "HotkeyTab.h"

#include "FormText.h"
#include "HotkeyTabModel.h"
#include "ui/keybinding/KeyBindingPanel.h"
#include "ui/keybinding/ToggleShortcutPanel.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

HotkeyTab::HotkeyTab(HotkeyTabModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    auto* layout = new QVBoxLayout(this);

    auto* keyBox = new QGroupBox(this);
    auto* keySection = new QVBoxLayout(keyBox);
    auto* keyRow = new QHBoxLayout;
    keyRow->addWidget(FormText::headline(QStringLiteral("Aktueller Hotkey:"), keyBox));
    m_keyName = new QLabel(keyBox);
    m_keyName->setObjectName(QStringLiteral("hotkeyName"));
    QFont keyFont = m_keyName->font();
    keyFont.setPointSizeF(keyFont.pointSizeF() * 1.35);
    m_keyName->setFont(keyFont);
    keyRow->addWidget(m_keyName);
    keyRow->addStretch(1);
    m_record = new QPushButton(keyBox);
    keyRow->addWidget(m_record);
    keySection->addLayout(keyRow);
    m_fnNotReported = FormText::caption(QString(), keyBox);
    keySection->addWidget(m_fnNotReported);
    m_keyBinding = new KeyBindingPanel(keyBox);
    keySection->addWidget(m_keyBinding);
    if (ToggleShortcutOffer* offer = m_model.toggleShortcutOffer())
        keySection->addWidget(new ToggleShortcutPanel(*offer, keyBox));
    layout->addWidget(keyBox);

    auto* targetBox = new QGroupBox(QStringLiteral("Ziel-App"), this);
    auto* targetSection = new QVBoxLayout(targetBox);
    m_restoreTarget = new QCheckBox(QStringLiteral("Text in Ursprungs-App einfügen"), targetBox);
    targetSection->addWidget(m_restoreTarget);
    targetSection->addWidget(FormText::caption(
        QStringLiteral("Talvinko merkt sich die App, die beim Start des Diktats aktiv war, und wechselt kurz vor dem "
                       "Einfügen zurück. So landet der Text auch dann in der richtigen App, wenn du während der "
                       "Transkription wegwechselst."),
        targetBox));
    layout->addWidget(targetBox);

    auto* returnBox = new QGroupBox(QStringLiteral("Return automatisch senden"), this);
    auto* returnSection = new QVBoxLayout(returnBox);
    m_autoReturn = new QCheckBox(QStringLiteral("Return nach Diktat senden"), returnBox);
    returnSection->addWidget(m_autoReturn);
    m_delayRow = new QWidget(returnBox);
    auto* delayLayout = new QHBoxLayout(m_delayRow);
    delayLayout->setContentsMargins(0, 0, 0, 0);
    delayLayout->addWidget(new QLabel(QStringLiteral("Verzögerung:"), m_delayRow));
    m_delay = new QSlider(Qt::Horizontal, m_delayRow);
    m_delay->setRange(0, HotkeyTabModel::delayMaximum / HotkeyTabModel::delayStep);
    m_delay->setPageStep(1);
    delayLayout->addWidget(m_delay, 1);
    m_delayLabel = FormText::caption(QString(), m_delayRow);
    m_delayLabel->setWordWrap(false);
    m_delayLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_delayLabel->setMinimumWidth(std::max(60, m_delayLabel->fontMetrics().horizontalAdvance(QStringLiteral("1000 ms"))));
    delayLayout->addWidget(m_delayLabel);
    returnSection->addWidget(m_delayRow);
    m_tip = FormText::caption(
        QStringLiteral("Tipp: Halte zusätzlich <b>Shift</b> beim Loslassen der Diktier-Taste, um den Return-Versand "
                       "für dieses eine Diktat zu überspringen — der Text wird nur eingefügt und wartet auf deine "
                       "manuelle Bestätigung."),
        returnBox);
    m_tip->setTextFormat(Qt::RichText);
    returnSection->addWidget(m_tip);
    layout->addWidget(returnBox);
    layout->addStretch(1);

    connect(m_record, &QPushButton::clicked, &m_model, &HotkeyTabModel::toggleRecording);
    connect(m_restoreTarget, &QCheckBox::clicked, &m_model, &HotkeyTabModel::setRestoreTargetApp);
    connect(m_autoReturn, &QCheckBox::clicked, &m_model, &HotkeyTabModel::setAutoSendReturn);
    connect(m_delay, &QSlider::valueChanged, this,
            [this](int steps) { m_model.setAutoSendDelay(steps * HotkeyTabModel::delayStep); });
    connect(&m_model, &HotkeyTabModel::changed, this, &HotkeyTab::sync);
    sync();
}

void HotkeyTab::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_model.cancelRecording();
}

void HotkeyTab::sync()
{
    m_keyName->setText(m_model.hotkeyName());
    const QString outline = m_model.isRecordingKey() ? QStringLiteral("#ff3b30") : QStringLiteral("rgba(128,128,128,77)");
    m_keyName->setStyleSheet(QStringLiteral("QLabel { padding: 6px 12px; border-radius: 8px; border: 1px solid %1; "
                                            "background: rgba(128,128,128,26); }")
                                 .arg(outline));
    m_record->setText(m_model.recordButtonText());
    const auto fnNotReported = m_model.fnNotReported();
    m_fnNotReported->setText(fnNotReported.value_or(QString()));
    m_fnNotReported->setVisible(fnNotReported.has_value());
    if (const auto binding = m_model.keyBinding())
        m_keyBinding->show(*binding);
    else
        m_keyBinding->hide();
    m_restoreTarget->setChecked(m_model.restoreTargetApp());
    m_autoReturn->setChecked(m_model.autoSendReturn());
    const QSignalBlocker block(m_delay);
    m_delay->setValue(m_model.autoSendDelay() / HotkeyTabModel::delayStep);
    m_delayLabel->setText(m_model.delayLabel());
    m_delayRow->setEnabled(m_model.delayEnabled());
    m_tip->setEnabled(m_model.delayEnabled());
}
