#pragma once

#include <QWidget>

class VocabularyTabModel;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// "Vokabular": the note for a model that takes no prompt, the field to add a
// term, the folder import, the list of terms with their delete buttons, and
// the prompt preview.
class VocabularyTab final : public QWidget {
    Q_OBJECT

public:
    explicit VocabularyTab(VocabularyTabModel& model, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void sync();
    void chooseFolder();

    VocabularyTabModel& m_model;
    QLabel* m_modelNote;
    QLineEdit* m_newTerm;
    QPushButton* m_add;
    QPushButton* m_import;
    QListWidget* m_terms;
    QLabel* m_preview;
    QStringList m_shownTerms;
};
