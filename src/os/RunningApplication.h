#pragma once

#include <QString>

#include <cstdint>

// An application as the desktop knows it: its top-level window, process and
// identity (bundle identifier on macOS, WM_CLASS class on X11).
struct RunningApplication {
    std::uint64_t window = 0;
    qint64 processIdentifier = 0;
    QString bundleIdentifier;

    friend bool operator==(const RunningApplication&, const RunningApplication&) = default;
};
