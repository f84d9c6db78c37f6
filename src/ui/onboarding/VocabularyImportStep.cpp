#include "VocabularyImportStep.h"

#include "learning/CorrectionStore.h"
#include "ui/calibration/ScreenStyle.h"
#include "ui/common/VocabularyScan.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using ScreenStyle::Font;

VocabularyImportStep::VocabularyImportStep(CorrectionStore* store, std::function<void()> onContinue, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_onContinue(std::move(onContinue))
    , m_chooseFolder([](QWidget* dialogParent) {
        return QFileDialog::getExistingDirectory(
            dialogParent, QStringLiteral("Verzeichnis auswählen, um Fachbegriffe zu scannen"), QDir::homePath());
    })
    , m_scan(new VocabularyScan(this))
{
    // One small read: the number of terms the store holds today.
    if (m_store) {
        if (const auto stored = m_store->allVocabularyTerms())
            m_storedCount = static_cast<int>(stored->size());
    }

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    layout->addStretch();
    auto* title = new QLabel(QStringLiteral("Vokabular importieren"), this);
    ScreenStyle::apply(*title, Font::title2);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto* subtitle
        = new QLabel(QStringLiteral("Füge Fachbegriffe hinzu, damit Talvinko sie korrekt erkennt.\nDu kannst "
                                    "auch Projektdateien scannen, um Begriffe automatisch zu extrahieren."),
                     this);
    ScreenStyle::apply(*subtitle, Font::subheadline);
    ScreenStyle::makeSecondary(*subtitle);
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setWordWrap(true);
    layout->addWidget(subtitle);

    auto* entry = new QHBoxLayout;
    m_field = new QLineEdit(this);
    m_field->setPlaceholderText(QStringLiteral("Begriff hinzufügen..."));
    m_add = new QPushButton(QStringLiteral("Hinzufügen"), this);
    entry->addWidget(m_field, 1);
    entry->addWidget(m_add);
    layout->addLayout(entry);
    connect(m_field, &QLineEdit::returnPressed, this, &VocabularyImportStep::addTerm);
    connect(m_field, &QLineEdit::textChanged, this, &VocabularyImportStep::refresh);
    connect(m_add, &QPushButton::clicked, this, &VocabularyImportStep::addTerm);

    m_scanButton = new QPushButton(ScreenStyle::symbolGlyph(QStringLiteral("doc.text.magnifyingglass"))
                                       + QStringLiteral(" Dateien scannen..."),
                                   this);
    layout->addWidget(m_scanButton, 0, Qt::AlignHCenter);
    connect(m_scanButton, &QPushButton::clicked, this, qOverload<>(&VocabularyImportStep::scanFolder));
    connect(m_scan, &VocabularyScan::finished, this, &VocabularyImportStep::mergeScanned);
    connect(m_scan, &VocabularyScan::isWorkingChanged, this, &VocabularyImportStep::refresh);

    m_list = new QListWidget(this);
    m_list->setMaximumHeight(150);
    m_list->setAlternatingRowColors(false);
    layout->addWidget(m_list);
    m_caption = new QLabel(this);
    ScreenStyle::apply(*m_caption, Font::caption);
    ScreenStyle::makeSecondary(*m_caption);
    m_caption->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_caption);

    m_continue = new QPushButton(QStringLiteral("Weiter"), this);
    ScreenStyle::makePrimary(*m_continue);
    layout->addWidget(m_continue, 0, Qt::AlignHCenter);
    layout->addStretch();
    connect(m_continue, &QPushButton::clicked, this, &VocabularyImportStep::proceed);
    setFocusProxy(m_continue);
    refresh();
}

VocabularyImportStep::~VocabularyImportStep() = default;

void VocabularyImportStep::addTerm()
{
    const QString term = m_field->text().trimmed();
    if (term.isEmpty() || m_terms.contains(term))
        return;
    m_terms << term;
    m_field->clear();
    refresh();
}

void VocabularyImportStep::removeTerm(const QString& term)
{
    m_terms.removeAll(term);
    refresh();
}

void VocabularyImportStep::scanFolder()
{
    const QString folder = m_chooseFolder ? m_chooseFolder(this) : QString();
    if (!folder.isEmpty())
        scanFolder(folder);
}

void VocabularyImportStep::scanFolder(const QString& folder)
{
    m_scan->start(folder);
}

void VocabularyImportStep::mergeScanned(const QStringList& scanned)
{
    for (const QString& term : scanned) {
        if (!m_terms.contains(term))
            m_terms << term;
    }
    refresh();
}

void VocabularyImportStep::proceed()
{
    // Terms the store already has are ignored there.
    if (m_store) {
        for (const QString& term : std::as_const(m_terms))
            m_store->addVocabularyTerm(term);
    }
    if (m_onContinue)
        m_onContinue();
}

QString VocabularyImportStep::caption() const
{
    if (m_terms.size() == 1)
        return QStringLiteral("1 zusätzlicher Begriff");
    if (!m_terms.isEmpty())
        return QString::number(m_terms.size()) + QStringLiteral(" zusätzliche Begriffe");
    return QStringLiteral("Standard-Vokabular (%1 IT/DevOps-Begriffe) bereits geladen.").arg(m_storedCount);
}

void VocabularyImportStep::refresh()
{
    m_add->setEnabled(!m_field->text().trimmed().isEmpty());
    m_scanButton->setEnabled(!m_scan->isWorking());

    m_list->clear();
    for (const QString& term : std::as_const(m_terms)) {
        auto* item = new QListWidgetItem(m_list);
        auto* row = new QWidget(m_list);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(6, 0, 6, 0);
        rowLayout->addWidget(new QLabel(term, row), 1);
        auto* remove = new QPushButton(ScreenStyle::symbolGlyph(QStringLiteral("xmark.circle")), row);
        remove->setFlat(true);
        remove->setAccessibleName(QStringLiteral("Entfernen: ") + term);
        ScreenStyle::setTextColor(*remove, ScreenStyle::secondary(*this));
        rowLayout->addWidget(remove);
        connect(remove, &QPushButton::clicked, this, [this, term] {
            QMetaObject::invokeMethod(
                this, [this, term] { removeTerm(term); }, Qt::QueuedConnection);
        });
        item->setSizeHint(QSize(0, 28));
        m_list->setItemWidget(item, row);
    }
    m_list->setVisible(!m_terms.isEmpty());
    m_caption->setText(caption());
}
