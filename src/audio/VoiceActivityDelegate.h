#pragma once

#include <vector>

// Receives closed speech segments on the main thread.
class VoiceActivityDelegate {
public:
    virtual ~VoiceActivityDelegate() = default;

    // 16 kHz mono samples, a whole number of 512-sample windows; the
    // receiver owns them.
    virtual void didDetectSpeechSegment(std::vector<float> samples) = 0;
};
