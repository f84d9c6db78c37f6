#include "CalibrationTab.h"

#include "CalibrationTabModel.h"
#include "FormText.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

CalibrationTab::CalibrationTab(CalibrationTabModel& model, std::function<void()> recalibrate, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    auto* layout = new QVBoxLayout(this);
    auto* microphoneBox = new QGroupBox(QStringLiteral("Mikrofon"), this);
    auto* microphoneRow = new QHBoxLayout(microphoneBox);
    microphoneRow->addWidget(new QLabel(QStringLiteral("Eingabegerät:"), microphoneBox));
    m_microphone = new QComboBox(microphoneBox);
    m_microphone->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    microphoneRow->addWidget(m_microphone, 1);
    layout->addWidget(microphoneBox);

    auto* box = new QGroupBox(QStringLiteral("Sprachaktivitätserkennung"), this);
    auto* section = new QVBoxLayout(box);
    if (const auto detector = m_model.detector()) {
        const bool neural = *detector == CalibrationTabModel::Detector::neural;
        auto* row = new QHBoxLayout;
        auto* symbol = new QLabel(neural ? QStringLiteral("●") : QStringLiteral("●"), box);
        symbol->setStyleSheet(neural ? QStringLiteral("color: #34c759;") : QStringLiteral("color: #ff9500;"));
        auto* name = new QLabel(CalibrationTabModel::detectorText(*detector), box);
        name->setObjectName(QStringLiteral("detector"));
        row->addWidget(symbol);
        row->addWidget(name, 1);
        section->addLayout(row);
    }
    auto* sliderRow = new QHBoxLayout;
    sliderRow->addWidget(new QLabel(QStringLiteral("Empfindlichkeit:"), box));
    m_sensitivity = new QSlider(Qt::Horizontal, box);
    m_sensitivity->setRange(CalibrationTabModel::stepsFor(CalibrationTabModel::sensitivityMinimum),
                            CalibrationTabModel::stepsFor(CalibrationTabModel::sensitivityMaximum));
    m_sensitivity->setPageStep(1);
    sliderRow->addWidget(m_sensitivity, 1);
    m_sensitivityLabel = FormText::caption(QString(), box);
    m_sensitivityLabel->setWordWrap(false);
    QFont digits = m_sensitivityLabel->font();
    digits.setStyleHint(QFont::Monospace);
    digits.setFamily(QStringLiteral("monospace"));
    m_sensitivityLabel->setFont(digits);
    m_sensitivityLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_sensitivityLabel->setMinimumWidth(
        std::max(40, m_sensitivityLabel->fontMetrics().horizontalAdvance(QStringLiteral("0.00")) + 4));
    sliderRow->addWidget(m_sensitivityLabel);
    section->addLayout(sliderRow);
    section->addWidget(FormText::caption(QStringLiteral("Höhere Empfindlichkeit erkennt leisere Sprache, nimmt aber "
                                                        "möglicherweise mehr Hintergrundgeräusche auf."),
                                         box));
    layout->addWidget(box);

    auto* again = new QGroupBox(this);
    auto* againLayout = new QHBoxLayout(again);
    auto* button = new QPushButton(QStringLiteral("Kalibrierung erneut durchführen..."), again);
    button->setEnabled(static_cast<bool>(recalibrate));
    if (recalibrate)
        connect(button, &QPushButton::clicked, this, std::move(recalibrate));
    againLayout->addWidget(button);
    againLayout->addStretch(1);
    layout->addWidget(again);
    layout->addStretch(1);

    connect(m_sensitivity, &QSlider::valueChanged, this,
            [this](int steps) { m_model.setSensitivity(CalibrationTabModel::sensitivityFor(steps)); });
    connect(m_microphone, &QComboBox::activated, &m_model, &CalibrationTabModel::setMicrophoneIndex);
    connect(&m_model, &CalibrationTabModel::changed, this, &CalibrationTab::sync);
    sync();
}

void CalibrationTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_model.refreshMicrophones();
}

void CalibrationTab::sync()
{
    const QStringList names = m_model.microphoneNames();
    QStringList shown;
    for (int i = 0; i < m_microphone->count(); ++i)
        shown.append(m_microphone->itemText(i));
    if (shown != names) {
        m_microphone->clear();
        m_microphone->addItems(names);
    }
    m_microphone->setCurrentIndex(m_model.microphoneIndex());
    const QSignalBlocker block(m_sensitivity);
    m_sensitivity->setValue(CalibrationTabModel::stepsFor(m_model.sensitivity()));
    m_sensitivityLabel->setText(m_model.sensitivityLabel());
}
