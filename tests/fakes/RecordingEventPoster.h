#pragma once

#include "os/EventPoster.h"

#include <QString>
#include <cstdint>
#include <vector>

// Records every posted key event instead of sending it.
struct PostedEvent {
    std::uint16_t keyCode;
    bool keyDown;
    std::uint64_t flags;
    QString text;
    friend bool operator==(const PostedEvent&, const PostedEvent&) = default;
};

class RecordingEventPoster final : public EventPoster {
public:
    void postKeyEvent(std::uint16_t keyCode, bool keyDown, std::uint64_t flags, const QString& text) override
    {
        events.push_back({keyCode, keyDown, flags, text});
    }
    bool canPost() const override { return grantsKeyboard; }
    std::vector<PostedEvent> events;
    // False: the desktop has not granted its keyboard; the events are still
    // recorded, so a test sees what was sent in vain.
    bool grantsKeyboard = true;
};
