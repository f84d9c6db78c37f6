// One recognition through WhisperEngine::transcribe, with the seeded
// vocabulary (the prompt names its first 50 terms), against whisper-cli on
// the same forged model, WAV and prompt (German, beam 5, temperature 0, no
// timestamps, flash attention on), per model size (first argument: tiny, base,
// small) on an idle machine or a busy one (second argument 1: the benchmark
// starts one busy process per CPU at normal priority for the time of the
// rounds and stops them afterwards):
//   engine_ms       the engine, as the program runs it (passive OpenMP
//                   waiting, WhisperBridge::threadCount() threads)
//   cli_fastest_ms  whisper-cli's fastest configuration under the same load:
//                   2 or 4 threads, OpenMP spinning or passive, whichever is
//                   fastest (each alone in cli_2_ms, cli_2p_ms, cli_4_ms,
//                   cli_4p_ms; cli_fastest_config says which: threads, and
//                   +0.5 for passive)
//   ratio_fastest   engine_ms ÷ cli_fastest_ms
//   estimate_ms     SpeedEstimate for the model's dimensions and this
//                   benchmark's work, from ComputeProbe's rates measured
//                   right after each recognition under the same load;
//                   ratio_estimate = estimate_ms ÷ engine_ms
//   rss_mb          the process's resident memory with the model loaded
//                   (rss_model_mb: the growth from loading it)
// All figures are medians over the iterations. whisper-cli's time is its own
// "total time" minus its "load time", so every side counts the recognition
// alone, not the process start or the model load.

#include "learning/DefaultVocabulary.h"
#include "learning/PromptBuilder.h"
#include "recognition/ComputeProbe.h"
#include "recognition/SpeedEstimate.h"
#include "recognition/WhisperBridge.h"
#include "recognition/WhisperEngine.h"

#include "RecognitionBenchSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <vector>

#include <csignal>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace RecognitionBenchSupport;

constexpr double kSeconds = 3.0;

struct ModelSize {
    const char* name;
    const char* path;
    WhisperModel dimensions;
};

const ModelSize kSizes[] = {
    {"tiny", TALVINKO_BENCH_MODEL_TINY, WhisperModel::tiny},
    {"base", TALVINKO_BENCH_MODEL_BASE, WhisperModel::base},
    {"small", TALVINKO_BENCH_MODEL_SMALL, WhisperModel::small},
};

// The forged models' text is 8 tokens; their made-up vocabulary spells the
// prompt in many more tokens than a real one, so whisper keeps its last 224.
constexpr RecognitionWorkload kWorkload{224, 8, 5};

// One process per CPU that spins at normal priority until the benchmark
// stops it (or ends: the kernel then stops it too).
class BusyProcesses {
public:
    BusyProcesses()
    {
        cpu_set_t set;
        CPU_ZERO(&set);
        const int cpus = sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 1;
        for (int i = 0; i < cpus; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                volatile unsigned long counter = 0;
                for (;;)
                    counter = counter + 1;
            }
            if (pid > 0)
                m_pids.push_back(pid);
        }
    }
    ~BusyProcesses()
    {
        for (const pid_t pid : m_pids)
            kill(pid, SIGKILL);
        for (const pid_t pid : m_pids)
            waitpid(pid, nullptr, 0);
    }
    BusyProcesses(const BusyProcesses&) = delete;
    BusyProcesses& operator=(const BusyProcesses&) = delete;

private:
    std::vector<pid_t> m_pids;
};

struct CliConfiguration {
    int threads;
    bool passive;
};

// whisper-cli's recognition time in milliseconds (total minus load); the
// text it printed in *text.
double runWhisperCli(const QString& model, const QString& wav, const std::optional<QString>& prompt,
                     CliConfiguration configuration, QString* text)
{
    QStringList arguments{QStringLiteral("-m"), model, QStringLiteral("-f"), wav, QStringLiteral("-l"),
                          QStringLiteral("de"), QStringLiteral("-bs"), QStringLiteral("5"), QStringLiteral("-tp"),
                          QStringLiteral("0"), QStringLiteral("-nt"), QStringLiteral("-t"),
                          QString::number(configuration.threads), QStringLiteral("-fa")};
    if (prompt)
        arguments << QStringLiteral("--prompt") << *prompt;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("OMP_WAIT_POLICY"));
    if (configuration.passive)
        environment.insert(QStringLiteral("OMP_WAIT_POLICY"), QStringLiteral("PASSIVE"));
    return runTool(QStringLiteral(TALVINKO_WHISPER_CLI), arguments, text, environment);
}

void BM_EngineVersusWhisperCli(benchmark::State& state)
{
    const ModelSize& size = kSizes[state.range(0)];
    const bool busy = state.range(1) != 0;
    state.SetLabel(QStringLiteral("%1 %2")
                       .arg(QLatin1String(size.name), busy ? QStringLiteral("busy") : QStringLiteral("idle"))
                       .toStdString());
    QTemporaryDir folder;
    const QString models = folder.path() + QStringLiteral("/Models");
    WhisperEngine engine(models);
    engine.ensureModelsDirectory();
    // Every size goes in under the tiny model's file name; the engine loads by name.
    const QString model = engine.modelPath(WhisperModel::tiny);
    QFile::copy(QString::fromUtf8(size.path), model);
    const double rssBefore = residentMiB();
    if (engine.loadModel(WhisperModel::tiny)) {
        state.SkipWithError("the forged model does not load");
        return;
    }
    const QString wav = folder.path() + QStringLiteral("/clip.wav");
    const std::vector<float> samples = writeWav(wav, kSeconds);
    const QStringList& vocabulary = defaultVocabulary();
    const QString prompt = buildPrompt(vocabulary);
    // A first recognition, so that the memory counts the working buffers.
    engine.transcribe(samples, vocabulary);
    const double rss = residentMiB();

    std::optional<BusyProcesses> load;
    if (busy)
        load.emplace();
    const std::array<CliConfiguration, 4> configurations{CliConfiguration{2, false}, {2, true}, {4, false}, {4, true}};
    std::vector<double> engineMs;
    std::vector<double> estimateMs;
    std::array<std::vector<double>, 4> cliMs;
    std::vector<double> threads;
    const ModelInfo& row = ModelCatalog::info(size.dimensions);
    for (auto _ : state) {
        threads.push_back(WhisperBridge::threadCount());
        auto start = std::chrono::steady_clock::now();
        const auto text = engine.transcribe(samples, vocabulary);
        engineMs.push_back(millisecondsSince(start));
        state.SetIterationTime(engineMs.back() / 1000.0);
        // Right after the recognition, under the same load: this host's
        // speed wanders from minute to minute.
        const ComputeRates rates = ComputeProbe::measure(WhisperBridge::threadCount(), std::array{row.weights});
        estimateMs.push_back(SpeedEstimate::seconds(row, rates, kWorkload).value_or(0.0) * 1000.0);

        for (std::size_t i = 0; i < configurations.size(); ++i) {
            QString cliText;
            cliMs[i].push_back(runWhisperCli(model, wav, prompt, configurations[i], &cliText));
            if (text != cliText)
                state.SkipWithError("the engine and whisper-cli disagree on the text");
        }
        if (state.error_occurred())
            return;
    }
    load.reset();

    const double engineMedian = median(engineMs);
    std::size_t fastest = 0;
    std::array<double, 4> cli{};
    for (std::size_t i = 0; i < configurations.size(); ++i) {
        cli[i] = median(cliMs[i]);
        if (cli[i] < cli[fastest])
            fastest = i;
    }
    const double estimate = median(estimateMs);
    state.counters["threads"] = median(threads);
    state.counters["engine_ms"] = engineMedian;
    state.counters["cli_fastest_ms"] = cli[fastest];
    state.counters["cli_fastest_config"]
        = configurations[fastest].threads + (configurations[fastest].passive ? 0.5 : 0.0);
    state.counters["cli_2_ms"] = cli[0];
    state.counters["cli_2p_ms"] = cli[1];
    state.counters["cli_4_ms"] = cli[2];
    state.counters["cli_4p_ms"] = cli[3];
    state.counters["ratio_fastest"] = engineMedian / cli[fastest];
    state.counters["estimate_ms"] = estimate;
    state.counters["ratio_estimate"] = estimate / engineMedian;
    state.counters["rss_mb"] = rss;
    state.counters["rss_model_mb"] = rss - rssBefore;
}

// Fewer rounds for the bigger models: one round is five recognitions.
BENCHMARK(BM_EngineVersusWhisperCli)->Args({0, 0})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_EngineVersusWhisperCli)->Args({0, 1})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_EngineVersusWhisperCli)->Args({1, 0})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EngineVersusWhisperCli)->Args({1, 1})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EngineVersusWhisperCli)->Args({2, 0})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_EngineVersusWhisperCli)->Args({2, 1})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
