#include "WhisperTimingProbe.h"

#include "ComputeBackend.h"
#include "SyntheticWhisperModel.h"
#include "WhisperBridge.h"

#include <whisper.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include <malloc.h>

namespace {

// Tiny's mel bands and the frames of whisper's 30 s window.
constexpr int kMelBands = 80;
constexpr int kFrames = 3000;
// Steps timed; their median counts.
constexpr int kSteps = 7;
// A token of the vocabulary (a space); which one does not change the work.
constexpr whisper_token kToken = 220;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

WhisperTimings timeTiny(int threads, const std::stop_token& stop)
{
    if (!ComputeBackend::ensureLoaded().loaded)
        return {};
    SyntheticWhisperModel model(ModelCatalog::info(WhisperModel::tiny).dimensions, kMelBands);
    whisper_model_loader loader = model.loader();
    whisper_context_params params = whisper_context_default_params();
    params.use_gpu = true;
    params.flash_attn = WhisperBridge::flashAttention;
    const std::unique_ptr<whisper_context, decltype(&whisper_free)> ctx(whisper_init_with_params(&loader, params),
                                                                        whisper_free);
    if (ctx == nullptr || stop.stop_requested())
        return {};
    const std::vector<float> silence(static_cast<std::size_t>(kMelBands) * kFrames, 0.0f);
    if (whisper_set_mel(ctx.get(), silence.data(), kFrames, kMelBands) != 0)
        return {};

    WhisperTimings timings;
    auto start = Clock::now();
    if (whisper_encode(ctx.get(), 0, threads) != 0 || stop.stop_requested())
        return {};
    timings.encoder = secondsSince(start);

    constexpr int prompt = WhisperTimingProbe::kPromptTokens;
    constexpr int beams = WhisperTimings::kBeams;
    const std::vector<whisper_token> tokens(prompt, kToken);
    // The first decoding touches whisper.cpp's fresh decoding buffer, about
    // 100 MB of page faults that an engine after its first dictation no
    // longer pays: the prompt counts from its second run.
    for (int run = 0; run < 2; ++run) {
        start = Clock::now();
        if (whisper_decode(ctx.get(), tokens.data(), prompt, 0, threads) != 0 || stop.stop_requested())
            return {};
    }
    timings.prompt = secondsSince(start);

    std::vector<double> steps;
    for (int step = 0; step < kSteps; ++step) {
        start = Clock::now();
        if (whisper_decode(ctx.get(), tokens.data(), beams, prompt + beams * step, threads) != 0
            || stop.stop_requested())
            return {};
        steps.push_back(secondsSince(start));
    }
    std::nth_element(steps.begin(), steps.begin() + kSteps / 2, steps.end());
    timings.step = steps[kSteps / 2];
    timings.promptTokens = prompt;
    return timings;
}

} // namespace

WhisperTimings WhisperTimingProbe::measure(int threads, std::stop_token stop)
{
    if (stop.stop_requested())
        return {};
    const WhisperTimings timings = timeTiny(threads, stop);
    // whisper.cpp's buffers for tiny (about 230 MB) go back to the system;
    // glibc would keep much of the freed heap for the program's later use.
    malloc_trim(0);
    return timings;
}
