#include "VocabularyTab.h"

#include "FormText.h"
#include "VocabularyTabModel.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

VocabularyTab::VocabularyTab(VocabularyTabModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    auto* layout = new QVBoxLayout(this);
    m_modelNote = new QLabel(this);
    m_modelNote->setWordWrap(true);
    m_modelNote->setAccessibleName(QStringLiteral("Hinweis zum Modell"));
    layout->addWidget(m_modelNote);
    auto* addRow = new QHBoxLayout;
    m_newTerm = new QLineEdit(this);
    m_newTerm->setPlaceholderText(QStringLiteral("Begriff hinzufügen..."));
    m_add = new QPushButton(QStringLiteral("Hinzufügen"), this);
    m_import = new QPushButton(QStringLiteral("Dateien importieren..."), this);
    addRow->addWidget(m_newTerm, 1);
    addRow->addWidget(m_add);
    addRow->addWidget(m_import);
    layout->addLayout(addRow);

    m_terms = new QListWidget(this);
    m_terms->setSelectionMode(QAbstractItemView::NoSelection);
    layout->addWidget(m_terms, 1);

    auto* previewTitle = FormText::caption(QStringLiteral("Prompt-Vorschau:"), this);
    QFont bold = previewTitle->font();
    bold.setBold(true);
    previewTitle->setFont(bold);
    previewTitle->setForegroundRole(QPalette::WindowText);
    layout->addWidget(previewTitle);
    m_preview = FormText::caption(QString(), this);
    m_preview->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_preview);

    connect(m_newTerm, &QLineEdit::textEdited, &m_model, &VocabularyTabModel::setNewTerm);
    connect(m_newTerm, &QLineEdit::returnPressed, &m_model, &VocabularyTabModel::add);
    connect(m_add, &QPushButton::clicked, &m_model, &VocabularyTabModel::add);
    connect(m_import, &QPushButton::clicked, this, &VocabularyTab::chooseFolder);
    connect(&m_model, &VocabularyTabModel::changed, this, &VocabularyTab::sync);
    sync();
}

void VocabularyTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_model.refresh();
}

void VocabularyTab::chooseFolder()
{
    const QString folder
        = QFileDialog::getExistingDirectory(this, QStringLiteral("Verzeichnis auswählen, um Fachbegriffe zu scannen"),
                                            QDir::homePath(), QFileDialog::ShowDirsOnly);
    if (!folder.isEmpty())
        m_model.importFolder(folder);
}

void VocabularyTab::sync()
{
    m_modelNote->setText(m_model.modelNote());
    m_modelNote->setVisible(!m_model.modelNote().isEmpty());
    if (m_newTerm->text() != m_model.newTerm())
        m_newTerm->setText(m_model.newTerm());
    m_add->setEnabled(m_model.canAdd());
    m_import->setEnabled(!m_model.isImporting());
    m_import->setText(m_model.isImporting() ? QStringLiteral("Wird gescannt...")
                                            : QStringLiteral("Dateien importieren..."));
    m_preview->setText(m_model.promptPreview());
    if (m_shownTerms == m_model.terms())
        return;
    m_shownTerms = m_model.terms();
    m_terms->clear();
    for (const QString& term : m_shownTerms) {
        auto* item = new QListWidgetItem(m_terms);
        auto* row = new QWidget(m_terms);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(6, 2, 6, 2);
        rowLayout->addWidget(new QLabel(term, row), 1);
        auto* remove = new QToolButton(row);
        remove->setIcon(QIcon::fromTheme(QStringLiteral("user-trash"), style()->standardIcon(QStyle::SP_TrashIcon)));
        remove->setAutoRaise(true);
        remove->setToolTip(QStringLiteral("Begriff löschen"));
        remove->setAccessibleName(term);
        // Queued: the list is rebuilt and this button deleted by the removal.
        connect(remove, &QToolButton::clicked, this, [this, term] { m_model.remove(term); }, Qt::QueuedConnection);
        rowLayout->addWidget(remove);
        item->setSizeHint(row->sizeHint());
        m_terms->setItemWidget(item, row);
    }
}
