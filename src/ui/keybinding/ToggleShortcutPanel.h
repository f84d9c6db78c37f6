#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class ToggleShortcutOffer;

// The toggle shortcut's offer: why two presses, what has been done, and the
// button that creates or removes the shortcut. Hidden where the desktop
// reports key releases.
class ToggleShortcutPanel final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ToggleShortcutPanel)

public:
    explicit ToggleShortcutPanel(ToggleShortcutOffer& offer, QWidget* parent = nullptr);

    // For tests and pictures.
    QLabel* status() const { return m_status; }
    QPushButton* actionButton() const { return m_action; }

private:
    void sync();

    ToggleShortcutOffer& m_offer;
    QLabel* m_explanation;
    QLabel* m_status;
    QPushButton* m_action;
};
