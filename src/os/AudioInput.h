#pragma once

#include "AudioInputDevice.h"
#include "AudioInputFormat.h"

#include <QList>

#include <QString>

#include <memory>
#include <optional>

class AudioInputSink;

// The default microphone, opened in its own format. All calls come from the
// main thread; frames reach the sink on a capture thread of the input's own.
class AudioInput {
public:
    virtual ~AudioInput() = default;

    // Picks the preferred device when it is there, otherwise the input
    // device the sound server currently calls its default, and returns its
    // native format; a zero format when there is none. The next start()
    // opens this device.
    virtual AudioInputFormat selectDefaultInput() = 0;

    // The microphones the sound server offers now (no monitors of outputs).
    virtual QList<AudioInputDevice> inputDevices() = 0;
    // The device selectDefaultInput() prefers; empty for the default.
    virtual void setPreferredDevice(const QString& id) = 0;

    // Opens the selected device in its native format and delivers its frames
    // in blocks of at most maxBlockFrames frames. On failure nothing stays
    // open and the sink is released; the result is the device's error.
    virtual std::optional<QString> start(std::shared_ptr<AudioInputSink> sink, int maxBlockFrames) = 0;

    // Closes the device. When this returns the sink gets no more calls and
    // has been released. Does nothing when not started.
    virtual void stop() = 0;

    // Whether a default input device exists and can be opened (Linux has no
    // microphone prompt). May block briefly while the device is tried.
    virtual bool canOpenDefaultInput() = 0;
};
