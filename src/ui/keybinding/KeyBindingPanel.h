#pragma once

#include "os/KeyBindingGuide.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// How to bind the push-to-talk key on this desktop: the explanation, the
// lines to add to the desktop's configuration and a button that copies
// them. Shown by the set-up's key step and the settings' key tab where the
// desktop binds the key itself.
class KeyBindingPanel final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KeyBindingPanel)

public:
    explicit KeyBindingPanel(QWidget* parent = nullptr);

    // A guide without explanation and lines hides the panel.
    void show(const KeyBindingGuide::Guide& guide);

    // For tests and pictures.
    QPlainTextEdit* lines() const { return m_lines; }
    QPushButton* copyButton() const { return m_copy; }

private:
    QLabel* m_explanation;
    QPlainTextEdit* m_lines;
    QPushButton* m_copy;
    QLabel* m_copied;
};
