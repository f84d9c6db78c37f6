#pragma once

#include "core/TimerSource.h"
#include "os/x11/InjectedKeyLedger.h"
#include "os/x11/QtClipboardPasteboard.h"
#include "os/x11/X11EventPoster.h"
#include "os/x11/X11KeyboardMonitor.h"
#include "os/x11/X11PermissionProbe.h"
#include "os/x11/X11Workspace.h"

#include <functional>

// The X11 desktop services, wired together: the keyboard monitor and the
// event poster share the ledger of injected keys, so our own typing never
// reaches the hotkey.
class X11Desktop {
public:
    X11Desktop(TimerSource& timers, AudioInput& microphone, std::function<void()> showHelp);
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    X11KeyboardMonitor& keyboardMonitor() { return m_keyboardMonitor; }
    X11EventPoster& eventPoster() { return m_eventPoster; }
    QtClipboardPasteboard& pasteboard() { return m_pasteboard; }
    X11Workspace& workspace() { return m_workspace; }
    X11PermissionProbe& permissionProbe() { return m_permissionProbe; }

private:
    InjectedKeyLedger m_ledger;
    X11KeyboardMonitor m_keyboardMonitor;
    X11EventPoster m_eventPoster;
    QtClipboardPasteboard m_pasteboard;
    X11Workspace m_workspace;
    X11PermissionProbe m_permissionProbe;
};
