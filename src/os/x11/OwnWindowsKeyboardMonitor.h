#pragma once

#include "os/KeyboardMonitor.h"

#include <QObject>

// The keyboard as a Wayland client sees it: only the keys typed into our
// own windows (the compositor gives nobody else's). Enough to choose the
// push-to-talk key in the set-up and the settings; the key itself then
// reaches us from the compositor's key binding or the desktop's portal.
// Nothing can be taken away from other windows: the binding already keeps
// the key from them. Keysyms are the same numbers on X11 and in xkb, so the
// X11 key table names them.
class OwnWindowsKeyboardMonitor final : public QObject, public KeyboardMonitor {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OwnWindowsKeyboardMonitor)

public:
    explicit OwnWindowsKeyboardMonitor(QObject* parent = nullptr);
    ~OwnWindowsKeyboardMonitor() override;

    bool start(Handler& handler) override;
    void stop() override;
    bool grabKey(std::optional<KeyEvent>) override { return true; }
    bool reportsFnKey() const override { return false; }
    std::uint64_t currentModifierFlags() const override { return m_flags; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Handler* m_handler = nullptr;
    std::uint64_t m_flags = 0;
};
