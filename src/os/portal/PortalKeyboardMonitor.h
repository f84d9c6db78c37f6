#pragma once

#include "os/KeyboardMonitor.h"
#include "os/portal/GlobalShortcutsPortal.h"
#include "os/x11/OwnWindowsKeyboardMonitor.h"

#include <QObject>
#include <QString>

#include <optional>

// The dictation key through the desktop's GlobalShortcuts portal. Only the
// key we bind is seen: it is bound twice, plain and with Shift added (the
// desktop reports which of the two is held, so a release with Shift is told
// apart), and each press and release of either arrives as the key's
// key-down and key-up. Keys typed into our own windows arrive as well, so
// that the set-up and the settings can record a key (the desktop keeps the
// bound key itself from every window, ours included). The desktop may assign other triggers; the ones it
// chose are shown to the user. When the portal goes away while the key is
// held, the release is reported at once, so no recording waits for a
// release that can never come.
class PortalKeyboardMonitor final : public QObject, public KeyboardMonitor {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PortalKeyboardMonitor)

public:
    static const QString dictationId;
    static const QString dictationWithShiftId;

    explicit PortalKeyboardMonitor(GlobalShortcutsPortal& portal, QObject* parent = nullptr);

    bool start(Handler& handler) override;
    void stop() override;
    bool grabKey(std::optional<KeyEvent> key) override;
    bool reportsFnKey() const override { return false; }
    std::uint64_t currentModifierFlags() const override;

    // The portal's notation of a key with its modifiers ("CTRL+SHIFT+F9");
    // empty for a key it cannot name.
    static QString triggerFor(const KeyEvent& key);

private:
    void press(bool withShift);
    void release();

    GlobalShortcutsPortal& m_portal;
    OwnWindowsKeyboardMonitor m_ownKeys;
    Handler* m_handler = nullptr;
    std::optional<KeyEvent> m_key;
    bool m_down = false;
    bool m_shiftHeld = false;
};
