#pragma once

#include "os/Workspace.h"
#include "os/wayland/SwayIpc.h"

#include <QJsonObject>
#include <QRect>

// The windows as sway knows them, through its IPC: the focused window of the
// tree is the one in front, a window is identified by its container id,
// named by its app_id (its X11 class under XWayland), and brought back with
// a focus command.
class SwayWorkspace final : public Workspace {
public:
    explicit SwayWorkspace(SwayIpc ipc);

    std::optional<RunningApplication> frontmostApplication() const override;
    bool isActive(const RunningApplication& app) const override;
    bool isTerminated(const RunningApplication& app) const override;
    void activate(const RunningApplication& app) override;

    // The focused window of a tree as get_tree gives it; none when the
    // focus is on no window (an empty workspace).
    static std::optional<RunningApplication> focusedWindow(const QJsonObject& tree);
    // Where the focused window's content is in sway's layout (its
    // container's rect moved by its window_rect, which is relative to it).
    static std::optional<QRect> focusedWindowContent(const QJsonObject& tree);
    // Whether a window with this container id is in the tree.
    static bool containsWindow(const QJsonObject& tree, std::uint64_t id);

private:
    std::optional<QJsonObject> tree() const;

    SwayIpc m_ipc;
};
