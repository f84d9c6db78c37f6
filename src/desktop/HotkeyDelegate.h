#pragma once

// Receives the push-to-talk key going down and coming up again.
class HotkeyDelegate {
public:
    virtual ~HotkeyDelegate() = default;
    virtual void hotkeyPressed() = 0;
    virtual void hotkeyReleased() = 0;
};
