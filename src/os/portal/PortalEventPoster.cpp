#include "PortalEventPoster.h"

#include "os/KeyEvent.h"
#include "os/Pasteboard.h"
#include "os/portal/RemoteDesktopPortal.h"
#include "os/x11/X11KeyTable.h"

#include <QMimeData>

#include <X11/keysym.h>

#include <algorithm>

PortalEventPoster::PortalEventPoster(RemoteDesktopPortal& portal, Pasteboard& pasteboard, TimerSource& timers,
                                     KeymapSource keymap, std::function<void()> unavailable)
    : m_portal(portal)
    , m_pasteboard(pasteboard)
    , m_keymap(std::move(keymap))
    , m_unavailable(std::move(unavailable))
    , m_restoreTimer(timers.createTimer())
{
}

void PortalEventPoster::postKeyEvent(std::uint16_t keyCode, bool keyDown, std::uint64_t flags, const QString& text)
{
    if (!m_portal.isStarted()) {
        if (keyDown && !text.isEmpty())
            m_pasteboard.setString(text);
        if (keyDown && m_unavailable)
            m_unavailable();
        m_textKeyDown = false;
        return;
    }
    if (!text.isEmpty()) {
        if (keyDown) {
            typeText(text);
            m_textKeyDown = true;
        }
        return;
    }
    if (!keyDown && m_textKeyDown) {
        m_textKeyDown = false;
        return;
    }
    const unsigned long keysym = X11KeyTable::keysym(keyCode);
    if (keysym == 0)
        return;
    if (keyDown)
        modifiers(flags, true);
    m_portal.keysym(static_cast<int>(keysym), keyDown);
    if (!keyDown)
        modifiers(flags, false);
}

bool PortalEventPoster::canPost() const { return m_portal.isStarted(); }

void PortalEventPoster::modifiers(std::uint64_t flags, bool down)
{
    // Command shortcuts are Control ones on Linux.
    if (flags & (KeyFlags::control | KeyFlags::command))
        m_portal.keysym(XK_Control_L, down);
    if (flags & KeyFlags::shift)
        m_portal.keysym(XK_Shift_L, down);
    if (flags & KeyFlags::option)
        m_portal.keysym(XK_Alt_L, down);
}

void PortalEventPoster::typeText(const QString& text)
{
    std::u32string codePoints;
    for (const char32_t c : text.toUcs4())
        codePoints.push_back(c);
    const std::vector<TypingPlan::Step> steps = TypingPlan::plan(codePoints, m_keymap());
    if (std::any_of(steps.begin(), steps.end(), [](const TypingPlan::Step& step) { return step.keycode == 0; })) {
        pasteText(text);
        return;
    }
    for (const TypingPlan::Step& step : steps) {
        if (step.shift)
            m_portal.keysym(XK_Shift_L, true);
        m_portal.keysym(static_cast<int>(step.keysym), true);
        m_portal.keysym(static_cast<int>(step.keysym), false);
        if (step.shift)
            m_portal.keysym(XK_Shift_L, false);
    }
}

void PortalEventPoster::pasteText(const QString& text)
{
    // The clipboard changes only when the keys before have gone out, so an
    // earlier slice's paste is not handed this slice's text.
    m_portal.then(
        [this, text] {
            // An earlier paste's clipboard comes back first, or its content
            // would be lost behind ours.
            if (m_restoreTimer->isActive()) {
                m_restoreTimer->stop();
                restoreClipboard();
            }
            m_saved = m_pasteboard.snapshot();
            m_pasteboard.setString(text);
            m_ourChange = m_pasteboard.changeCount();
        },
        std::chrono::milliseconds(0));
    m_portal.keysym(XK_Control_L, true);
    m_portal.keysym(XK_v, true);
    m_portal.keysym(XK_v, false);
    m_portal.keysym(XK_Control_L, false);
    // The application reads the clipboard after the key: give it that time
    // before anything changes the clipboard again.
    m_portal.then([this] { m_restoreTimer->start(restoreDelay, false, [this] { restoreClipboard(); }); },
                  pasteReadTime);
}

void PortalEventPoster::restoreClipboard()
{
    // Something copied after our paste is newer than what we saved.
    if (m_saved && m_pasteboard.changeCount() == m_ourChange)
        m_pasteboard.restore(*m_saved);
    m_saved.reset();
}
