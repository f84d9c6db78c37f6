#include "audio/SilenceFloor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A recording of `seconds` whose windows all have the RMS level `db`, with
// one louder window of `peakDb` in the middle when given.
std::vector<float> recording(double seconds, double db, std::optional<double> peakDb = std::nullopt)
{
    std::vector<float> samples(static_cast<std::size_t>(seconds * 16000), 0.0f);
    const auto amplitude = [](double level) { return static_cast<float>(std::pow(10.0, level / 20.0)); };
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = (i % 2 ? 1.0f : -1.0f) * amplitude(db); // a square wave: RMS = amplitude
    if (peakDb) {
        const std::size_t start = samples.size() / 2 / 512 * 512;
        for (std::size_t i = start; i < start + 512 && i < samples.size(); ++i)
            samples[i] = (i % 2 ? 1.0f : -1.0f) * amplitude(*peakDb);
    }
    return samples;
}

struct LevelCase {
    const char* name;
    double seconds;
    double levelDb;
    std::optional<double> peakDb;
    double sensitivity;
    bool silent;
};

class SilenceFloorLevels : public ::testing::TestWithParam<LevelCase> {};

TEST_P(SilenceFloorLevels, DecideByTheLoudestWindow)
{
    const LevelCase& c = GetParam();
    const std::vector<float> samples = recording(c.seconds, c.levelDb, c.peakDb);
    EXPECT_NEAR(SilenceFloor::loudestWindowLevel(samples), c.peakDb.value_or(c.levelDb), 0.01);
    EXPECT_EQ(SilenceFloor::isSilent(samples, c.sensitivity), c.silent);
}

// The measured levels of docs/silence.md, at the default sensitivity and at
// both ends of the slider.
INSTANTIATE_TEST_SUITE_P(
    Measured, SilenceFloorLevels,
    ::testing::Values(LevelCase{"speech", 3.0, -33.2, -13.5, 0.5, false},
                      LevelCase{"speechMinus20dB", 3.0, -53.1, -33.5, 0.5, false},
                      LevelCase{"quietRoom", 3.0, -61.6, std::nullopt, 0.5, true},
                      LevelCase{"louderRoom", 3.0, -50.1, -44.7, 0.5, true},
                      LevelCase{"trueSilence", 0.5, -97.0, std::nullopt, 0.5, true},
                      LevelCase{"shortSilence", 0.2, -97.0, std::nullopt, 0.5, true},
                      LevelCase{"louderRoomAtHighSensitivity", 3.0, -50.1, -44.7, 0.9, false},
                      LevelCase{"quietSpeechAtLowSensitivity", 3.0, -53.1, -33.5, 0.1, true},
                      LevelCase{"speechAtLowSensitivity", 3.0, -33.2, -13.5, 0.1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SilenceFloorTest, SensitivityMovesTheFloor)
{
    EXPECT_DOUBLE_EQ(SilenceFloor::floor(0.5), -40.0);
    EXPECT_DOUBLE_EQ(SilenceFloor::floor(0.9), -52.0);
    EXPECT_DOUBLE_EQ(SilenceFloor::floor(0.1), -28.0);
    EXPECT_DOUBLE_EQ(SilenceFloor::floor(7.0), SilenceFloor::floor(1.0));
    EXPECT_DOUBLE_EQ(SilenceFloor::floor(std::nan("")), -40.0);
}

TEST(SilenceFloorTest, DigitalSilenceAndEmptyReadAsQuietest)
{
    EXPECT_EQ(SilenceFloor::loudestWindowLevel(std::vector<float>(16000, 0.0f)), SilenceFloor::quietest);
    EXPECT_EQ(SilenceFloor::loudestWindowLevel({}), SilenceFloor::quietest);
    EXPECT_TRUE(SilenceFloor::isSilent({}, 0.9));
}

} // namespace
