#pragma once

#include "os/LoginItem.h"

// A login item the test switches, or makes fail with a message.
class FakeLoginItem final : public LoginItem {
public:
    bool isEnabled() const override { return enabled; }
    std::optional<QString> enable() override
    {
        ++enables;
        if (failure)
            return failure;
        enabled = true;
        return std::nullopt;
    }
    std::optional<QString> disable() override
    {
        ++disables;
        if (failure)
            return failure;
        enabled = false;
        return std::nullopt;
    }

    bool enabled = false;
    std::optional<QString> failure;
    int enables = 0;
    int disables = 0;
};
