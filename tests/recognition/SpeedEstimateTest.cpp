#include "recognition/ComputeProbe.h"
#include "recognition/ModelRecommendation.h"
#include "recognition/SpeedEstimate.h"

#include <gtest/gtest.h>

#include <array>
#include <stop_token>

namespace {

// Rates of a machine where every type multiplies at the same speed.
ComputeRates uniformRates(double batch, double step)
{
    ComputeRates rates;
    for (const WeightType type : {WeightType::f16, WeightType::q8_0, WeightType::q5_1, WeightType::q5_0}) {
        rates.batch[type] = batch;
        rates.step[type] = step;
    }
    rates.attention = batch;
    rates.stepAttention = step;
    rates.firstConvolution = {{80, batch / 10.0}, {128, batch}};
    rates.activations = batch / 10.0;
    rates.stepLayerSeconds = 0.01 / step;
    rates.threads = 2;
    return rates;
}

TEST(SpeedEstimate, GrowsWithTheModelsDimensionsAndTheTokens)
{
    const ComputeRates rates = uniformRates(50.0, 10.0);
    const RecognitionWorkload five = SpeedEstimate::dictation(5.0);
    EXPECT_EQ(five.outputTokens, 25);
    EXPECT_EQ(five.beams, 5);
    double previous = 0.0;
    for (const WhisperModel model : {WhisperModel::tiny, WhisperModel::base, WhisperModel::small, WhisperModel::medium}) {
        const auto seconds = SpeedEstimate::seconds(ModelCatalog::info(model), rates, five);
        ASSERT_TRUE(seconds.has_value());
        EXPECT_GT(*seconds, previous) << WhisperModels::rawValue(model).toStdString();
        previous = *seconds;
    }
    const ModelInfo& base = ModelCatalog::info(WhisperModel::base);
    EXPECT_LT(*SpeedEstimate::seconds(base, rates, SpeedEstimate::dictation(2.0)),
              *SpeedEstimate::seconds(base, rates, five));
    // Twice the rate, the same work in half the time (less the fixed part).
    const double slow = *SpeedEstimate::seconds(base, rates, five);
    const double fast = *SpeedEstimate::seconds(base, uniformRates(100.0, 20.0), five);
    EXPECT_NEAR(fast - 0.05, (slow - 0.05) / 2.0, 1e-9);
    // The work on one thread takes twice as long when it gets half a processor.
    ComputeRates busy = uniformRates(50.0, 10.0);
    busy.oneThreadsShare = 0.5;
    EXPECT_NEAR(*SpeedEstimate::seconds(base, busy, five), slow + 0.05, 1e-9);
}

// whisper.cpp's own times for tiny correct each part of every Whisper
// model's estimate by as much as tiny's part needed.
TEST(SpeedEstimate, ScalesEachPartByWhisperCppsOwnTimesForTiny)
{
    const ComputeRates measured = uniformRates(50.0, 10.0);
    ComputeRates timed = measured;
    timed.whisper = {0.4, 0.15, 0.025, 228};
    // Tiny's work as timed: the timed parts themselves, and the fixed part.
    const RecognitionWorkload asTimed{224, 0, 5};
    const ModelInfo& tiny = ModelCatalog::info(WhisperModel::tiny);
    EXPECT_NEAR(*SpeedEstimate::seconds(tiny, timed, asTimed), 0.05 + 0.4 + 0.15 + 0.025, 1e-9);
    // Twice tiny's times, twice every Whisper model's computed part.
    ComputeRates twice = timed;
    twice.whisper = {0.8, 0.3, 0.05, 228};
    const RecognitionWorkload five = SpeedEstimate::dictation(5.0);
    for (const WhisperModel model : {WhisperModel::base, WhisperModel::smallQ8_0, WhisperModel::largeTurbo}) {
        const ModelInfo& row = ModelCatalog::info(model);
        EXPECT_NEAR(*SpeedEstimate::seconds(row, twice, five) - 0.05,
                    2.0 * (*SpeedEstimate::seconds(row, timed, five) - 0.05), 1e-9)
            << row.fileName;
    }
    // Times without the prompt's length they were taken with are not used;
    // Parakeet's estimate is the rates' alone.
    const ModelInfo& base = ModelCatalog::info(WhisperModel::base);
    ComputeRates untimed = measured;
    untimed.whisper = {0.8, 0.3, 0.05, 0};
    EXPECT_DOUBLE_EQ(*SpeedEstimate::seconds(base, untimed, five), *SpeedEstimate::seconds(base, measured, five));
    const ModelInfo& parakeet = ModelCatalog::info(WhisperModel::parakeetV3Q8_0);
    EXPECT_DOUBLE_EQ(*SpeedEstimate::seconds(parakeet, twice, five), *SpeedEstimate::seconds(parakeet, measured, five));
}

TEST(SpeedEstimate, CountsTheEncodersWorkOfTinysDimensions)
{
    // Four layers of 12·384² per position over 1500 positions, two FLOP each.
    const SpeedEstimate::Work work =
        SpeedEstimate::work(ModelCatalog::info(WhisperModel::tiny), RecognitionWorkload{0, 0, 1});
    const double encoder = 4 * 2.0 * 1500 * 12 * 384.0 * 384.0;
    const double crossKeys = 4 * 2.0 * 1500 * 2 * 384.0 * 384.0;
    const double fourTokens = 4 * (4 * 2.0 * 14 * 384.0 * 384.0 + 2.0 * 51865 * 384);
    EXPECT_DOUBLE_EQ(work.batch, encoder + crossKeys + fourTokens);
    // Around the products: 23 values a position in each encoder layer, the
    // convolutions' 3000 and 1500 columns with bias and GELU and the
    // positions' sum, and 30 values a token in each decoder layer.
    EXPECT_DOUBLE_EQ(work.activations, (4 * 1500 * 23 + 2 * 3000 + 3 * 1500 + 4 * 4 * 30) * 384.0);
    // One step, the beams together, through every decoder layer.
    EXPECT_DOUBLE_EQ(work.stepLayers, 4.0);
    // The first convolution over 80 bands, the second one over tiny's width.
    EXPECT_DOUBLE_EQ(work.firstConvolution, 2.0 * 3000 * 384 * 80 * 3);
    EXPECT_DOUBLE_EQ(work.convolution, 2.0 * 1500 * 384 * 384 * 3);
}

TEST(SpeedEstimate, UsesTheRatesOfTheModelsWeightType)
{
    ComputeRates rates = uniformRates(50.0, 10.0);
    rates.batch[WeightType::q5_1] = 25.0;
    rates.step[WeightType::q5_1] = 5.0;
    const RecognitionWorkload five = SpeedEstimate::dictation(5.0);
    EXPECT_GT(*SpeedEstimate::seconds(ModelCatalog::info(WhisperModel::baseQ5_1), rates, five),
              *SpeedEstimate::seconds(ModelCatalog::info(WhisperModel::base), rates, five));
    rates.step.erase(WeightType::q8_0);
    EXPECT_FALSE(SpeedEstimate::seconds(ModelCatalog::info(WhisperModel::baseQ8_0), rates, five).has_value());
    ComputeRates withoutLayers = uniformRates(50.0, 10.0);
    withoutLayers.stepLayerSeconds = 0.0;
    EXPECT_FALSE(SpeedEstimate::seconds(ModelCatalog::info(WhisperModel::base), withoutLayers, five).has_value());
    // Large v3 Turbo's 128 bands make rows of 384, which multiply at the usual rate.
    ComputeRates eightyBandsOnly = uniformRates(50.0, 10.0);
    eightyBandsOnly.firstConvolution.erase(128);
    EXPECT_TRUE(SpeedEstimate::seconds(ModelCatalog::info(WhisperModel::base), eightyBandsOnly, five).has_value());
    EXPECT_FALSE(
        SpeedEstimate::seconds(ModelCatalog::info(WhisperModel::largeTurbo), eightyBandsOnly, five).has_value());
    EXPECT_FALSE(SpeedEstimate::forCatalog(rates, five).contains(WhisperModel::smallQ8_0));
    EXPECT_TRUE(SpeedEstimate::forCatalog(rates, five).contains(WhisperModel::small));
}

// Parakeet encodes the audio as long as it is (Whisper always 30 s), at one
// position per 80 ms, and takes no prompt.
TEST(SpeedEstimate, ParakeetsWaitGrowsWithTheAudio)
{
    const ComputeRates rates = uniformRates(50.0, 10.0);
    const ModelInfo& parakeet = ModelCatalog::info(WhisperModel::parakeetV3Q8_0);
    const auto three = SpeedEstimate::seconds(parakeet, rates, SpeedEstimate::dictation(3.0));
    const auto ten = SpeedEstimate::seconds(parakeet, rates, SpeedEstimate::dictation(10.0));
    ASSERT_TRUE(three.has_value());
    ASSERT_TRUE(ten.has_value());
    EXPECT_GT(*ten, 2.0 * *three);
    EXPECT_LT(*three, *SpeedEstimate::seconds(ModelCatalog::info(WhisperModel::medium), rates,
                                              SpeedEstimate::dictation(3.0)));
    // Under a second counts as a second; the prompt does not count.
    RecognitionWorkload half = SpeedEstimate::dictation(0.5);
    EXPECT_DOUBLE_EQ(SpeedEstimate::work(parakeet, half).batch,
                     SpeedEstimate::work(parakeet, SpeedEstimate::dictation(1.0)).batch);
    half.promptTokens = 0;
    EXPECT_DOUBLE_EQ(SpeedEstimate::work(parakeet, half).batch,
                     SpeedEstimate::work(parakeet, SpeedEstimate::dictation(0.5)).batch);
    // 24 layers of 23·1024² per position, 13 positions for a second, and the
    // relative positions' projection over the 25 of the window; the
    // subsampling's projection from 16·256 features.
    const double layers = 24 * 2.0 * (13 * 23 * 1024.0 * 1024.0 + 25 * 1024.0 * 1024.0);
    EXPECT_DOUBLE_EQ(SpeedEstimate::work(parakeet, half).batch, layers + 2.0 * 13 * 16 * 256 * 1024.0);
}

TEST(SpeedEstimate, WritesTheWaitInGerman)
{
    EXPECT_EQ(SpeedEstimate::waitText(1.44), QStringLiteral("≈ 1,4 s"));
    EXPECT_EQ(SpeedEstimate::waitText(0.26), QStringLiteral("≈ 0,3 s"));
    EXPECT_EQ(SpeedEstimate::waitText(9.94), QStringLiteral("≈ 9,9 s"));
    EXPECT_EQ(SpeedEstimate::waitText(17.4), QStringLiteral("≈ 17 s"));
}

// The recommendation for given measured waits (seconds per model).
struct RecommendationCase {
    const char* name;
    std::map<WhisperModel, double> waits;
    std::optional<WhisperModel> recommended;
};

class Recommendation : public ::testing::TestWithParam<RecommendationCase> {};

TEST_P(Recommendation, IsTheMostAccurateModelWithinOneAndAHalfSeconds)
{
    EXPECT_EQ(ModelRecommendation::recommend(GetParam().waits), GetParam().recommended);
}

using M = WhisperModel;
INSTANTIATE_TEST_SUITE_P(
    Waits, Recommendation,
    ::testing::Values(
        RecommendationCase{"slowTwoCores",
                           {{M::tiny, 0.9}, {M::base, 1.8}, {M::baseQ5_1, 1.4}, {M::small, 5.0}, {M::medium, 17.0}},
                           M::baseQ5_1},
        RecommendationCase{"exactlyTheLimit", {{M::tiny, 0.5}, {M::base, 1.5}, {M::small, 1.51}}, M::base},
        RecommendationCase{"fastMachine",
                           {{M::tiny, 0.1}, {M::small, 0.6}, {M::medium, 1.2}, {M::largeTurbo, 1.4},
                            {M::largeTurboQ5_0, 1.1}},
                           M::largeTurbo},
        RecommendationCase{"mediumFastEnough", {{M::tiny, 0.1}, {M::medium, 1.3}, {M::largeTurbo, 2.0}}, M::medium},
        RecommendationCase{"noneFastEnoughTakesTheFastest", {{M::tiny, 2.5}, {M::base, 3.0}, {M::baseQ5_1, 2.2}},
                           M::baseQ5_1},
        RecommendationCase{"noEstimates", {}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ComputeProbe, MeasuresThisComputersProductsWithGgml)
{
    const std::array types{WeightType::q5_1};
    const ComputeRates rates = ComputeProbe::measure(1, types);
    EXPECT_EQ(rates.threads, 1);
    ASSERT_TRUE(rates.batch.contains(WeightType::q5_1));
    EXPECT_GT(rates.batch.at(WeightType::q5_1), 0.1);
    EXPECT_GT(rates.step.at(WeightType::q5_1), 0.1);
    EXPECT_GT(rates.attention, 0.1);
    EXPECT_GT(rates.stepAttention, 0.1);
    EXPECT_GT(rates.activations, 0.0);
    EXPECT_GT(rates.stepLayerSeconds, 0.0);
    EXPECT_GT(rates.firstConvolution.at(80), 0.0);
    EXPECT_GT(rates.firstConvolution.at(128), 0.0);
    EXPECT_GT(rates.oneThreadsShare, 0.0);
    EXPECT_LE(rates.oneThreadsShare, 1.0);
    EXPECT_GT(rates.whisper.step, 0.0);
    EXPECT_FALSE(rates.batch.contains(WeightType::f16));

    // A measurement nobody waits for any more ends at once.
    std::stop_source gone;
    gone.request_stop();
    const ComputeRates stopped = ComputeProbe::measure(1, gone.get_token());
    EXPECT_TRUE(stopped.batch.empty());
    EXPECT_EQ(stopped.attention, 0.0);
    EXPECT_EQ(stopped.whisper.encoder, 0.0);
}

} // namespace
