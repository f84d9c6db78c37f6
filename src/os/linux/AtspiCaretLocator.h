#pragma once

#include "os/CaretLocator.h"

#include <QObject>
#include <QRect>

#include <memory>
#include <optional>

// The caret through the desktop's accessibility bus (AT-SPI): the focused
// accessible object, known from focus events, its caret offset and the
// screen extents of the character there. Every AT-SPI call runs on the
// process's one AT-SPI thread with a short time-out, so a hung application
// never blocks the caller; answers come back on the thread that asked.
class AtspiCaretLocator final : public CaretLocator {
public:
    AtspiCaretLocator();
    ~AtspiCaretLocator() override;
    AtspiCaretLocator(const AtspiCaretLocator&) = delete;
    AtspiCaretLocator& operator=(const AtspiCaretLocator&) = delete;

    void requestCaret(Answer answer) override;

    // Limit of one call into another application.
    static constexpr int callTimeoutMs = 300;

    // Extents as an application reported them, as a rectangle; none when they
    // are no rectangle Qt can hold (a window that is closing can answer
    // anything, and QRect's corners would overflow).
    static std::optional<QRect> screenRect(qint64 x, qint64 y, qint64 width, qint64 height);

private:
    // Answers are posted to it on the thread that made the locator.
    std::shared_ptr<QObject> m_receiver;
};
