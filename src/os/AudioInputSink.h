#pragma once

#include <cstddef>

// Receives the frames of a running input, on the input's capture thread.
class AudioInputSink {
public:
    virtual ~AudioInputSink() = default;

    // `frames` holds frameCount frames of interleaved 32-bit float samples in
    // the format the input was started with; valid only during the call.
    virtual void audioFrames(const float* frames, std::size_t frameCount) = 0;
};
