#pragma once

#include <QWidget>

class ModelSelection;
class QGroupBox;
class QLabel;
class QVBoxLayout;

// "Modell": one row per speech model with its status, the download's bar,
// megabytes and "Abbrechen", a delete button for unused downloaded models,
// a line while the engine loads, and the error lines.
class ModelTab final : public QWidget {
    Q_OBJECT

public:
    explicit ModelTab(ModelSelection& selection, QWidget* parent = nullptr);

private:
    void rebuildRows();
    void sync();
    void confirmDelete(int row);

    ModelSelection& m_selection;
    QGroupBox* m_models;
    QVBoxLayout* m_rows;
    QLabel* m_loading;
    QWidget* m_loadError;
    QWidget* m_downloadError;
    QString m_shape;
};
