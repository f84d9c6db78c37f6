#pragma once

#include <QByteArray>

#include <optional>

// What the PulseAudio server (or PipeWire's PulseAudio service) calls its
// default devices. Asked fresh on every call; a few milliseconds.
struct PulseServerInfo {
    QByteArray defaultSourceName;
    QByteArray defaultSinkName;

    // None when no server answers within about a second.
    static std::optional<PulseServerInfo> query();
};
