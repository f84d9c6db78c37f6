#pragma once

#include "core/TimerSource.h"
#include "os/EventPoster.h"
#include "os/x11/TypingPlan.h"

#include <functional>
#include <memory>

class Pasteboard;
class QMimeData;
class RemoteDesktopPortal;

// Posts keys through the desktop's RemoteDesktop portal, by keysym: the
// desktop finds the key of its current layout. A keysym the layout lacks
// cannot be sent that way, so a text with such a character is pasted
// instead (the clipboard's previous content, every format of it, comes back
// shortly after).
class PortalEventPoster final : public EventPoster {
public:
    using KeymapSource = std::function<TypingPlan::Keymap()>;

    // `unavailable` runs when a text or key cannot be sent because the
    // desktop has not granted the keyboard; a text is then left on the
    // clipboard, so nothing dictated is lost.
    PortalEventPoster(RemoteDesktopPortal& portal, Pasteboard& pasteboard, TimerSource& timers, KeymapSource keymap,
                      std::function<void()> unavailable);
    PortalEventPoster(const PortalEventPoster&) = delete;
    PortalEventPoster& operator=(const PortalEventPoster&) = delete;

    void postKeyEvent(std::uint16_t keyCode, bool keyDown, std::uint64_t flags, const QString& text) override;
    bool canPost() const override;

    static constexpr std::chrono::milliseconds restoreDelay{500};
    static constexpr std::chrono::milliseconds pasteReadTime{100};

private:
    void typeText(const QString& text);
    void pasteText(const QString& text);
    void restoreClipboard();
    void modifiers(std::uint64_t flags, bool down);

    RemoteDesktopPortal& m_portal;
    Pasteboard& m_pasteboard;
    KeymapSource m_keymap;
    std::function<void()> m_unavailable;
    std::unique_ptr<Timer> m_restoreTimer;
    std::shared_ptr<QMimeData> m_saved;
    long long m_ourChange = -1;
    bool m_textKeyDown = false;
};
