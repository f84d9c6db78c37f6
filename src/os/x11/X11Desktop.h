#pragma once

#include "core/TimerSource.h"
#include "os/DesktopServices.h"
#include "os/linux/AtspiCaretLocator.h"
#include "os/x11/InjectedKeyLedger.h"
#include "os/x11/QtClipboardPasteboard.h"
#include "os/x11/X11CompositingProbe.h"
#include "os/x11/X11EventPoster.h"
#include "os/x11/X11KeyboardMonitor.h"
#include "os/x11/X11PermissionProbe.h"
#include "os/x11/X11Workspace.h"

#include <functional>

// The X11 desktop services, wired together: the keyboard monitor and the
// event poster share the ledger of injected keys, so our own typing never
// reaches the hotkey. The caret comes from the accessibility bus; its
// locator starts with the session so it hears the focus changes from the
// beginning.
class X11Desktop final : public DesktopServices {
public:
    X11Desktop(TimerSource& timers, AudioInput& microphone, std::function<void()> showHelp);
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    X11KeyboardMonitor* keyboardMonitor() override { return &m_keyboardMonitor; }
    X11EventPoster& eventPoster() override { return m_eventPoster; }
    QtClipboardPasteboard& pasteboard() override { return m_pasteboard; }
    X11Workspace& workspace() override { return m_workspace; }
    X11PermissionProbe& permissionProbe() override { return m_permissionProbe; }
    AtspiCaretLocator& caretLocator() override { return m_caretLocator; }
    X11CompositingProbe& compositingProbe() override { return m_compositing; }

private:
    InjectedKeyLedger m_ledger;
    X11KeyboardMonitor m_keyboardMonitor;
    X11EventPoster m_eventPoster;
    QtClipboardPasteboard m_pasteboard;
    X11Workspace m_workspace;
    X11PermissionProbe m_permissionProbe;
    AtspiCaretLocator m_caretLocator;
    X11CompositingProbe m_compositing;
};
