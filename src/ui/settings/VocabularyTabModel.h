#pragma once

#include "ui/common/VocabularyScan.h"

#include <QObject>
#include <QString>
#include <QStringList>

class CorrectionStore;

// The "Vokabular" tab: the terms of the store, adding one, importing the
// terms of a folder (scanned and stored off the main thread; the store must
// outlive the model), deleting, and the recogniser prompt the terms give.
// Without a store the lists stay empty.
class VocabularyTabModel final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VocabularyTabModel)

public:
    // The scanner is the importer's scan unless a test gives another.
    explicit VocabularyTabModel(CorrectionStore* store, VocabularyScan::Scanner scanner = {},
                                QObject* parent = nullptr);

    QStringList terms() const { return m_terms; }
    QString promptPreview() const { return m_promptPreview; }
    QString newTerm() const { return m_newTerm; }
    void setNewTerm(const QString& text);
    bool canAdd() const { return !m_newTerm.trimmed().isEmpty(); }
    bool isImporting() const { return m_scan.isWorking(); }

    // Reads the terms again (the tab is shown, or after a change).
    void refresh();
    // Adds the trimmed new term and clears the field; an empty one does nothing.
    void add();
    void remove(const QString& term);
    // Scans the folder and adds its terms when the scan returns.
    void importFolder(const QString& folder);

signals:
    void changed();

private:
    void addScanned();

    CorrectionStore* m_store;
    VocabularyScan m_scan;
    QString m_newTerm;
    QStringList m_terms;
    QString m_promptPreview;
};
