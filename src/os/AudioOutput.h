#pragma once

#include <memory>
#include <vector>

// A playback stream on the default output device for short mono sounds.
// All calls come from the main thread.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    virtual bool isRunning() const = 0;

    // Picks the default output device for mono 32-bit float samples at
    // sampleRate. Returns false, and stays stopped, when there is no usable
    // output; a later start() tries again. Once running it stays running.
    virtual bool start(int sampleRate) = 0;

    // Cuts off the sound still playing, if any, and plays `samples` from
    // their first frame. Returns at once. Only while running.
    virtual void play(std::shared_ptr<const std::vector<float>> samples) = 0;
};
