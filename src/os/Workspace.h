#pragma once

#include "os/RunningApplication.h"

#include <optional>

// The desktop's running applications: which one is in front, and bringing
// one back to the front.
class Workspace {
public:
    virtual ~Workspace() = default;

    virtual std::optional<RunningApplication> frontmostApplication() const = 0;
    virtual bool isActive(const RunningApplication& app) const = 0;
    virtual bool isTerminated(const RunningApplication& app) const = 0;
    virtual void activate(const RunningApplication& app) = 0;
};
