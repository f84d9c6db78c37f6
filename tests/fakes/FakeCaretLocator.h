#pragma once

#include "os/CaretLocator.h"

#include <deque>

// A caret locator whose answers the test gives: at once (`answerAtOnce`)
// with `caret`, or later through answer(), like a slow application.
class FakeCaretLocator final : public CaretLocator {
public:
    void requestCaret(Answer answer) override
    {
        ++requests;
        if (answerAtOnce)
            answer(caret);
        else
            pending.push_back(std::move(answer));
    }

    // Answers the oldest open question with `caret`.
    bool answer()
    {
        if (pending.empty())
            return false;
        auto next = std::move(pending.front());
        pending.pop_front();
        next(caret);
        return true;
    }

    std::optional<QRect> caret;
    bool answerAtOnce = true;
    int requests = 0;
    std::deque<Answer> pending;
};
