#include "VocabularyTabModel.h"

#include "core/AppSettings.h"
#include "core/ModelCatalog.h"
#include "learning/CorrectionStore.h"
#include "learning/PromptBuilder.h"
#include "learning/VocabularyImporter.h"

VocabularyTabModel::VocabularyTabModel(CorrectionStore* store, const AppSettings* settings,
                                       VocabularyScan::Scanner scanner, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_settings(settings)
    , m_scan([store, scan = scanner ? std::move(scanner) : VocabularyScan::Scanner(&VocabularyImporter::scanDirectory)](
                 const QString& folder) {
        // A large folder gives thousands of terms: they go into the store in
        // one transaction here on the worker (the store serialises its users).
        const QStringList terms = scan(folder);
        if (store)
            store->addVocabularyTerms(terms);
        return terms;
    })
{
    connect(&m_scan, &VocabularyScan::finished, this, &VocabularyTabModel::addScanned);
    connect(&m_scan, &VocabularyScan::isWorkingChanged, this, &VocabularyTabModel::changed);
    if (m_settings)
        connect(m_settings, &AppSettings::whisperModelChanged, this, &VocabularyTabModel::changed);
    m_promptPreview = buildPrompt(m_terms);
}

QString VocabularyTabModel::modelNote() const
{
    if (m_settings && ModelCatalog::info(m_settings->whisperModel()).engine == ModelEngine::parakeet)
        return QString::fromUtf8(noPromptNote);
    return QString();
}

void VocabularyTabModel::setNewTerm(const QString& text)
{
    if (m_newTerm == text)
        return;
    m_newTerm = text;
    emit changed();
}

void VocabularyTabModel::refresh()
{
    m_terms = m_store ? m_store->allVocabularyTerms().value_or(QStringList()) : QStringList();
    m_promptPreview = buildPrompt(m_terms);
    emit changed();
}

void VocabularyTabModel::add()
{
    const QString term = m_newTerm.trimmed();
    if (term.isEmpty())
        return;
    // The store ignores a term it already holds; a failure shows in the list.
    if (m_store)
        m_store->addVocabularyTerm(term);
    m_newTerm.clear();
    refresh();
}

void VocabularyTabModel::remove(const QString& term)
{
    if (m_store)
        m_store->removeVocabularyTerm(term);
    refresh();
}

void VocabularyTabModel::importFolder(const QString& folder)
{
    m_scan.start(folder);
}

void VocabularyTabModel::addScanned()
{
    refresh();
}
