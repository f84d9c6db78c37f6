#pragma once

#include <vector>

// Receives the capture's converted blocks on the main thread.
class AudioCaptureDelegate {
public:
    virtual ~AudioCaptureDelegate() = default;

    // 32-bit float samples at 16000 Hz, one channel; the receiver owns them.
    virtual void didCaptureSamples(std::vector<float> samples) = 0;
};
