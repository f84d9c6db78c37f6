#pragma once

#include <QString>

#include <optional>
#include <vector>

// German speech from espeak-ng, made at test time.
struct SpeechWav {
    double sampleRate = 0.0;
    std::vector<float> samples; // mono

    // Writes the WAV espeak-ng makes of `text` to `path` and reads it back;
    // none when espeak-ng is missing or fails.
    static std::optional<SpeechWav> make(const QString& path, const QString& text);

    // The samples at 16 kHz.
    std::vector<float> at16kHz() const;
};
