#pragma once

#include <QWidget>

class CorrectionsTabModel;
class QLabel;
class QListWidget;
class QStackedWidget;

// "Korrekturen": the learned corrections, the empty state, "Aktualisieren"
// and "Alle löschen".
class CorrectionsTab final : public QWidget {
    Q_OBJECT

public:
    explicit CorrectionsTab(CorrectionsTabModel& model, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void sync();
    void confirmDeleteAll();

    CorrectionsTabModel& m_model;
    QLabel* m_count;
    QStackedWidget* m_content;
    QListWidget* m_list;
};
