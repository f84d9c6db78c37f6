#pragma once

#include <QWidget>

class ModelSelection;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// "Modell": the recommendation in one line once measured (its row scrolled
// into view), one row per speech model with its status, the expected wait on
// this computer and the recommendation's badge, the download's bar,
// megabytes and "Abbrechen", a delete button for unused downloaded models,
// a line while the engine loads, the error lines, and the buttons
// "Geschwindigkeit messen" and "Modelldatei wählen…".
class ModelTab final : public QWidget {
    Q_OBJECT

public:
    explicit ModelTab(ModelSelection& selection, QWidget* parent = nullptr);

    QPushButton* measureButton() const { return m_measure; }
    QPushButton* fileButton() const { return m_chooseFile; }

private:
    void rebuildRows();
    void sync();
    void confirmDelete(int row);
    void chooseFile();

    ModelSelection& m_selection;
    QLabel* m_recommendation;
    QScrollArea* m_scroll;
    QGroupBox* m_models;
    QVBoxLayout* m_rows;
    QLabel* m_loading;
    QPushButton* m_measure;
    QPushButton* m_chooseFile;
    QWidget* m_loadError;
    QWidget* m_downloadError;
    QString m_shape;
};
