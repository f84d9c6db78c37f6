#pragma once

#include <QRect>

#include <functional>
#include <optional>

// Where the text caret of the focused application is: the rectangle of the
// caret (zero wide) or of the selection, in screen pixels with the origin at
// the top left. Asking goes to another process, so the answer comes later.
class CaretLocator {
public:
    using Answer = std::function<void(std::optional<QRect> caret)>;

    virtual ~CaretLocator() = default;

    // Never blocks. `answer` runs later on the calling thread with the caret,
    // or none when there is no caret (no focused text, an application that
    // does not tell, any failure). An answer may never come when the focused
    // application hangs; callers time out on their own.
    virtual void requestCaret(Answer answer) = 0;
};
