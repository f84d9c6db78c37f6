#pragma once

#include <QWidget>

class GeneralTabModel;
class QCheckBox;
class QComboBox;
class QLabel;

// "Allgemein": the autostart switch with its error line and caption, and the
// history's retention.
class GeneralTab final : public QWidget {
    Q_OBJECT

public:
    explicit GeneralTab(GeneralTabModel& model, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void sync();

    GeneralTabModel& m_model;
    QCheckBox* m_loginItem;
    QWidget* m_error;
    QComboBox* m_retention;
    QLabel* m_retentionCaption;
};
