#include "audio/SampleRateConverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace {

// Interleaved frames of a sine with the same signal on every channel.
std::vector<float> sine(double frequency, double rate, int channels, std::size_t firstFrame, std::size_t frames,
                        float amplitude)
{
    std::vector<float> out(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(firstFrame + i) / rate;
        const auto value = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * frequency * t));
        for (int c = 0; c < channels; ++c)
            out[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] = value;
    }
    return out;
}

// Converts `blocks` blocks of blockFrames frames of a sine and returns the
// blocks.
std::vector<std::vector<float>> convertSine(SampleRateConverter& converter, double rate, int channels,
                                            std::size_t blockFrames, int blocks, double frequency = 1000.0)
{
    std::vector<std::vector<float>> out;
    for (int b = 0; b < blocks; ++b) {
        const std::vector<float> frames =
            sine(frequency, rate, channels, static_cast<std::size_t>(b) * blockFrames, blockFrames, 0.5f);
        std::optional<std::vector<float>> block = converter.convert(frames.data(), blockFrames);
        EXPECT_TRUE(block.has_value());
        out.push_back(block.value_or(std::vector<float>{}));
    }
    return out;
}

// Magnitude of the DFT of `samples` at `frequency`, scaled to the sine's
// amplitude.
double amplitudeAt(const std::vector<float>& samples, double frequency, double rate)
{
    std::complex<double> sum;
    for (std::size_t i = 0; i < samples.size(); ++i)
        sum += static_cast<double>(samples[i])
               * std::polar(1.0, -2.0 * std::numbers::pi * frequency * static_cast<double>(i) / rate);
    return 2.0 * std::abs(sum) / static_cast<double>(samples.size());
}

struct FormatCase {
    double rate;
    int channels;
    std::size_t blockLength;
};

class ConverterFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ConverterFormats, EveryBlockOf4096FramesHasTheCapacityLength)
{
    const FormatCase c = GetParam();
    auto converter = SampleRateConverter::create(c.rate, c.channels);
    ASSERT_TRUE(converter);
    EXPECT_EQ(converter->capacityFor(4096), c.blockLength);
    for (const std::vector<float>& block : convertSine(*converter, c.rate, c.channels, 4096, 60))
        EXPECT_EQ(block.size(), c.blockLength);
}

TEST_P(ConverterFormats, A1kHzSineKeepsItsFrequencyAndLevel)
{
    const FormatCase c = GetParam();
    auto converter = SampleRateConverter::create(c.rate, c.channels);
    ASSERT_TRUE(converter);
    std::vector<float> out;
    for (const std::vector<float>& block : convertSine(*converter, c.rate, c.channels, 4096, 40))
        out.insert(out.end(), block.begin(), block.end());
    // Leave out the silent lead-in and the filter's start; keep 0.5 s.
    const std::vector<float> steady(out.begin() + 4000, out.begin() + 12000);

    EXPECT_NEAR(amplitudeAt(steady, 1000.0, 16000.0), 0.5, 0.005);
    EXPECT_LT(amplitudeAt(steady, 980.0, 16000.0), 0.02);
    EXPECT_LT(amplitudeAt(steady, 1020.0, 16000.0), 0.02);
    double energy = 0.0;
    for (float s : steady)
        energy += static_cast<double>(s) * s;
    EXPECT_NEAR(std::sqrt(energy / static_cast<double>(steady.size())), 0.5 / std::numbers::sqrt2, 0.004);
}

TEST_P(ConverterFormats, ZeroFramesGiveAnEmptyBlock)
{
    const FormatCase c = GetParam();
    auto converter = SampleRateConverter::create(c.rate, c.channels);
    ASSERT_TRUE(converter);
    const std::optional<std::vector<float>> block = converter->convert(nullptr, 0);
    ASSERT_TRUE(block.has_value());
    EXPECT_TRUE(block->empty());
}

INSTANTIATE_TEST_SUITE_P(Rates, ConverterFormats,
                         ::testing::Values(FormatCase{48000.0, 2, 1365}, FormatCase{48000.0, 1, 1365},
                                           FormatCase{44100.0, 2, 1486}, FormatCase{44100.0, 1, 1486},
                                           FormatCase{16000.0, 1, 4096}, FormatCase{16000.0, 2, 4096}));

TEST(SampleRateConverter, SixteenKilohertzMonoPassesThroughUnchanged)
{
    auto converter = SampleRateConverter::create(16000.0, 1);
    ASSERT_TRUE(converter);
    const std::vector<float> frames = sine(440.0, 16000.0, 1, 0, 1000, 0.3f);
    EXPECT_EQ(converter->convert(frames.data(), frames.size()), frames);
}

TEST(SampleRateConverter, StereoIsMixedDownToTheMeanOfTheChannels)
{
    auto converter = SampleRateConverter::create(16000.0, 2);
    ASSERT_TRUE(converter);
    const std::vector<float> frames{0.5f, -0.5f, 1.0f, 0.0f, -0.25f, -0.75f};
    EXPECT_EQ(converter->convert(frames.data(), 3), (std::vector<float>{0.0f, 0.5f, -0.5f}));
}

TEST(SampleRateConverter, BlockBordersDoNotChangeTheSignal)
{
    // The same stream cut into other block sizes gives the same samples: the
    // resampler's state carries over, nothing is restarted at a border.
    const std::vector<float> stream = sine(1000.0, 48000.0, 1, 0, 48000, 0.5f);
    std::vector<float> whole;
    std::vector<float> pieces;
    auto one = SampleRateConverter::create(48000.0, 1);
    auto other = SampleRateConverter::create(48000.0, 1);
    for (std::size_t at = 0; at < stream.size(); at += 4096) {
        const std::size_t n = std::min<std::size_t>(4096, stream.size() - at);
        std::optional<std::vector<float>> block = one->convert(stream.data() + at, n);
        whole.insert(whole.end(), block->begin(), block->end());
    }
    for (std::size_t at = 0, n = 1; at < stream.size(); at += n, n = n * 7 % 3001 + 1) {
        n = std::min(n, stream.size() - at);
        std::optional<std::vector<float>> block = other->convert(stream.data() + at, n);
        pieces.insert(pieces.end(), block->begin(), block->end());
    }
    const std::size_t common = std::min(whole.size(), pieces.size());
    ASSERT_GT(common, 15000u);
    for (std::size_t i = 0; i < common; ++i)
        ASSERT_EQ(whole[i], pieces[i]) << "sample " << i;
}

TEST(SampleRateConverter, NonsensicalFormatsAreRefused)
{
    EXPECT_FALSE(SampleRateConverter::create(0.0, 1));
    EXPECT_FALSE(SampleRateConverter::create(-48000.0, 1));
    EXPECT_FALSE(SampleRateConverter::create(std::nan(""), 1));
    EXPECT_FALSE(SampleRateConverter::create(HUGE_VAL, 1));
    EXPECT_FALSE(SampleRateConverter::create(48000.0, 0));
}

TEST(SampleRateConverter, ABlockWithoutASensibleCapacityIsDropped)
{
    // 4096 frames at 0.001 Hz would be 65 536 000 000 output samples.
    auto converter = SampleRateConverter::create(0.001, 1);
    ASSERT_TRUE(converter);
    const std::vector<float> frames(4096, 0.1f);
    EXPECT_FALSE(converter->capacityFor(4096));
    EXPECT_FALSE(converter->convert(frames.data(), frames.size()));
}

} // namespace
