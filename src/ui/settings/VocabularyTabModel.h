#pragma once

#include "ui/common/VocabularyScan.h"

#include <QObject>
#include <QString>
#include <QStringList>

class AppSettings;
class CorrectionStore;

// The "Vokabular" tab: the terms of the store, adding one, importing the
// terms of a folder (scanned and stored off the main thread; the store must
// outlive the model), deleting, and the recogniser prompt the terms give.
// Without a store the lists stay empty. While the chosen model takes no
// prompt (Parakeet), a note says so.
class VocabularyTabModel final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VocabularyTabModel)

public:
    // The scanner is the importer's scan unless a test gives another. The
    // settings, when given, must outlive the model.
    explicit VocabularyTabModel(CorrectionStore* store, const AppSettings* settings = nullptr,
                                VocabularyScan::Scanner scanner = {}, QObject* parent = nullptr);

    static constexpr const char* noPromptNote
        = "Das gewählte Modell (Parakeet) nimmt kein Vokabular an: Die Begriffe hier steuern seine Erkennung "
          "nicht. Gelernte Korrekturen werden weiterhin angewendet.";
    // noPromptNote while the chosen model takes no prompt, else empty.
    QString modelNote() const;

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
    const AppSettings* m_settings;
    VocabularyScan m_scan;
    QString m_newTerm;
    QStringList m_terms;
    QString m_promptPreview;
};
