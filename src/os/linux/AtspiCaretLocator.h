#pragma once

#include "os/CaretLocator.h"

#include <QObject>

#include <memory>

// The caret through the desktop's accessibility bus (AT-SPI): the focused
// accessible object, known from focus events, its caret offset and the
// screen extents of the character there. Every AT-SPI call runs on a thread
// of its own with a short time-out, so a hung application never blocks the
// caller; answers come back on the thread that asked.
class AtspiCaretLocator final : public CaretLocator {
public:
    AtspiCaretLocator();
    ~AtspiCaretLocator() override;
    AtspiCaretLocator(const AtspiCaretLocator&) = delete;
    AtspiCaretLocator& operator=(const AtspiCaretLocator&) = delete;

    void requestCaret(Answer answer) override;

    // Limit of one call into another application.
    static constexpr int callTimeoutMs = 300;

private:
    class Worker;
    QObject m_receiver;
    std::unique_ptr<Worker> m_worker;
};
