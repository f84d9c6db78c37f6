#pragma once

#include "os/AudioInput.h"
#include "os/AudioInputSink.h"

#include <QString>

#include <algorithm>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

// A microphone whose frames the test hands over, each block on a thread of its
// own as a device does. Counts selections, starts and stops.
class FakeAudioInput final : public AudioInput {
public:
    AudioInputFormat selectDefaultInput() override
    {
        ++selections;
        return format;
    }
    std::optional<QString> start(std::shared_ptr<AudioInputSink> newSink, int maxBlockFrames) override
    {
        ++starts;
        blockFrames = maxBlockFrames;
        if (startError)
            return startError;
        sink = std::move(newSink);
        return std::nullopt;
    }
    void stop() override
    {
        ++stops;
        sink.reset();
    }
    bool canOpenDefaultInput() override { return format.channelCount > 0; }
    QList<AudioInputDevice> inputDevices() override { return devices; }
    void setPreferredDevice(const QString& id) override { preferredDevice = id; }

    bool isOpen() const { return sink != nullptr; }

    // One block of `frameCount` frames, every sample `value`.
    void deliver(std::size_t frameCount, float value = 0.5f)
    {
        const std::vector<float> frames(frameCount * static_cast<std::size_t>(format.channelCount), value);
        std::thread([&] {
            if (sink)
                sink->audioFrames(frames.data(), frameCount);
        }).join();
    }

    // `count` frames of `value` in blocks of 1365, the size a 48 kHz device's
    // 4096 frames become at 16 kHz.
    void speak(std::size_t count, float value = 0.3f)
    {
        while (count > 0 && sink) {
            const std::size_t block = std::min<std::size_t>(count, 1365);
            deliver(block, value);
            count -= block;
        }
    }

    AudioInputFormat format{16000.0, 1};
    std::optional<QString> startError;
    std::shared_ptr<AudioInputSink> sink;
    int selections = 0;
    QList<AudioInputDevice> devices;
    QString preferredDevice;
    int starts = 0;
    int stops = 0;
    int blockFrames = 0;
};
