// One recognition through WhisperEngine::transcribe, with the seeded
// vocabulary (the prompt names its first 50 terms), against whisper-cli on
// the same forged model, WAV and prompt (German, beam 5, temperature 0, no
// timestamps), per model size:
//   cli_engine_ms   whisper-cli with the engine's parameters (flash attention
//                   on, WhisperBridge::threadCount() threads)
//   cli_fastest_ms  whisper-cli's fastest configuration here: flash attention
//                   on with 2 or 4 threads, whichever is faster
//                   (cli_fastest_threads; each alone in cli_2_ms, cli_4_ms)
//   cli_old_ms      whisper-cli with the parameters the bridge had before
//                   (flash attention off, 4 threads)
//   ratio_engine / ratio_fastest   engine_ms divided by the two above
//   prompt_cli_ms   what the prompt costs: whisper-cli with the engine's
//                   parameters and the prompt minus the same without one. (The
//                   engine always sends a prompt; a second context in this
//                   process for a prompt-less run would change how OpenMP
//                   waits for the engine's threads, see docs/recognition.md.)
// All figures are medians over the iterations. whisper-cli's time is its own
// "total time" minus its "load time", so every side counts the recognition
// alone, not the process start or the model load.

#include "learning/DefaultVocabulary.h"
#include "learning/PromptBuilder.h"
#include "recognition/WhisperBridge.h"
#include "recognition/WhisperEngine.h"

#include "RecognitionBenchSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

namespace {

using namespace RecognitionBenchSupport;

constexpr double kSeconds = 3.0;

struct ModelSize {
    const char* name;
    const char* path;
};

const ModelSize kSizes[] = {
    {"tiny", TALVINKO_BENCH_MODEL_TINY},
    {"base", TALVINKO_BENCH_MODEL_BASE},
    {"medium", TALVINKO_BENCH_MODEL_MEDIUM},
};

struct CliConfiguration {
    int threads;
    bool flashAttention;
};

// whisper-cli's recognition time in milliseconds (total minus load); the
// text it printed in *text.
double runWhisperCli(const QString& model, const QString& wav, const std::optional<QString>& prompt,
                     CliConfiguration configuration, QString* text)
{
    QStringList arguments{QStringLiteral("-m"),
                          model,
                          QStringLiteral("-f"),
                          wav,
                          QStringLiteral("-l"),
                          QStringLiteral("de"),
                          QStringLiteral("-bs"),
                          QStringLiteral("5"),
                          QStringLiteral("-tp"),
                          QStringLiteral("0"),
                          QStringLiteral("-nt"),
                          QStringLiteral("-t"),
                          QString::number(configuration.threads),
                          configuration.flashAttention ? QStringLiteral("-fa") : QStringLiteral("-nfa")};
    if (prompt)
        arguments << QStringLiteral("--prompt") << *prompt;
    return runTool(QStringLiteral(TALVINKO_WHISPER_CLI), arguments, text);
}

void BM_EngineVersusWhisperCli(benchmark::State& state)
{
    const ModelSize& size = kSizes[state.range(0)];
    state.SetLabel(size.name);
    QTemporaryDir folder;
    const QString models = folder.path() + QStringLiteral("/Models");
    WhisperEngine engine(models);
    engine.ensureModelsDirectory();
    // Every size goes in under the tiny model's file name; the engine loads by name.
    const QString model = engine.modelPath(WhisperModel::tiny);
    QFile::copy(QString::fromUtf8(size.path), model);
    if (engine.loadModel(WhisperModel::tiny)) {
        state.SkipWithError("the forged model does not load");
        return;
    }
    const QString wav = folder.path() + QStringLiteral("/clip.wav");
    const std::vector<float> samples = writeWav(wav, kSeconds);
    const QStringList& vocabulary = defaultVocabulary();
    const QString prompt = buildPrompt(vocabulary);
    const CliConfiguration engineParameters{WhisperBridge::threadCount(), WhisperBridge::flashAttention};

    std::vector<double> engineMs, cliEngineMs, cliTwoMs, cliFourMs, cliOldMs, cliPlainMs;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const auto text = engine.transcribe(samples, vocabulary);
        engineMs.push_back(millisecondsSince(start));
        state.SetIterationTime(engineMs.back() / 1000.0);

        QString cliText;
        const auto check = [&](const QString& other) {
            if (text != other)
                state.SkipWithError("the engine and whisper-cli disagree on the text");
        };
        cliEngineMs.push_back(runWhisperCli(model, wav, prompt, engineParameters, &cliText));
        check(cliText);
        cliTwoMs.push_back(runWhisperCli(model, wav, prompt, {2, true}, &cliText));
        check(cliText);
        cliFourMs.push_back(runWhisperCli(model, wav, prompt, {4, true}, &cliText));
        check(cliText);
        cliOldMs.push_back(runWhisperCli(model, wav, prompt, {4, false}, &cliText));
        check(cliText);
        cliPlainMs.push_back(runWhisperCli(model, wav, std::nullopt, engineParameters, &cliText));
        check(cliText);
        if (state.error_occurred())
            return;
    }
    const double engineMedian = median(engineMs);
    const double cliEngine = median(cliEngineMs);
    const double cliTwo = median(cliTwoMs);
    const double cliFour = median(cliFourMs);
    const double cliFastest = std::min(cliTwo, cliFour);
    state.counters["threads"] = engineParameters.threads;
    state.counters["engine_ms"] = engineMedian;
    state.counters["cli_engine_ms"] = cliEngine;
    state.counters["cli_fastest_ms"] = cliFastest;
    state.counters["cli_fastest_threads"] = cliTwo <= cliFour ? 2 : 4;
    state.counters["cli_2_ms"] = cliTwo;
    state.counters["cli_4_ms"] = cliFour;
    state.counters["cli_old_ms"] = median(cliOldMs);
    state.counters["ratio_engine"] = engineMedian / cliEngine;
    state.counters["ratio_fastest"] = engineMedian / cliFastest;
    state.counters["prompt_cli_ms"] = cliEngine - median(cliPlainMs);
}

// Fewer rounds for the bigger models: one round is six recognitions, and a
// medium-sized one takes minutes on a busy two-core machine.
BENCHMARK(BM_EngineVersusWhisperCli)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_EngineVersusWhisperCli)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EngineVersusWhisperCli)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
