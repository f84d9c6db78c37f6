#pragma once

class CaretLocator;
class CompositingProbe;
class EventPoster;
class KeyboardMonitor;
class Pasteboard;
class PermissionProbe;
class Workspace;

// Everything Talvinko does across windows, as one desktop session offers it
// (X11 today). The program picks one set at start from the session; the
// coordinator and the windows see only these interfaces.
class DesktopServices {
public:
    virtual ~DesktopServices() = default;

    virtual KeyboardMonitor& keyboardMonitor() = 0;
    virtual EventPoster& eventPoster() = 0;
    virtual Pasteboard& pasteboard() = 0;
    virtual Workspace& workspace() = 0;
    virtual PermissionProbe& permissionProbe() = 0;
    virtual CaretLocator& caretLocator() = 0;
    virtual CompositingProbe& compositingProbe() = 0;
};
