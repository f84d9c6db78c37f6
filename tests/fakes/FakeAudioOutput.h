#pragma once

#include "os/AudioOutput.h"

#include <memory>
#include <vector>

// A speaker that keeps what it was asked to play.
class FakeAudioOutput final : public AudioOutput {
public:
    bool isRunning() const override { return running; }
    bool start(int sampleRate) override
    {
        ++starts;
        startedRate = sampleRate;
        running = canStart;
        return running;
    }
    void play(std::shared_ptr<const std::vector<float>> samples) override { played.push_back(std::move(samples)); }

    int chimes() const { return static_cast<int>(played.size()); }

    bool canStart = true;
    bool running = false;
    int starts = 0;
    int startedRate = 0;
    std::vector<std::shared_ptr<const std::vector<float>>> played;
};
