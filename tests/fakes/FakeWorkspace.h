#pragma once

#include "os/Workspace.h"

#include <algorithm>
#include <optional>
#include <vector>

// A desktop whose front application, activations and ended applications the
// test sets and reads.
class FakeWorkspace final : public Workspace {
public:
    std::optional<RunningApplication> frontmostApplication() const override { return front; }
    bool isActive(const RunningApplication& app) const override { return front && *front == app; }
    bool isTerminated(const RunningApplication& app) const override
    {
        return std::find(terminated.begin(), terminated.end(), app) != terminated.end();
    }
    void activate(const RunningApplication& app) override
    {
        activated.push_back(app);
        if (canActivate)
            front = app;
    }

    std::optional<RunningApplication> front;
    std::vector<RunningApplication> terminated;
    std::vector<RunningApplication> activated;
    // Wayland lets no program bring another one to the front.
    bool canActivate = true;
};
