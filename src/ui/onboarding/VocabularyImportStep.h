#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class CorrectionStore;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class VocabularyScan;

// Extra vocabulary: terms typed in or scanned from a project folder (on a
// worker thread), listed with remove buttons, written to the store on
// "Weiter". The caption tells how many terms the store already holds.
class VocabularyImportStep final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VocabularyImportStep)

public:
    // What the folder button asks; the default shows a folder dialog.
    using ChooseFolder = std::function<QString(QWidget* parent)>;

    // `store` may be null (the database could not be opened).
    VocabularyImportStep(CorrectionStore* store, std::function<void()> onContinue, QWidget* parent = nullptr);
    ~VocabularyImportStep() override;

    void setChooseFolder(ChooseFolder choose) { m_chooseFolder = std::move(choose); }

    const QStringList& terms() const { return m_terms; }
    // Adds the field's text, trimmed; an empty or known term changes nothing.
    void addTerm();
    void removeTerm(const QString& term);
    // Asks for a folder and scans it; the new terms follow the existing ones.
    void scanFolder();
    void scanFolder(const QString& folder);
    // Writes the terms to the store and moves on.
    void proceed();

    QString caption() const;
    VocabularyScan& scan() { return *m_scan; }

    // For tests and pictures.
    QLineEdit* termField() const { return m_field; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* scanButton() const { return m_scanButton; }
    QListWidget* termList() const { return m_list; }
    QLabel* captionLabel() const { return m_caption; }
    QPushButton* continueButton() const { return m_continue; }

private:
    void mergeScanned(const QStringList& scanned);
    void refresh();

    CorrectionStore* m_store;
    std::function<void()> m_onContinue;
    ChooseFolder m_chooseFolder;
    VocabularyScan* m_scan;
    QStringList m_terms;
    int m_storedCount = 0;
    QLineEdit* m_field;
    QPushButton* m_add;
    QPushButton* m_scanButton;
    QListWidget* m_list;
    QLabel* m_caption;
    QPushButton* m_continue;
};
