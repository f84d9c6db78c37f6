#pragma once

#include <QScrollArea>

class AppSettings;

// "So funktioniert Talvinko": the help sections with numbered items, the
// push-to-talk key named as configured when the tab is built.
class HelpTab final : public QScrollArea {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HelpTab)

public:
    explicit HelpTab(const AppSettings& settings, QWidget* parent = nullptr);

    static QString hotkeyName(const AppSettings& settings);
};
