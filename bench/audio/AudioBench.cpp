// CPU cost of the capture path and the Silero bridge, and the time from
// startCapture to the first block on the sound server (needs the test
// desktop's PulseAudio; skipped without one).
#include "audio/AudioCaptureDelegate.h"
#include "audio/AudioCaptureManager.h"
#include "audio/SampleRateConverter.h"
#include "audio/SileroVADBridge.h"
#include "audio/VoiceActivityDetector.h"
#include "os/linux/QtAudioInput.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <random>

namespace {

std::vector<float> noise(std::size_t samples, float level)
{
    std::mt19937 random(1);
    std::uniform_real_distribution<float> uniform(-level, level);
    std::vector<float> out(samples);
    for (float& s : out)
        s = uniform(random);
    return out;
}

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// One second of a 48 kHz stereo microphone in 4096-frame blocks through the
// conversion and the energy detector. The counter "cpu_share" is the CPU time
// per second of audio, i.e. the share of one core the path needs.
void BM_ConversionAndVadPerSecondOfAudio(benchmark::State& state)
{
    const double rate = static_cast<double>(state.range(0));
    const int channels = static_cast<int>(state.range(1));
    const std::size_t blockFrames = 4096;
    const std::size_t blocksPerSecond = static_cast<std::size_t>(std::ceil(rate / blockFrames));
    const std::vector<float> block = noise(blockFrames * static_cast<std::size_t>(channels), 0.1f);
    auto converter = SampleRateConverter::create(rate, channels);
    VoiceActivityDetector detector;
    detector.applySensitivity(0.5f);
    double cpu = 0.0;
    for (auto _ : state) {
        const double startCpu = threadCpuSeconds();
        for (std::size_t b = 0; b < blocksPerSecond; ++b) {
            std::optional<std::vector<float>> samples = converter->convert(block.data(), blockFrames);
            detector.process(*samples);
        }
        // A dictation's segment ends at the key release; keep the buffer small.
        detector.reset();
        cpu += threadCpuSeconds() - startCpu;
    }
    const double audioSeconds = static_cast<double>(blocksPerSecond * blockFrames) / rate;
    state.counters["cpu_share"] = cpu / (static_cast<double>(state.iterations()) * audioSeconds);
}
BENCHMARK(BM_ConversionAndVadPerSecondOfAudio)->Args({48000, 2})->Args({44100, 1})->Args({16000, 1});

void BM_SileroPerWindow(benchmark::State& state)
{
    auto bridge = SileroVADBridge::create(QStringLiteral(TALVINKO_SILERO_MODEL_PATH));
    if (!bridge) {
        state.SkipWithError("no Silero model");
        return;
    }
    const std::vector<float> window = noise(512, 0.1f);
    for (auto _ : state)
        benchmark::DoNotOptimize(bridge->speechProbabilityForSamples(window.data(), 512));
}
BENCHMARK(BM_SileroPerWindow)->Unit(benchmark::kMicrosecond);

class FirstBlock final : public AudioCaptureDelegate {
public:
    void didCaptureSamples(std::vector<float>) override { arrived = true; }
    bool arrived = false;
};

// startCapture until the first block reaches the main thread, on the real
// default microphone; then stopCapture. Manual time: the latency itself.
void BM_StartCaptureToFirstBlock(benchmark::State& state)
{
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) {
        state.SkipWithError("needs the test desktop's sound server (PULSE_SERVER)");
        return;
    }
    QtAudioInput input;
    AudioCaptureManager capture(input);
    for (auto _ : state) {
        auto delegate = std::make_shared<FirstBlock>();
        capture.setDelegate(delegate);
        QElapsedTimer clock;
        clock.start();
        if (capture.startCapture()) {
            state.SkipWithError("startCapture failed");
            return;
        }
        while (!delegate->arrived && clock.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) * 1e-9);
        capture.stopCapture();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_StartCaptureToFirstBlock)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
