// The wait after a dictation with each engine, Parakeet TDT v3 against
// Whisper, in one run on one machine: one recognition of a clip of 3 s or
// 10 s (the second argument) through the engine the program uses, with the
// seeded vocabulary (the Whisper prompt names its first 50 terms; Parakeet
// takes none). That recognition is almost all of the release-to-text time:
// the coordinator's own share is about 60 ms (bench_dictation).
//   engine_ms     median recognition time
//   load_ms       loading the model (the file in the page cache)
//   rss_mib       resident memory the loaded model adds, measured after its
//                 first recognition (so the compute buffers count)
//   file_mib      the model file's size
//   estimate_ms   SpeedEstimate for the model's row and this clip, from
//                 ComputeProbe's rates measured right after the rounds;
//                 ratio_estimate = estimate_ms / engine_ms
// For the Parakeet models also whisper.cpp's own parakeet-cli on the same
// file and WAV with the engine's thread count (which follows the machine's
// load, WhisperBridge::threadCount(); threads is the last one):
//   cli_ms        its median "total time" minus "load time"
//   ratio_cli     engine_ms / cli_ms (goal: within 1.03)
// The models are forged with random weights and the real dimensions (the
// compute does not depend on the values): Parakeet TDT 0.6B v3 quantised
// to q8_0 and q4_0 as the library's parakeet-quantize does, Whisper base, small
// and medium in f16 like the published files.

#include "RecognitionBenchSupport.h"
#include "learning/DefaultVocabulary.h"
#include "recognition/ComputeProbe.h"
#include "recognition/ParakeetContext.h"
#include "recognition/SpeedEstimate.h"
#include "recognition/WhisperBridge.h"
#include "recognition/WhisperEngine.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

using namespace RecognitionBenchSupport;

enum class Engine { whisper, parakeet };

struct BenchModel {
    const char* name;
    Engine engine;
    const char* path;
    // The catalog row of the same dimensions, and the forged file's weights.
    WhisperModel row;
    WeightType weights;
};

const BenchModel kModels[] = {
    {"parakeet-v3-q8_0", Engine::parakeet, TALVINKO_BENCH_PARAKEET_Q8_0, WhisperModel::parakeetV3Q8_0,
     WeightType::q8_0},
    {"parakeet-v3-q4_0", Engine::parakeet, TALVINKO_BENCH_PARAKEET_Q4_0, WhisperModel::parakeetV3Q4_0,
     WeightType::q4_0},
    {"whisper-base", Engine::whisper, TALVINKO_BENCH_MODEL_BASE, WhisperModel::base, WeightType::f16},
    {"whisper-small", Engine::whisper, TALVINKO_BENCH_MODEL_SMALL, WhisperModel::small, WeightType::f16},
    {"whisper-medium", Engine::whisper, TALVINKO_BENCH_MODEL_MEDIUM, WhisperModel::medium, WeightType::f16},
};

// The forged models' work: their text is 11 pieces (Parakeet) or 8 tokens
// (Whisper, whose made-up vocabulary spells the prompt in so many tokens
// that it keeps its last 224).
RecognitionWorkload workload(const BenchModel& model, double seconds)
{
    if (model.engine == Engine::parakeet)
        return {0, 11, 1, seconds};
    return {224, 8, 5, seconds};
}

using Recognize = std::function<std::optional<QString>(const std::vector<float>&)>;

// Loads the model as the program would and returns what one recognition
// takes; nothing when the model does not load. *keep holds the loaded engine.
Recognize load(const BenchModel& model, const QString& folder, std::shared_ptr<void>* keep)
{
    if (model.engine == Engine::parakeet) {
        std::shared_ptr<ParakeetContext> context = ParakeetContext::create(QString::fromUtf8(model.path));
        if (!context)
            return {};
        *keep = context;
        return [context](const std::vector<float>& samples) { return context->transcribe(samples); };
    }
    auto engine = std::make_shared<WhisperEngine>(folder + QStringLiteral("/Models"));
    engine->ensureModelsDirectory();
    // The engine loads by file name: the forged file goes in under tiny's.
    QFile::link(QString::fromUtf8(model.path), engine->modelPath(WhisperModel::tiny));
    if (engine->loadModel(WhisperModel::tiny))
        return {};
    *keep = engine;
    return [engine](const std::vector<float>& samples) { return engine->transcribe(samples, defaultVocabulary()); };
}

void BM_ReleaseToText(benchmark::State& state)
{
    const BenchModel& model = kModels[state.range(0)];
    const double seconds = static_cast<double>(state.range(1));
    state.SetLabel(QStringLiteral("%1, %2 s").arg(QLatin1String(model.name)).arg(seconds).toStdString());
    QTemporaryDir folder;
    const QString wav = folder.path() + QStringLiteral("/clip.wav");
    const std::vector<float> samples = writeWav(wav, seconds);

    const double residentBefore = residentMiB();
    std::shared_ptr<void> loaded;
    const auto loadStart = std::chrono::steady_clock::now();
    const Recognize recognize = load(model, folder.path(), &loaded);
    const double loadMs = millisecondsSince(loadStart);
    if (!recognize) {
        state.SkipWithError("the forged model does not load");
        return;
    }

    std::vector<double> engineMs, cliMs;
    double resident = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const std::optional<QString> text = recognize(samples);
        engineMs.push_back(millisecondsSince(start));
        state.SetIterationTime(engineMs.back() / 1000.0);
        if (!text || text->isEmpty()) {
            state.SkipWithError("the engine gave no text");
            return;
        }
        if (resident == 0.0)
            resident = residentMiB() - residentBefore;
        if (model.engine == Engine::parakeet) {
            // The thread count the engine chose a moment ago (it follows the machine's load).
            const QStringList cliArguments{QStringLiteral("-m"), QString::fromUtf8(model.path),
                                           QStringLiteral("-f"), wav,
                                           QStringLiteral("-t"), QString::number(WhisperBridge::threadCount())};
            QString cliText;
            cliMs.push_back(runTool(QStringLiteral(TALVINKO_PARAKEET_CLI), cliArguments, &cliText));
            if (cliText != *text) {
                state.SkipWithError("the engine and parakeet-cli disagree on the text");
                return;
            }
        }
    }
    ModelInfo row = ModelCatalog::info(model.row);
    row.weights = model.weights;
    // The attention runs in 16-bit floats whatever the weights.
    std::vector<WeightType> types{WeightType::f16};
    if (row.weights != WeightType::f16)
        types.push_back(row.weights);
    const ComputeRates rates = ComputeProbe::measure(WhisperBridge::threadCount(), types);
    const double estimate = SpeedEstimate::seconds(row, rates, workload(model, seconds)).value_or(0.0) * 1000.0;
    state.counters["estimate_ms"] = estimate;
    state.counters["ratio_estimate"] = estimate / median(engineMs);
    state.counters["threads"] = WhisperBridge::threadCount();
    state.counters["engine_ms"] = median(engineMs);
    state.counters["load_ms"] = loadMs;
    state.counters["rss_mib"] = resident;
    state.counters["file_mib"]
        = static_cast<double>(QFileInfo(QString::fromUtf8(model.path)).size()) / (1024.0 * 1024.0);
    if (!cliMs.empty()) {
        state.counters["cli_ms"] = median(cliMs);
        state.counters["ratio_cli"] = median(engineMs) / median(cliMs);
    }
}

// Nine rounds for the Parakeet files, whose engine and parakeet-cli take
// turns: a few rounds do not tell 3 % apart on a machine whose speed wanders
// by a fifth from minute to minute. Three for Whisper base and small; medium
// takes half a minute per round or more on two cores, so it gets one.
void parakeetArguments(benchmark::internal::Benchmark* b)
{
    for (const int seconds : {3, 10}) {
        for (int model = 0; model < 2; ++model)
            b->Args({model, seconds});
    }
}

void whisperArguments(benchmark::internal::Benchmark* b)
{
    for (const int seconds : {3, 10}) {
        for (int model = 2; model < 4; ++model)
            b->Args({model, seconds});
    }
}

BENCHMARK(BM_ReleaseToText)->Apply(parakeetArguments)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_ReleaseToText)->Apply(whisperArguments)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReleaseToText)->Args({4, 3})->Args({4, 10})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
