#include "FeedbackSounds.h"

#include "Chime.h"
#include "os/AudioOutput.h"

FeedbackSounds::FeedbackSounds(AudioOutput& output)
    : m_output(output)
    , m_startBuffer(std::make_shared<const std::vector<float>>(Chime::start().synthesize(kSampleRate)))
    , m_stopBuffer(std::make_shared<const std::vector<float>>(Chime::stop().synthesize(kSampleRate)))
{
}

void FeedbackSounds::playStart()
{
    play(m_startBuffer);
}

void FeedbackSounds::playStop()
{
    play(m_stopBuffer);
}

void FeedbackSounds::play(const std::shared_ptr<const std::vector<float>>& chime)
{
    if (chime->empty())
        return;
    if (!m_output.isRunning() && !m_output.start(kSampleRate))
        return;
    m_output.play(chime);
}
