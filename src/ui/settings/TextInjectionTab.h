#pragma once

#include <QWidget>

class TextInjectionTabModel;
class QCheckBox;
class QLabel;

// "Texteingabe": "Zwischenablage schützen" and its caption.
class TextInjectionTab final : public QWidget {
    Q_OBJECT

public:
    explicit TextInjectionTab(TextInjectionTabModel& model, QWidget* parent = nullptr);

private:
    void sync();

    TextInjectionTabModel& m_model;
    QCheckBox* m_protect;
    QLabel* m_caption;
};
