#pragma once

#include <QWidget>

#include <functional>

class CalibrationTabModel;
class QComboBox;
class QLabel;
class QSlider;

// "Kalibrierung": the microphone, the voice detector in use, the sensitivity slider, and
// the button that runs the calibration of the onboarding again.
class CalibrationTab final : public QWidget {
    Q_OBJECT

public:
    // Without a recalibration action the button is disabled.
    CalibrationTab(CalibrationTabModel& model, std::function<void()> recalibrate, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void sync();

    CalibrationTabModel& m_model;
    QComboBox* m_microphone;
    QSlider* m_sensitivity;
    QLabel* m_sensitivityLabel;
};
