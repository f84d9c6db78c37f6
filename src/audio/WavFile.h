#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// The samples of a WAV file as interleaved 32-bit floats in [-1, 1]: integer
// PCM of 8, 16, 24 or 32 bits and floating point of 32 or 64 bits, plain or
// in the extensible header, any rate and channel count.
class WavFile {
public:
    struct Audio {
        std::vector<float> frames; // interleaved, channelCount values a frame
        double sampleRate = 0.0;
        int channelCount = 0;
    };
    struct Result {
        std::optional<Audio> audio;
        // A German sentence naming the file when there is no audio.
        QString error;
    };

    static Result read(const QString& path);
    // The file's bytes; name is what the error sentences call it.
    static Result parse(const QByteArray& bytes, const QString& name);
};
