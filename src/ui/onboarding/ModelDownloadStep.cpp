#include "ModelDownloadStep.h"

#include "OnboardingStep.h"

#include "core/AppSettings.h"
#include "recognition/ModelDownloadTestHook.h"
#include "recognition/SpeechEngine.h"
#include "ui/calibration/ScreenStyle.h"
#include "ui/common/ModelSelection.h"

#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using ScreenStyle::Font;

ModelDownloadStep::ModelDownloadStep(AppSettings& settings, std::shared_ptr<SpeechEngine> engine, TimerSource& timers,
                                     std::function<void()> onContinue, QWidget* parent)
    : QWidget(parent)
    , m_engine(std::move(engine))
    , m_selection(std::make_unique<ModelSelection>(settings, m_engine, timers))
    , m_onContinue(std::move(onContinue))
{
    applyModelDownloadTestHook(m_selection->downloader());

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    layout->addStretch();
    auto* heading = new QLabel(QStringLiteral("Modell auswählen"), this);
    ScreenStyle::apply(*heading, Font::title2);
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);
    auto* subtitle = new QLabel(QStringLiteral("Wähle das Sprachmodell für die Erkennung.\nTalvinko misst, wie "
                                               "schnell dieser Computer ist, und empfiehlt das genaueste Modell, das "
                                               "nach 5 Sekunden Sprechen in höchstens 1,5 s fertig ist."),
                                this);
    ScreenStyle::apply(*subtitle, Font::subheadline);
    ScreenStyle::makeSecondary(*subtitle);
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setWordWrap(true);
    layout->addWidget(subtitle);

    m_measuring = new QLabel(QStringLiteral("Die Geschwindigkeit dieses Computers wird gemessen…"), this);
    ScreenStyle::apply(*m_measuring, Font::caption);
    ScreenStyle::makeSecondary(*m_measuring);
    m_measuring->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_measuring);
    m_recommendation = new QLabel(this);
    ScreenStyle::apply(*m_recommendation, Font::caption);
    ScreenStyle::setTextColor(*m_recommendation, ScreenStyle::accent(*this));
    m_recommendation->setAlignment(Qt::AlignCenter);
    m_recommendation->setWordWrap(true);
    layout->addWidget(m_recommendation);

    // The rows scroll: the catalog has more models than the window has room.
    auto* list = new QWidget;
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(2);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(list);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(m_scroll, 1);
    for (const WhisperModel model : WhisperModels::allCases()) {
        Row& row = m_rows[model];
        row.frame = new QWidget(list);
        row.frame->setObjectName(QStringLiteral("modelRow"));
        row.frame->setAttribute(Qt::WA_StyledBackground);
        row.frame->setCursor(Qt::PointingHandCursor);
        row.frame->installEventFilter(this);
        auto* rowLayout = new QHBoxLayout(row.frame);
        rowLayout->setContentsMargins(8, 8, 8, 8);
        row.marker = new QLabel(row.frame);
        row.marker->setFixedWidth(24);
        QFont markerFont = row.marker->font();
        markerFont.setPixelSize(18);
        row.marker->setFont(markerFont);
        rowLayout->addWidget(row.marker);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* titleRow = new QHBoxLayout;
        auto* modelTitle = new QLabel(title(model), row.frame);
        ScreenStyle::apply(*modelTitle, Font::body);
        titleRow->addWidget(modelTitle);
        row.badge = new QLabel(QString::fromUtf8(ModelSelection::recommendedBadge), row.frame);
        ScreenStyle::apply(*row.badge, Font::caption2);
        ScreenStyle::setTextColor(*row.badge, ScreenStyle::accent(*this));
        row.badge->hide();
        titleRow->addWidget(row.badge);
        titleRow->addStretch();
        texts->addLayout(titleRow);
        row.status = new QLabel(row.frame);
        ScreenStyle::apply(*row.status, Font::caption);
        texts->addWidget(row.status);
        rowLayout->addLayout(texts, 1);
        listLayout->addWidget(row.frame);
    }

    auto* progressRow = new QHBoxLayout;
    progressRow->setContentsMargins(16, 0, 16, 0);
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    m_cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    progressRow->addWidget(m_progress, 1);
    progressRow->addWidget(m_cancel);
    layout->addLayout(progressRow);
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_selection->cancelDownload(); });
    m_progressLabel = new QLabel(this);
    ScreenStyle::apply(*m_progressLabel, Font::caption);
    ScreenStyle::makeSecondary(*m_progressLabel);
    m_progressLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_progressLabel);

    m_errorLabel = new QLabel(this);
    ScreenStyle::apply(*m_errorLabel, Font::caption);
    ScreenStyle::setTextColor(*m_errorLabel, ScreenStyle::red());
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setWordWrap(true);
    layout->addWidget(m_errorLabel);
    m_readyLabel = new QLabel(
        ScreenStyle::symbolGlyph(QStringLiteral("checkmark.circle.fill")) + QStringLiteral(" Modell bereit!"), this);
    ScreenStyle::setTextColor(*m_readyLabel, ScreenStyle::green());
    m_readyLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_readyLabel);

    m_action = new QPushButton(QStringLiteral("Herunterladen && Weiter"), this);
    ScreenStyle::makePrimary(*m_action);
    m_continue = new QPushButton(QStringLiteral("Weiter"), this);
    ScreenStyle::makePrimary(*m_continue);
    m_chooseFile = new QPushButton(QStringLiteral("Modelldatei wählen…"), this);
    m_chooseFile->setToolTip(QStringLiteral("Eine Modelldatei, die du schon hast, ohne Download verwenden"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_chooseFile);
    buttons->addWidget(m_action);
    buttons->addWidget(m_continue);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(m_action, &QPushButton::clicked, this, &ModelDownloadStep::startModelAction);
    connect(m_chooseFile, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Modelldatei wählen"),
                                                          ModelSelection::fileChoiceFolder(),
                                                          QStringLiteral("Modelldateien (*.bin);;Alle Dateien (*)"));
        if (!path.isEmpty())
            chooseFile(path);
    });
    connect(m_continue, &QPushButton::clicked, this, &ModelDownloadStep::proceed);

    connect(m_selection.get(), &ModelSelection::changed, this, &ModelDownloadStep::refresh);
    connect(m_selection.get(), &ModelSelection::speedMeasured, this, &ModelDownloadStep::takeRecommendation);
    connect(m_selection.get(), &ModelSelection::modelLoaded, this, [this](WhisperModel model) {
        if (m_importRunning) {
            // The file the user chose decides the model.
            m_importRunning = false;
            m_selectedModel = model;
            m_userChose = true;
        }
        if (m_actionRunning && model == m_selectedModel) {
            m_actionRunning = false;
            m_modelReady = true;
            qCInfo(lcOnboarding, "[Talvinko] Onboarding model ready: %s",
                   qUtf8Printable(WhisperModels::rawValue(model)));
        }
        refresh();
    });

    m_modelReady = !m_selection->needsDownload(m_selectedModel);
    refresh();
}

ModelDownloadStep::~ModelDownloadStep() = default;

QString ModelDownloadStep::title(WhisperModel model) const
{
    return m_selection->title(model);
}

QString ModelDownloadStep::statusText(bool builtIn, bool exists)
{
    if (builtIn)
        return QStringLiteral("Integriert");
    return exists ? QStringLiteral("Verfügbar") : QStringLiteral("Nicht heruntergeladen");
}

QLabel* ModelDownloadStep::statusLabel(WhisperModel model) const
{
    return m_rows.at(model).status;
}

QLabel* ModelDownloadStep::badgeLabel(WhisperModel model) const
{
    return m_rows.at(model).badge;
}

void ModelDownloadStep::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_selection->recommendedModel() && !m_selection->isMeasuring())
        m_selection->measureSpeed();
}

void ModelDownloadStep::takeRecommendation()
{
    const std::optional<WhisperModel> recommended = m_selection->recommendedModel();
    if (recommended && !m_userChose && !m_actionRunning && !m_modelReady) {
        m_selectedModel = *recommended;
        m_modelReady = !m_selection->needsDownload(m_selectedModel);
        qCInfo(lcOnboarding, "[Talvinko] Recommended model: %s",
               qUtf8Printable(WhisperModels::rawValue(*recommended)));
    }
    refresh();
    // In view, once the rows are laid out with their waits.
    if (recommended) {
        QMetaObject::invokeMethod(
            this, [this, frame = m_rows.at(*recommended).frame] { m_scroll->ensureWidgetVisible(frame); },
            Qt::QueuedConnection);
    }
}

void ModelDownloadStep::chooseFile(const QString& path)
{
    if (m_selection->isDownloading() || m_selection->isLoading() || m_selection->isImporting())
        return;
    m_actionRunning = true;
    m_importRunning = true;
    m_selection->chooseFile(path);
    refresh();
}

std::optional<QString> ModelDownloadStep::downloadError() const
{
    if (auto error = m_selection->downloadError())
        return error;
    return m_selection->loadError();
}

void ModelDownloadStep::select(WhisperModel model)
{
    if (m_selection->isDownloading() || m_selection->isLoading())
        return;
    m_selectedModel = model;
    m_userChose = true;
    // A different choice is ready only when it is the model in use; any
    // other one goes through "Herunterladen & Weiter".
    m_modelReady = m_engine->currentModel() == model;
    refresh();
}

void ModelDownloadStep::startModelAction()
{
    if (m_selection->isDownloading() || m_selection->isLoading())
        return;
    m_actionRunning = true;
    m_selection->select(m_selectedModel);
    refresh();
}

void ModelDownloadStep::proceed()
{
    if (m_onContinue)
        m_onContinue();
}

void ModelDownloadStep::refresh()
{
    const bool busy = m_selection->isDownloading() || m_selection->isLoading() || m_selection->isImporting();
    if (m_actionRunning && !busy) {
        if (const std::optional<QString> error = downloadError()) {
            m_actionRunning = false;
            m_importRunning = false;
            qCInfo(lcOnboarding, "[Talvinko] Onboarding model failed: %s", qUtf8Printable(*error));
        } else if (m_engine->currentModel() == m_selectedModel) {
            m_actionRunning = false;
            m_modelReady = true;
            qCInfo(lcOnboarding, "[Talvinko] Onboarding model ready: %s",
                   qUtf8Printable(WhisperModels::rawValue(m_selectedModel)));
        }
    }

    for (const WhisperModel model : WhisperModels::allCases()) {
        const Row& row = m_rows[model];
        const bool selected = model == m_selectedModel;
        row.marker->setText(
            ScreenStyle::symbolGlyph(selected ? QStringLiteral("largecircle.fill.circle") : QStringLiteral("circle")));
        ScreenStyle::setTextColor(*row.marker, selected ? ScreenStyle::accent(*this) : ScreenStyle::secondary(*this));
        QColor fill = ScreenStyle::accent(*this);
        fill.setAlphaF(selected ? 0.08 : 0.0);
        row.frame->setStyleSheet(QStringLiteral("QWidget#modelRow { background: rgba(%1,%2,%3,%4); "
                                                "border-radius: 8px; }")
                                     .arg(fill.red())
                                     .arg(fill.green())
                                     .arg(fill.blue())
                                     .arg(fill.alphaF()));
        const bool builtIn = model == WhisperModel::tiny && m_selection->hasBuiltinTiny();
        const bool exists = !m_selection->needsDownload(model);
        QString status = statusText(builtIn, exists);
        if (!builtIn)
            status = ScreenStyle::symbolGlyph(exists ? QStringLiteral("checkmark.circle")
                                                     : QStringLiteral("arrow.down.circle"))
                + QStringLiteral(" ") + status;
        row.status->setText(status);
        ScreenStyle::setTextColor(*row.status, exists ? ScreenStyle::green() : ScreenStyle::orange());
        row.badge->setVisible(m_selection->recommendedModel() == model);
    }
    // The expected waits go after the status; the rows know them once measured.
    for (const ModelSelection::Row& each : m_selection->rows()) {
        if (!each.waitText.isEmpty()) {
            QLabel* status = m_rows.at(each.model).status;
            status->setText(status->text() + QStringLiteral(" · ") + each.waitText);
        }
    }
    m_measuring->setVisible(m_selection->isMeasuring());
    m_recommendation->setText(m_selection->recommendationText());
    m_recommendation->setVisible(!m_recommendation->text().isEmpty());
    m_chooseFile->setVisible(!m_modelReady && !busy);

    const bool downloading = m_selection->isDownloading();
    m_progress->setVisible(downloading);
    m_cancel->setVisible(downloading);
    m_progressLabel->setVisible(downloading);
    m_progress->setValue(static_cast<int>(m_selection->progress() * 1000.0));
    m_progressLabel->setText(QString::asprintf("Download... %.0f%%", m_selection->progress() * 100.0));

    const std::optional<QString> error = downloadError();
    m_errorLabel->setVisible(error.has_value());
    m_errorLabel->setText(error ? ScreenStyle::symbolGlyph(QStringLiteral("exclamationmark.triangle"))
                                  + QStringLiteral(" ") + *error
                                : QString());
    m_readyLabel->setVisible(m_modelReady);
    m_continue->setVisible(m_modelReady);
    m_action->setVisible(!m_modelReady && !busy);
    if (m_modelReady)
        setFocusProxy(m_continue);
    else if (!busy)
        setFocusProxy(m_action);
    if (focusProxy() && focusProxy()->isVisibleTo(this))
        focusProxy()->setFocus();
}

bool ModelDownloadStep::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        for (const WhisperModel model : WhisperModels::allCases()) {
            if (watched == m_rows.at(model).frame) {
                select(model);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
