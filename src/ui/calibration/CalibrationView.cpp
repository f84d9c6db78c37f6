#include "CalibrationView.h"

#include "MicrophoneLevelMonitor.h"
#include "ScreenStyle.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using ScreenStyle::Font;

namespace {

QLabel* makeLabel(const QString& text, Font font, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    ScreenStyle::apply(*label, font);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

QColor tertiary(const QWidget& widget)
{
    // Fainter than the secondary colour (which may itself be translucent).
    QColor color = ScreenStyle::secondary(widget);
    color.setAlphaF(color.alphaF() * 0.7);
    return color;
}

} // namespace

CalibrationView::CalibrationView(std::function<void()> onComplete, MicrophoneLevelMonitor* levels,
                                 const QString& resourcePath, QWidget* parent)
    : QWidget(parent)
    , m_exercise(std::move(onComplete))
    , m_levels(levels)
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(14);

    layout->addWidget(makeLabel(QStringLiteral("Stimmenkalibrierung"), Font::title2, this));
    auto* intro = makeLabel(QStringLiteral("Lies jeden Satz laut vor, damit die Spracherkennung auf deine Stimme "
                                           "und Umgebung abgestimmt werden kann."),
                            Font::subheadline, this);
    ScreenStyle::makeSecondary(*intro);
    layout->addWidget(intro);

    auto* badges = new QHBoxLayout;
    badges->setSpacing(8);
    badges->addStretch();
    for (const SentenceCategory category : SentenceCategories::allCases) {
        auto* badge = new QLabel(this);
        badge->setText(ScreenStyle::symbolGlyph(SentenceCategories::symbolName(category)) + QStringLiteral(" ")
                       + SentenceCategories::rawValue(category));
        ScreenStyle::apply(*badge, Font::caption);
        m_badges.at(static_cast<std::size_t>(category)) = badge;
        badges->addWidget(badge);
    }
    badges->addStretch();
    layout->addLayout(badges);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    layout->addWidget(divider);

    m_errorLabel = makeLabel(QString(), Font::caption, this);
    ScreenStyle::setTextColor(*m_errorLabel, ScreenStyle::red());
    layout->addWidget(m_errorLabel);

    m_sentenceArea = new QWidget(this);
    auto* sentenceLayout = new QVBoxLayout(m_sentenceArea);
    sentenceLayout->setContentsMargins(0, 0, 0, 0);
    sentenceLayout->setSpacing(12);
    m_counterLabel = makeLabel(QString(), Font::caption, m_sentenceArea);
    ScreenStyle::setTextColor(*m_counterLabel, tertiary(*this));
    m_sentenceLabel = makeLabel(QString(), Font::title3, m_sentenceArea);
    m_sentenceLabel->setMinimumHeight(60);
    sentenceLayout->addWidget(m_counterLabel);
    sentenceLayout->addWidget(m_sentenceLabel);
    layout->addWidget(m_sentenceArea);

    m_freeArea = new QWidget(this);
    auto* freeLayout = new QVBoxLayout(m_freeArea);
    freeLayout->setContentsMargins(0, 0, 0, 0);
    freeLayout->setSpacing(12);
    m_promptLabel = makeLabel(QString(), Font::body, m_freeArea);
    QFont italic = m_promptLabel->font();
    italic.setItalic(true);
    m_promptLabel->setFont(italic);
    ScreenStyle::makeSecondary(*m_promptLabel);
    auto* duration = makeLabel(QStringLiteral("Sprich etwa 10 Sekunden lang, was dir in den Sinn kommt."),
                               Font::caption, m_freeArea);
    ScreenStyle::setTextColor(*duration, tertiary(*this));
    freeLayout->addWidget(m_promptLabel);
    freeLayout->addWidget(duration);
    layout->addWidget(m_freeArea);

    m_recordButton = new QPushButton(this);
    ScreenStyle::makePrimary(*m_recordButton);
    auto* recordRow = new QHBoxLayout;
    recordRow->addStretch();
    recordRow->addWidget(m_recordButton);
    recordRow->addStretch();
    layout->addLayout(recordRow);
    connect(m_recordButton, &QPushButton::clicked, this, [this] { m_exercise.pressRecord(); });

    m_levelRow = new QWidget(this);
    auto* levelLayout = new QVBoxLayout(m_levelRow);
    levelLayout->setContentsMargins(40, 0, 40, 0);
    levelLayout->setSpacing(6);
    m_levelMeter = new QProgressBar(m_levelRow);
    m_levelMeter->setRange(0, 100);
    m_levelMeter->setTextVisible(false);
    m_levelMeter->setMaximumHeight(8);
    m_levelMeter->setAccessibleName(QStringLiteral("Mikrofonpegel"));
    levelLayout->addWidget(m_levelMeter);
    auto* hintRow = new QHBoxLayout;
    m_silenceHint = new QLabel(silenceText, m_levelRow);
    ScreenStyle::apply(*m_silenceHint, Font::caption);
    ScreenStyle::setTextColor(*m_silenceHint, ScreenStyle::orange());
    m_silenceHint->setWordWrap(true);
    m_microphoneButton = new QPushButton(QStringLiteral("Mikrofon wählen…"), m_levelRow);
    hintRow->addWidget(m_silenceHint, 1);
    hintRow->addWidget(m_microphoneButton);
    levelLayout->addLayout(hintRow);
    layout->addWidget(m_levelRow);
    connect(m_microphoneButton, &QPushButton::clicked, this, [this] {
        if (m_openMicrophoneChoice)
            m_openMicrophoneChoice();
    });

    layout->addStretch(1);

    auto* bottom = new QHBoxLayout;
    m_backButton = new QPushButton(QStringLiteral("Zurück"), this);
    m_finishButton = new QPushButton(QStringLiteral("Kalibrierung abschließen"), this);
    ScreenStyle::makePrimary(*m_finishButton);
    bottom->addWidget(m_backButton);
    bottom->addStretch();
    bottom->addWidget(m_finishButton);
    layout->addLayout(bottom);
    connect(m_backButton, &QPushButton::clicked, this, [this] { m_exercise.goBack(); });
    connect(m_finishButton, &QPushButton::clicked, this, [this] { m_exercise.finish(); });

    connect(&m_exercise, &CalibrationExercise::changed, this, &CalibrationView::refresh);
    if (m_levels)
        connect(m_levels, &MicrophoneLevelMonitor::changed, this, &CalibrationView::refreshLevels);
    m_exercise.load(resourcePath);
    refresh();
}

CalibrationView::~CalibrationView()
{
    if (m_levels)
        m_levels->stop();
}

void CalibrationView::setOpenMicrophoneChoice(std::function<void()> action)
{
    m_openMicrophoneChoice = std::move(action);
    refreshLevels();
}

QLabel* CalibrationView::categoryBadge(SentenceCategory category) const
{
    return m_badges.at(static_cast<std::size_t>(category));
}

void CalibrationView::styleBadge(QLabel& badge, SentenceCategory category)
{
    QColor background;
    QColor text;
    if (category == m_exercise.currentCategory()) {
        background = ScreenStyle::accent(*this);
        text = Qt::white;
    } else if (m_exercise.completedCategories().contains(category)) {
        background = ScreenStyle::green();
        background.setAlphaF(0.2);
        text = ScreenStyle::green();
    } else {
        background = ScreenStyle::secondary(*this);
        background.setAlphaF(0.15);
        text = ScreenStyle::secondary(*this);
    }
    badge.setStyleSheet(QStringLiteral("QLabel { background: rgba(%1,%2,%3,%4); color: %5; border-radius: 11px;"
                                       " padding: 5px 10px; }")
                            .arg(background.red())
                            .arg(background.green())
                            .arg(background.blue())
                            .arg(background.alphaF())
                            .arg(text.name(QColor::HexArgb)));
}

void CalibrationView::refresh()
{
    for (const SentenceCategory category : SentenceCategories::allCases)
        styleBadge(*categoryBadge(category), category);

    const auto& error = m_exercise.loadError();
    m_errorLabel->setVisible(error.has_value());
    m_errorLabel->setText(error ? *error + QStringLiteral("\nDie eingebauten Übungssätze werden verwendet.")
                                : QString());

    const bool free = m_exercise.currentCategory() == SentenceCategory::free;
    const bool hasSentences = !m_exercise.sentencesOf(m_exercise.currentCategory()).isEmpty();
    m_sentenceArea->setVisible(!free && hasSentences);
    m_counterLabel->setText(m_exercise.sentenceCounter());
    m_sentenceLabel->setText(m_exercise.currentSentence());
    m_freeArea->setVisible(free && m_exercise.sentences().has_value());
    m_promptLabel->setText(m_exercise.sentences() ? m_exercise.sentences()->freeDictationPrompt : QString());

    const bool recording = m_exercise.isRecordingCalibration();
    m_recordButton->setVisible(m_exercise.hasRecordButton());
    m_recordButton->setText(
        recording ? ScreenStyle::symbolGlyph(QStringLiteral("stop.circle.fill")) + QStringLiteral("  Aufnahme stoppen")
                  : ScreenStyle::symbolGlyph(QStringLiteral("mic.circle.fill")) + QStringLiteral("  Aufnahme starten"));
    const QColor tint = recording ? ScreenStyle::red() : ScreenStyle::accent(*this);
    m_recordButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 6px;"
                                                 " padding: 6px 18px; }")
                                      .arg(tint.name()));

    m_backButton->setVisible(m_exercise.isBackVisible());
    m_finishButton->setVisible(m_exercise.isFinishVisible());
    setFocusProxy(m_exercise.isFinishVisible() ? m_finishButton : m_recordButton);
    focusProxy()->setFocus();

    if (m_levels) {
        if (recording)
            m_levels->start();
        else
            m_levels->stop();
    }
    refreshLevels();
}

void CalibrationView::refreshLevels()
{
    const bool shown = m_levels && m_exercise.isRecordingCalibration();
    m_levelRow->setVisible(shown);
    if (!shown)
        return;
    m_levelMeter->setValue(static_cast<int>(m_levels->level() * 100.0 + 0.5));
    const bool silent = m_levels->isSilent();
    m_silenceHint->setVisible(silent);
    m_microphoneButton->setVisible(silent && m_openMicrophoneChoice != nullptr);
}
