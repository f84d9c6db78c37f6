#pragma once

#include <QWidget>

class GeneralTabModel;
class QCheckBox;

// "Allgemein": the autostart switch with its error line and caption.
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
};
