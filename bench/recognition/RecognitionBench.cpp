// One recognition through WhisperEngine::transcribe against whisper-cli on
// the same forged model, WAV and parameters (German, beam 5, temperature 0,
// no timestamps, 4 threads, flash attention off, the engine's prompt).
// whisper-cli's time is its own "total time" minus its "load time", so both
// sides count the recognition alone, not the process start or model load.

#include "learning/PromptBuilder.h"
#include "recognition/WhisperEngine.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace {

constexpr int kSampleRate = 16000;
constexpr double kSeconds = 3.0;

const QStringList kVocabulary{QStringLiteral("Kubernetes"), QStringLiteral("Docker"), QStringLiteral("Grafana"),
                              QStringLiteral("PostgreSQL"), QStringLiteral("TypeScript")};

void appendLE(QByteArray& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xff));
}

// A 16-bit mono 16 kHz WAV of a gliding tone, and the same samples as floats
// exactly as whisper-cli reads them back.
std::vector<float> writeWav(const QString& path)
{
    const int count = static_cast<int>(kSeconds * kSampleRate);
    QByteArray pcm;
    std::vector<float> samples;
    samples.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const auto value = static_cast<std::int16_t>(8000.0 * std::sin(2.0 * std::numbers::pi * (200.0 + 100.0 * t) * t));
        appendLE(pcm, static_cast<std::uint16_t>(value), 2);
        samples.push_back(static_cast<float>(value) / 32768.0f);
    }
    QByteArray wav("RIFF");
    appendLE(wav, static_cast<std::uint32_t>(36 + pcm.size()), 4);
    wav += "WAVEfmt ";
    appendLE(wav, 16, 4);
    appendLE(wav, 1, 2);
    appendLE(wav, 1, 2);
    appendLE(wav, kSampleRate, 4);
    appendLE(wav, kSampleRate * 2, 4);
    appendLE(wav, 2, 2);
    appendLE(wav, 16, 2);
    wav += "data";
    appendLE(wav, static_cast<std::uint32_t>(pcm.size()), 4);
    wav += pcm;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(wav) != wav.size())
        qFatal("cannot write %s", qPrintable(path));
    return samples;
}

// whisper-cli's recognition time in milliseconds (total minus load).
double runWhisperCli(const QString& model, const QString& wav, const QString& prompt, QString* text)
{
    QProcess cli;
    cli.start(QStringLiteral(TALVINKO_WHISPER_CLI),
              {QStringLiteral("-m"), model, QStringLiteral("-f"), wav, QStringLiteral("-l"), QStringLiteral("de"),
               QStringLiteral("-bs"), QStringLiteral("5"), QStringLiteral("-tp"), QStringLiteral("0"),
               QStringLiteral("-t"), QStringLiteral("4"), QStringLiteral("-nt"), QStringLiteral("-nfa"),
               QStringLiteral("--prompt"), prompt});
    if (!cli.waitForFinished(120000) || cli.exitCode() != 0)
        qFatal("whisper-cli failed: %s", cli.readAllStandardError().constData());
    *text = QString::fromUtf8(cli.readAllStandardOutput()).trimmed();
    const QString log = QString::fromUtf8(cli.readAllStandardError());
    const auto timing = [&log](const char* name) {
        const QRegularExpression re(QStringLiteral("%1 time =\\s*([0-9.]+) ms").arg(QLatin1String(name)));
        const auto match = re.match(log);
        if (!match.hasMatch())
            qFatal("no %s time in whisper-cli's output", name);
        return match.captured(1).toDouble();
    };
    return timing("total") - timing("load");
}

void BM_EngineVersusWhisperCli(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString models = folder.path() + QStringLiteral("/Models");
    WhisperEngine engine(models);
    engine.ensureModelsDirectory();
    QFile::copy(QStringLiteral(TALVINKO_BENCH_MODEL), engine.modelPath(WhisperModel::tiny));
    if (engine.loadModel(WhisperModel::tiny)) {
        state.SkipWithError("the forged model does not load");
        return;
    }
    const QString wav = folder.path() + QStringLiteral("/clip.wav");
    const std::vector<float> samples = writeWav(wav);
    const QString prompt = buildPrompt(kVocabulary);

    double engineMs = 0.0;
    double cliMs = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto text = engine.transcribe(samples, kVocabulary);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
        engineMs += elapsed.count() * 1000.0;

        QString cliText;
        cliMs += runWhisperCli(engine.modelPath(WhisperModel::tiny), wav, prompt, &cliText);
        if (text != cliText) {
            state.SkipWithError("the engine and whisper-cli disagree on the text");
            return;
        }
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["engine_ms"] = engineMs / n;
    state.counters["cli_ms"] = cliMs / n;
    state.counters["ratio"] = engineMs / cliMs;
}

BENCHMARK(BM_EngineVersusWhisperCli)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace
