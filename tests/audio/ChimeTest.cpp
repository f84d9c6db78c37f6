#include "audio/Chime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

struct EnvelopeCase {
    bool start;
    std::int64_t frame;
    float envelope;
};

class ChimeEnvelope : public ::testing::TestWithParam<EnvelopeCase> {};

TEST_P(ChimeEnvelope, HasTheGainOfItsFrame)
{
    const EnvelopeCase c = GetParam();
    const Chime chime = c.start ? Chime::start() : Chime::stop();
    EXPECT_FLOAT_EQ(chime.envelope(c.frame, 44100.0), c.envelope);
}

constexpr float squared(float x) { return x * x; }

INSTANTIATE_TEST_SUITE_P(
    Frames, ChimeEnvelope,
    ::testing::Values(EnvelopeCase{true, 0, 0.0f}, EnvelopeCase{true, 440, squared(440.0f / 441.0f)},
                      EnvelopeCase{true, 441, 1.0f}, EnvelopeCase{true, 3087, 1.0f},
                      EnvelopeCase{true, 3088, squared(3527.0f / 3528.0f)},
                      EnvelopeCase{true, 6614, squared(1.0f / 3528.0f)}, EnvelopeCase{false, 0, 0.0f},
                      EnvelopeCase{false, 441, 1.0f}, EnvelopeCase{false, 2646, 1.0f},
                      EnvelopeCase{false, 2647, squared(2645.0f / 2646.0f)},
                      EnvelopeCase{false, 5291, squared(1.0f / 2646.0f)}));

struct ChimeCase {
    bool start;
    std::size_t frames;
    double bound;
};

class ChimeSamples : public ::testing::TestWithParam<ChimeCase> {};

TEST_P(ChimeSamples, HaveTheirLengthAndStayWithinTheirBound)
{
    const ChimeCase c = GetParam();
    const Chime chime = c.start ? Chime::start() : Chime::stop();
    const std::vector<float> samples = chime.synthesize(44100.0);
    ASSERT_EQ(samples.size(), c.frames);
    EXPECT_EQ(samples.front(), 0.0f);
    float peak = 0.0f;
    for (float s : samples)
        peak = std::max(peak, std::abs(s));
    EXPECT_LE(peak, c.bound);
    EXPECT_GT(peak, c.bound * 0.5);
}

INSTANTIATE_TEST_SUITE_P(Chimes, ChimeSamples,
                         ::testing::Values(ChimeCase{true, 6615, 0.25 * (1.0 + 1.0 / 2 + 1.0 / 3) / 3},
                                           ChimeCase{false, 5292, 0.2 * 0.75}));

TEST(Chime, SamplesAreTheWeightedPartialsUnderTheEnvelope)
{
    const Chime chime = Chime::start();
    const std::vector<float> samples = chime.synthesize(44100.0);
    for (std::int64_t i : {100, 1000, 2000, 5000}) {
        const double t = static_cast<double>(i) / 44100.0;
        double mix = 0.0;
        for (int k = 0; k < 3; ++k)
            mix += std::sin((t + 0.002 * k) * 2.0 * std::numbers::pi * chime.frequencies[static_cast<std::size_t>(k)])
                   / (k + 1);
        const double expected = mix / 3.0 * chime.envelope(i, 44100.0) * 0.25;
        EXPECT_NEAR(samples[static_cast<std::size_t>(i)], expected, 1e-5) << "frame " << i;
    }
}

} // namespace
