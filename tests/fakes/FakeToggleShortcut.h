#pragma once

#include "os/ToggleShortcut.h"

#include <optional>
#include <vector>

// A desktop's toggle shortcut that the test tells whether it is needed.
// Changes are done at once, unless held: then they wait for finish().
class FakeToggleShortcut final : public ToggleShortcut {
public:
    bool isNeeded() const override { return needed; }
    bool exists() const override { return boundKey.has_value(); }
    bool isBoundTo(const HotkeyConfiguration& key) const override { return boundKey == key; }
    bool isBusy() const override { return pending.has_value(); }
    QString problem() const override { return failure; }
    void bind(const HotkeyConfiguration& key) override
    {
        binds.push_back(key);
        change(key);
    }
    void remove() override
    {
        ++removes;
        change(std::nullopt);
    }
    void setChangeHandler(std::function<void()> handler) override { changed = std::move(handler); }

    void setNeeded(bool isNeeded)
    {
        needed = isNeeded;
        notify();
    }
    void finish()
    {
        boundKey = *pending;
        pending.reset();
        notify();
    }

    bool needed = false;
    bool hold = false;
    QString failure;
    std::optional<HotkeyConfiguration> boundKey;
    std::vector<HotkeyConfiguration> binds;
    int removes = 0;

private:
    void change(std::optional<HotkeyConfiguration> key)
    {
        pending = key;
        if (hold)
            notify();
        else
            finish();
    }
    void notify()
    {
        if (changed)
            changed();
    }

    std::optional<std::optional<HotkeyConfiguration>> pending;
    std::function<void()> changed;
};
