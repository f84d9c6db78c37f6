#pragma once

#include "core/TimerSource.h"
#include "os/DesktopServices.h"
#include "os/gnome/GnomeToggleShortcut.h"
#include "os/linux/AtspiCaretLocator.h"
#include "os/linux/AtspiWorkspace.h"
#include "os/portal/GlobalShortcutsPortal.h"
#include "os/portal/PortalEventPoster.h"
#include "os/portal/PortalKeyBindingGuide.h"
#include "os/portal/PortalKeyboardMonitor.h"
#include "os/portal/PortalPermissionProbe.h"
#include "os/portal/RemoteDesktopPortal.h"
#include "os/wayland/DataControlPasteboard.h"
#include "os/wayland/WaylandConnection.h"
#include "os/x11/QtClipboardPasteboard.h"
#include "os/x11/X11CompositingProbe.h"
#include "os/x11/X11Connection.h"
#include "os/x11/X11Workspace.h"

#include <QDBusConnection>
#include <QString>

#include <functional>
#include <memory>

class AudioInput;

// A Wayland desktop without a virtual keyboard or key bindings of its own
// (GNOME, KDE Plasma): the dictation key comes from the GlobalShortcuts
// portal, keys go out through the RemoteDesktop portal. Our windows live on
// the desktop's X server (XWayland), where the window in front is known if
// it is an X11 one. The clipboard is the compositor's own through data
// control where it offers that (KDE Plasma: KWin hands an XWayland
// selection to Wayland programs only while an X11 window is active), else
// the selection on XWayland, which GNOME hands on without our window
// taking the focus.
class PortalDesktop final : public DesktopServices {
public:
    PortalDesktop(QDBusConnection bus, TimerSource& timers, AudioInput& microphone, std::function<void()> showHelp);
    PortalDesktop(const PortalDesktop&) = delete;
    PortalDesktop& operator=(const PortalDesktop&) = delete;

    PortalKeyboardMonitor* keyboardMonitor() override { return &m_keyboardMonitor; }
    PortalEventPoster& eventPoster() override { return m_eventPoster; }
    Pasteboard& pasteboard() override { return m_pasteboard; }
    AtspiWorkspace& workspace() override { return m_workspace; }
    PortalPermissionProbe& permissionProbe() override { return m_permissionProbe; }
    AtspiCaretLocator& caretLocator() override { return m_caretLocator; }
    X11CompositingProbe& compositingProbe() override { return m_compositing; }
    void setProblemHandler(std::function<void(const QString&)> handler) override;
    const PortalKeyBindingGuide* keyBindingGuide() const override { return &m_keyBindingGuide; }
    // GNOME's custom shortcut, where GNOME's settings are there.
    GnomeToggleShortcut* toggleShortcut() override { return m_toggleShortcut.get(); }

    // The German sentence for a portal failure (what happened, what to do).
    // `canMakeToggleShortcut`: Talvinko offers GNOME's shortcut instead.
    static QString describeShortcutsFailure(PortalFailure failure, bool canMakeToggleShortcut = false);
    static QString describeTypingFailure(PortalFailure failure);

private:
    void tell(const QString& problem);

    X11Connection m_connection;
    GlobalShortcutsPortal m_shortcuts;
    RemoteDesktopPortal m_remote;
    WaylandConnection m_wayland;
    DataControlPasteboard m_dataControlPasteboard{m_wayland};
    QtClipboardPasteboard m_x11Pasteboard;
    Pasteboard& m_pasteboard;
    PortalKeyboardMonitor m_keyboardMonitor;
    PortalKeyBindingGuide m_keyBindingGuide;
    PortalEventPoster m_eventPoster;
    // X11 programs through XWayland, the others through the accessibility bus.
    X11Workspace m_x11Workspace;
    AtspiWorkspace m_workspace{m_x11Workspace};
    PortalPermissionProbe m_permissionProbe;
    AtspiCaretLocator m_caretLocator;
    X11CompositingProbe m_compositing;
    std::unique_ptr<GnomeToggleShortcut> m_toggleShortcut;
    bool m_shortcutsUsable = true;
    std::optional<PortalFailure> m_typingFailure;
    std::function<void(const QString&)> m_problemHandler;
    QString m_untoldProblem;
};
