#pragma once

#include <memory>
#include <vector>

class AudioOutput;

// The start and stop chimes, synthesised once at construction and played on
// an output of their own. A chime cuts off the one still sounding. Failures
// are silent: without an output there is no sound, and the next chime tries
// again. Main thread only.
class FeedbackSounds {
public:
    static constexpr int kSampleRate = 44100;

    // The output must outlive the sounds; it is started at the first chime.
    explicit FeedbackSounds(AudioOutput& output);

    FeedbackSounds(const FeedbackSounds&) = delete;
    FeedbackSounds& operator=(const FeedbackSounds&) = delete;

    void playStart();
    void playStop();

    const std::vector<float>& startBuffer() const { return *m_startBuffer; }
    const std::vector<float>& stopBuffer() const { return *m_stopBuffer; }

private:
    void play(const std::shared_ptr<const std::vector<float>>& chime);

    AudioOutput& m_output;
    std::shared_ptr<const std::vector<float>> m_startBuffer;
    std::shared_ptr<const std::vector<float>> m_stopBuffer;
};
