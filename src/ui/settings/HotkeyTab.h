#pragma once

#include <QWidget>

class HotkeyTabModel;
class KeyBindingPanel;
class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;

// "Hotkey": the current key with its recording button, the target
// application and the automatic Return with its delay slider.
class HotkeyTab final : public QWidget {
    Q_OBJECT

public:
    explicit HotkeyTab(HotkeyTabModel& model, QWidget* parent = nullptr);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void sync();

    HotkeyTabModel& m_model;
    QLabel* m_keyName;
    QPushButton* m_record;
    QLabel* m_fnNotReported;
    KeyBindingPanel* m_keyBinding;
    QCheckBox* m_restoreTarget;
    QCheckBox* m_autoReturn;
    QWidget* m_delayRow;
    QSlider* m_delay;
    QLabel* m_delayLabel;
    QLabel* m_tip;
};
