#pragma once

#include "os/PassiveSurface.h"

#include <QString>

#include <functional>

class CaretLocator;
class CompositingProbe;
class EventPoster;
class KeyBindingGuide;
class KeyboardMonitor;
class Pasteboard;
class PermissionProbe;
class ToggleShortcut;
class Workspace;

// Everything Talvinko does across windows, as one desktop session offers it
// (X11, wlroots Wayland, GNOME or KDE through their portals). The program
// picks one set at start from the session; the coordinator and the windows
// see only these interfaces.
class DesktopServices {
public:
    virtual ~DesktopServices() = default;

    // Null where the desktop lets no program watch the keyboard (Wayland):
    // the push-to-talk key then comes as commands from a key binding.
    virtual KeyboardMonitor* keyboardMonitor() = 0;
    virtual EventPoster& eventPoster() = 0;
    virtual Pasteboard& pasteboard() = 0;
    virtual Workspace& workspace() = 0;
    virtual PermissionProbe& permissionProbe() = 0;
    virtual CaretLocator& caretLocator() = 0;
    virtual CompositingProbe& compositingProbe() = 0;

    // Problems the session meets while it runs (a consent refused in the
    // desktop's dialog, a portal that went away), each one German sentence
    // for the user; one told before a handler is set waits for it. X11 has
    // none of these.
    virtual void setProblemHandler(std::function<void(const QString&)> handler) { static_cast<void>(handler); }
    // Where the key comes as commands from a binding of the desktop's: how
    // the user binds it. Null where Talvinko watches the keyboard itself.
    virtual const KeyBindingGuide* keyBindingGuide() const { return nullptr; }
    // Where the desktop may report no key releases: the shortcut of its own
    // that Talvinko offers to create for dictating with two presses. Null
    // where no such shortcut can be made.
    virtual ToggleShortcut* toggleShortcut() { return nullptr; }
    // Whether the glowing edge and the caret badge can be shown: windows on
    // top of everything that never take the focus and let every click pass.
    virtual bool showsRecordingFeedback() const { return true; }
    // Where the desktop shows that feedback on surfaces of its own kind
    // (wlroots' layer shell), the maker of them; empty where Talvinko's Qt
    // windows serve (X11).
    virtual PassiveSurfaceFactory passiveSurfaceFactory() { return {}; }
};
