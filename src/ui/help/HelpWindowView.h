#pragma once

#include <QWidget>

class AppSettings;

// The window "Hilfe": the help tab, 480 x 620 at first, centred.
class HelpWindowView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HelpWindowView)

public:
    explicit HelpWindowView(const AppSettings& settings, QWidget* parent = nullptr);

    // Shows the window (centred the first time) and brings it to the front.
    void present();

private:
    bool m_placed = false;
};
