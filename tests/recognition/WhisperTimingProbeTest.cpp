#include "recognition/SyntheticWhisperModel.h"
#include "recognition/WhisperTimingProbe.h"

#include <whisper.h>

#include <gtest/gtest.h>

#include <memory>
#include <stop_token>

namespace {

struct SyntheticCase {
    const char* name;
    ModelDimensions dimensions;
    int melBands;
};

class SyntheticModel : public ::testing::TestWithParam<SyntheticCase> { };

// whisper.cpp checks every tensor's name, shape and size against the
// dimensions in the header; a model it takes has all of them right.
TEST_P(SyntheticModel, LoadsInWhisperCppWithItsDimensions)
{
    const SyntheticCase& c = GetParam();
    SyntheticWhisperModel model(c.dimensions, c.melBands);
    whisper_model_loader loader = model.loader();
    const std::unique_ptr<whisper_context, decltype(&whisper_free)> ctx(
        whisper_init_with_params(&loader, whisper_context_default_params()), whisper_free);
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(whisper_model_n_vocab(ctx.get()), c.dimensions.vocabulary);
    EXPECT_EQ(whisper_model_n_audio_layer(ctx.get()), c.dimensions.encoderLayers);
    EXPECT_EQ(whisper_model_n_audio_state(ctx.get()), c.dimensions.encoderWidth);
    EXPECT_EQ(whisper_model_n_text_layer(ctx.get()), c.dimensions.decoderLayers);
    EXPECT_EQ(whisper_model_n_text_state(ctx.get()), c.dimensions.decoderWidth);
    EXPECT_EQ(whisper_model_n_mels(ctx.get()), c.melBands);
    EXPECT_EQ(whisper_model_ftype(ctx.get()), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Dimensions, SyntheticModel,
    ::testing::Values(SyntheticCase{"tiny", ModelCatalog::info(WhisperModel::tiny).dimensions, 80},
                      // Large v3's vocabulary and mel bands, at a width and depth a test can afford.
                      SyntheticCase{"largeV3Layout", {2, 128, 1, 128, 51866}, 128}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WhisperTimingProbe, TimesWhisperCppsEncoderPromptAndStep)
{
    const WhisperTimings timings = WhisperTimingProbe::measure(2);
    EXPECT_EQ(timings.promptTokens, WhisperTimingProbe::kPromptTokens);
    EXPECT_GT(timings.step, 0.0);
    // A step's five tokens are far less work than the prompt's 228 or the
    // encoder's 1500 positions.
    EXPECT_GT(timings.prompt, timings.step);
    EXPECT_GT(timings.encoder, timings.step);

    std::stop_source gone;
    gone.request_stop();
    const WhisperTimings stopped = WhisperTimingProbe::measure(2, gone.get_token());
    EXPECT_EQ(stopped.encoder, 0.0);
    EXPECT_EQ(stopped.promptTokens, 0);
}

} // namespace
