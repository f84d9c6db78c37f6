#include "audio/Chime.h"
#include "audio/FeedbackSounds.h"
#include "fakes/FakeAudioOutput.h"

#include <gtest/gtest.h>

namespace {

TEST(FeedbackSounds, ChimesAreMadeOnceAndPlayedOnTheOutput)
{
    FakeAudioOutput output;
    FeedbackSounds sounds(output);
    EXPECT_EQ(output.starts, 0) << "the output starts at the first chime";
    EXPECT_EQ(sounds.startBuffer(), Chime::start().synthesize(44100.0));
    EXPECT_EQ(sounds.stopBuffer(), Chime::stop().synthesize(44100.0));

    sounds.playStart();
    sounds.playStop();
    sounds.playStart();
    EXPECT_EQ(output.starts, 1);
    EXPECT_EQ(output.startedRate, 44100);
    ASSERT_EQ(output.played.size(), 3u);
    EXPECT_EQ(output.played[0].get(), &sounds.startBuffer());
    EXPECT_EQ(output.played[1].get(), &sounds.stopBuffer());
    EXPECT_EQ(output.played[2].get(), &sounds.startBuffer());
}

TEST(FeedbackSounds, WithoutAnOutputChimesAreSilentAndTheNextOneTriesAgain)
{
    FakeAudioOutput output;
    output.canStart = false;
    FeedbackSounds sounds(output);
    sounds.playStart();
    EXPECT_TRUE(output.played.empty());
    output.canStart = true;
    sounds.playStop();
    EXPECT_EQ(output.starts, 2);
    ASSERT_EQ(output.played.size(), 1u);
    EXPECT_EQ(output.played[0].get(), &sounds.stopBuffer());
}

} // namespace
