#pragma once

#include "os/DesktopServices.h"
#include "os/Workspace.h"
#include "os/linux/AtspiCaretLocator.h"
#include "os/wayland/CompositorKeyBindingGuide.h"
#include "os/wayland/DataControlPasteboard.h"
#include "os/x11/OwnWindowsKeyboardMonitor.h"
#include "os/wayland/VirtualKeyboardPoster.h"
#include "os/wayland/WaylandConnection.h"
#include "os/wayland/WaylandPermissionProbe.h"

#include <functional>
#include <memory>

class AudioInput;

// The services of a wlroots Wayland session (sway, Hyprland, river, ...):
// the key comes as commands from the compositor's key binding (our own
// windows' keys serve to choose it), keys go out
// through the virtual keyboard, the clipboard through data control, and
// the window in front, and so where a caret is, is known where the
// compositor tells it (sway's IPC).
class WlrootsDesktop final : public DesktopServices {
public:
    struct Session {
        CompositorKeyBindingGuide::Compositor compositor = CompositorKeyBindingGuide::Compositor::other;
        // $SWAYSOCK; empty outside sway.
        QString swaySocket;
        // The program the key binding runs.
        QString programPath;
    };

    WlrootsDesktop(Session session, AudioInput& microphone, std::function<void()> showHelp);
    WlrootsDesktop(const WlrootsDesktop&) = delete;
    WlrootsDesktop& operator=(const WlrootsDesktop&) = delete;
    ~WlrootsDesktop() override;

    // False when the compositor lacks data control or the virtual keyboard.
    bool isUsable() const;

    KeyboardMonitor* keyboardMonitor() override { return &m_ownKeys; }
    EventPoster& eventPoster() override { return m_eventPoster; }
    Pasteboard& pasteboard() override { return m_pasteboard; }
    Workspace& workspace() override { return *m_workspace; }
    PermissionProbe& permissionProbe() override { return m_permissionProbe; }
    CaretLocator& caretLocator() override { return *m_caret; }
    CompositingProbe& compositingProbe() override { return *m_compositing; }
    const KeyBindingGuide* keyBindingGuide() const override { return &m_guide; }
    // Qt 6.4 makes every window of ours a toplevel the compositor places and
    // focuses like any other: the feedback needs surfaces of the layer shell,
    // and without it the tray alone shows the recording.
    bool showsRecordingFeedback() const override;
    PassiveSurfaceFactory passiveSurfaceFactory() override;

private:
    WaylandConnection m_connection;
    OwnWindowsKeyboardMonitor m_ownKeys;
    VirtualKeyboardPoster m_eventPoster;
    DataControlPasteboard m_pasteboard;
    std::unique_ptr<Workspace> m_workspace;
    WaylandPermissionProbe m_permissionProbe;
    AtspiCaretLocator m_windowCaret;
    std::unique_ptr<CaretLocator> m_caret;
    std::unique_ptr<CompositingProbe> m_compositing;
    CompositorKeyBindingGuide m_guide;
};
