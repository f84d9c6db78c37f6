#pragma once

#include "os/CaretLocator.h"

#include <QObject>
#include <QRect>

#include <memory>
#include <optional>

// The caret through the desktop's accessibility bus (AT-SPI, AtspiSession):
// the focused accessible object, known from focus events, its caret offset
// and the screen extents of the character there. Answers come back on the
// thread that asked.
class AtspiCaretLocator final : public CaretLocator {
public:
    AtspiCaretLocator();
    ~AtspiCaretLocator() override;
    AtspiCaretLocator(const AtspiCaretLocator&) = delete;
    AtspiCaretLocator& operator=(const AtspiCaretLocator&) = delete;

    void requestCaret(Answer answer) override;

    // Extents as an application reported them, as a rectangle; none when they
    // are no rectangle Qt can hold (a window that is closing can answer
    // anything, and QRect's corners would overflow).
    static std::optional<QRect> screenRect(qint64 x, qint64 y, qint64 width, qint64 height);

private:
    // Answers are posted to it on the thread that made the locator.
    std::shared_ptr<QObject> m_receiver;
};
