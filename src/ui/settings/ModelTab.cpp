#include "ModelTab.h"

#include "FormText.h"
#include "ui/common/ModelSelection.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QScrollArea>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel* statusLabel(const ModelSelection::Row& row, QWidget* parent)
{
    auto* label = FormText::caption(row.statusText, parent);
    label->setWordWrap(false);
    QPalette palette = label->palette();
    const bool available = row.status == ModelSelection::Status::available;
    palette.setColor(QPalette::WindowText, available ? QColor(0x34, 0xc7, 0x59) : QColor(0xff, 0x95, 0x00));
    label->setPalette(palette);
    label->setForegroundRole(QPalette::WindowText);
    label->setText((available ? QStringLiteral("✓ ") : QStringLiteral("↓ ")) + row.statusText);
    return label;
}

} // namespace

ModelTab::ModelTab(ModelSelection& selection, QWidget* parent)
    : QWidget(parent)
    , m_selection(selection)
{
    auto* layout = new QVBoxLayout(this);
    m_recommendation = FormText::caption(QString(), this);
    m_recommendation->setObjectName(QStringLiteral("recommendation"));
    layout->addWidget(m_recommendation);
    m_models = new QGroupBox(QStringLiteral("Sprachmodell"));
    m_rows = new QVBoxLayout(m_models);
    // Twelve models and more: the list scrolls inside the tab.
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_models);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    layout->addWidget(m_scroll, 1);
    auto* buttons = new QHBoxLayout;
    m_measure = new QPushButton(QStringLiteral("Geschwindigkeit messen"), this);
    m_measure->setToolTip(QStringLiteral("Misst in wenigen Sekunden, wie lange jedes Modell auf diesem Computer nach "
                                         "einem Diktat von 5 Sekunden braucht. Es wird nichts heruntergeladen."));
    m_chooseFile = new QPushButton(QStringLiteral("Modelldatei wählen…"), this);
    buttons->addWidget(m_measure);
    buttons->addWidget(m_chooseFile);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(m_measure, &QPushButton::clicked, &m_selection, &ModelSelection::measureSpeed);
    connect(m_chooseFile, &QPushButton::clicked, this, &ModelTab::chooseFile);
    m_loading = FormText::caption(QStringLiteral("Modell wird geladen..."), this);
    layout->addWidget(m_loading);
    m_loadError = FormText::errorLine(this);
    m_downloadError = FormText::errorLine(this);
    layout->addWidget(m_loadError);
    layout->addWidget(m_downloadError);
    layout->addWidget(FormText::caption(QStringLiteral("Bei Auswahl eines Modells wird es bei Bedarf heruntergeladen "
                                                       "und die Transkriptions-Engine neu geladen."),
                                        this));

    connect(&m_selection, &ModelSelection::changed, this, &ModelTab::sync);
    // The recommended row comes into view once measured, after the rows are laid out again.
    connect(&m_selection, &ModelSelection::speedMeasured, this, [this] {
        QMetaObject::invokeMethod(this, [this] {
            if (QWidget* badge = m_models->findChild<QWidget*>(QStringLiteral("recommended")))
                m_scroll->ensureWidgetVisible(badge->parentWidget());
        }, Qt::QueuedConnection);
    });
    sync();
}

void ModelTab::rebuildRows()
{
    // Later: the button whose click led here is still in its signal.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    const auto rows = m_selection.rows();
    for (int i = 0; i < rows.size(); ++i) {
        const ModelSelection::Row& row = rows[i];
        auto* line = new QWidget(m_models);
        auto* lineLayout = new QHBoxLayout(line);
        lineLayout->setContentsMargins(0, 0, 0, 0);
        auto* choice = new QRadioButton(row.title, line);
        choice->setAutoExclusive(false);
        choice->setChecked(row.selected);
        choice->setEnabled(m_selection.rowsEnabled());
        const WhisperModel model = row.model;
        connect(choice, &QRadioButton::clicked, this, [this, model] {
            m_selection.select(model);
            sync();
        });
        choice->setObjectName(WhisperModels::rawValue(model));
        lineLayout->addWidget(choice);
        if (row.recommended) {
            auto* badge = FormText::caption(QString::fromUtf8(ModelSelection::recommendedBadge), line);
            badge->setWordWrap(false);
            badge->setObjectName(QStringLiteral("recommended"));
            badge->setForegroundRole(QPalette::Highlight);
            lineLayout->addWidget(badge);
        }
        lineLayout->addStretch(1);
        if (!row.waitText.isEmpty()) {
            auto* wait = FormText::caption(row.waitText, line);
            wait->setWordWrap(false);
            wait->setToolTip(QStringLiteral("Erwartete Wartezeit nach einem Diktat von 5 Sekunden"));
            lineLayout->addWidget(wait);
        }
        if (row.status == ModelSelection::Status::downloading) {
            auto* bar = new QProgressBar(line);
            bar->setRange(0, 1000);
            bar->setValue(static_cast<int>(m_selection.progress() * 1000));
            bar->setTextVisible(false);
            bar->setFixedWidth(80);
            lineLayout->addWidget(bar);
            auto* megabytes = FormText::caption(row.statusText, line);
            megabytes->setWordWrap(false);
            megabytes->setObjectName(QStringLiteral("megabytes"));
            lineLayout->addWidget(megabytes);
            auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), line);
            connect(cancel, &QPushButton::clicked, &m_selection, &ModelSelection::cancelDownload);
            lineLayout->addWidget(cancel);
        } else {
            lineLayout->addWidget(statusLabel(row, line));
        }
        if (row.canDelete) {
            auto* remove = new QToolButton(line);
            remove->setIcon(QIcon::fromTheme(QStringLiteral("user-trash"), style()->standardIcon(QStyle::SP_TrashIcon)));
            remove->setAutoRaise(true);
            remove->setToolTip(QStringLiteral("Modell löschen"));
            connect(remove, &QToolButton::clicked, this, [this, i] { confirmDelete(i); });
            lineLayout->addWidget(remove);
        }
        m_rows->addWidget(line);
    }
}

void ModelTab::sync()
{
    // Progress arrives once per 64 KiB piece: only the bar and its text change then.
    QString shape = m_selection.rowsEnabled() ? QStringLiteral("enabled") : QStringLiteral("busy");
    for (const auto& row : m_selection.rows())
        shape += QStringLiteral("|%1,%2,%3,%4,%5,%6")
                     .arg(static_cast<int>(row.status))
                     .arg(row.selected)
                     .arg(row.canDelete)
                     .arg(row.status == ModelSelection::Status::downloading ? QString() : row.statusText)
                     .arg(row.waitText)
                     .arg(row.recommended);
    if (shape != m_shape) {
        m_shape = shape;
        rebuildRows();
    } else if (auto* bar = m_models->findChild<QProgressBar*>()) {
        bar->setValue(static_cast<int>(m_selection.progress() * 1000));
        if (auto* megabytes = m_models->findChild<QLabel*>(QStringLiteral("megabytes")))
            megabytes->setText(m_selection.progressText());
    }
    m_recommendation->setText(m_selection.recommendationText());
    m_recommendation->setVisible(!m_recommendation->text().isEmpty());
    m_loading->setVisible(m_selection.isLoading() || m_selection.isImporting());
    m_loading->setText(m_selection.isImporting() ? QStringLiteral("Modelldatei wird geprüft...")
                                                 : QStringLiteral("Modell wird geladen..."));
    m_measure->setEnabled(!m_selection.isMeasuring());
    m_measure->setText(m_selection.isMeasuring() ? QStringLiteral("Wird gemessen…")
                                                 : QStringLiteral("Geschwindigkeit messen"));
    m_chooseFile->setEnabled(m_selection.rowsEnabled());
    FormText::setError(m_loadError, m_selection.loadError().value_or(QString()));
    FormText::setError(m_downloadError, m_selection.downloadError().value_or(QString()));
}

void ModelTab::confirmDelete(int row)
{
    const auto rows = m_selection.rows();
    if (row < 0 || row >= rows.size())
        return;
    const WhisperModel model = rows[row].model;
    const auto answer = QMessageBox::question(this, QStringLiteral("Modell löschen"),
                                              m_selection.deleteConfirmation(model),
                                              QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel);
    if (answer == QMessageBox::Yes)
        m_selection.deleteModel(model);
}

void ModelTab::chooseFile()
{
    const QString path
        = QFileDialog::getOpenFileName(this, QStringLiteral("Modelldatei wählen"), ModelSelection::fileChoiceFolder(),
                                       QStringLiteral("Modelldateien (*.bin);;Alle Dateien (*)"));
    if (!path.isEmpty())
        m_selection.chooseFile(path);
}
