#pragma once

#include <QWidget>

#include <functional>

class QPushButton;

// The first page: what Talvinko does, and "Los geht's".
class WelcomeStep final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WelcomeStep)

public:
    explicit WelcomeStep(std::function<void()> onContinue, QWidget* parent = nullptr);

    QPushButton* continueButton() const { return m_continue; }

private:
    QPushButton* m_continue;
};
