#pragma once

#include "AtspiSession.h"
#include "os/Workspace.h"

#include <functional>
#include <optional>

// The window in front on desktops whose X server only knows the X11
// programs (GNOME and KDE on Wayland, through XWayland): the X11 window in
// front when there is one, else the window the accessibility bus reports
// active (native Wayland programs that expose themselves there, as GTK and
// Qt programs do). Its identity is the program's name (programName), which
// for terminals is the name the paste table knows. Wayland lets no program
// bring another one to the front, so such a window is never activated.
class AtspiWorkspace final : public Workspace {
public:
    using ActiveWindow = std::function<std::optional<AtspiWindow>()>;

    // activeWindow: the bus's active window (AtspiSession's by default).
    explicit AtspiWorkspace(Workspace& x11, ActiveWindow activeWindow = {});

    std::optional<RunningApplication> frontmostApplication() const override;
    bool isActive(const RunningApplication& app) const override;
    bool isTerminated(const RunningApplication& app) const override;
    void activate(const RunningApplication& app) override;

    static bool isBusWindow(const RunningApplication& app) { return (app.window & AtspiSession::windowIdBit) != 0; }

    // The name of the program behind a window: its executable's file name
    // ("gnome-terminal-server", "kgx", "konsole"), which unlike the name an
    // application gives itself on the bus is not translated; the bus's name
    // for programs run by an interpreter (a Python terminal's executable is
    // "python3") or when the executable cannot be read.
    static QString programName(const QString& executable, const QString& busName);

private:
    Workspace& m_x11;
    ActiveWindow m_activeWindow;
};
