#pragma once

#include "os/AudioOutput.h"

#include <memory>

// Short mono sounds on the sound server's default output through Qt
// Multimedia, played from a thread of their own so a busy main thread cannot
// starve the stream. The samples go out as 32-bit floats, or as 16-bit
// integers when the device does not take floats.
class QtAudioOutput final : public AudioOutput {
public:
    QtAudioOutput();
    ~QtAudioOutput() override;

    QtAudioOutput(const QtAudioOutput&) = delete;
    QtAudioOutput& operator=(const QtAudioOutput&) = delete;

    bool isRunning() const override;
    bool start(int sampleRate) override;
    void play(std::shared_ptr<const std::vector<float>> samples) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
