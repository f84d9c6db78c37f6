#pragma once

#include "os/CaretLocator.h"
#include "os/wayland/SwayIpc.h"

#include <QObject>

// The caret on sway: a Wayland application tells AT-SPI its caret only
// relative to its own window, and sway's tree tells where the focused
// window is. The tree is asked on the thread pool (sway is another
// process); the answer comes on the asking thread.
class SwayCaretLocator final : public QObject, public CaretLocator {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SwayCaretLocator)

public:
    // `windowCaret` answers relative to the focused window.
    SwayCaretLocator(CaretLocator& windowCaret, SwayIpc ipc, QObject* parent = nullptr);

    void requestCaret(Answer answer) override;

private:
    CaretLocator& m_windowCaret;
    SwayIpc m_ipc;
};
