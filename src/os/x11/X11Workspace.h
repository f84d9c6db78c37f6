#pragma once

#include "os/Workspace.h"
#include "os/x11/X11Connection.h"

// The front application from the window manager's EWMH hints: the active
// window, its process and its WM_CLASS class as identity. Activation asks
// the window manager, as a pager would.
class X11Workspace final : public Workspace {
public:
    X11Workspace() = default;

    std::optional<RunningApplication> frontmostApplication() const override;
    bool isActive(const RunningApplication& app) const override;
    bool isTerminated(const RunningApplication& app) const override;
    void activate(const RunningApplication& app) override;

private:
    unsigned long activeWindow() const;

    X11Connection m_connection;
};
