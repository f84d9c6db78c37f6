// Hostile sizes on the main thread: a huge copy or a long near-identical copy
// during the correction detector's watch, and a text file with a long run of
// capitals in an imported folder.
#include "learning/CorrectionDetector.h"
#include "learning/VocabularyImporter.h"

#include "ManualTimerSource.h"
#include "fakes/FakePasteboard.h"

#include <benchmark/benchmark.h>

using namespace std::chrono_literals;

namespace {

const QString sentence = QStringLiteral("Wir haben heute das kubernetis Cluster auf die neue Version gebracht. ");

QString textOfLength(qsizetype length)
{
    QString text;
    text.reserve(length + sentence.size());
    while (text.size() < length)
        text += sentence;
    text.truncate(length);
    return text;
}

// One poll of the detector that finds the copy on the clipboard.
void pollOnce(benchmark::State& state, const QString& injected, const QString& copied)
{
    ManualTimerSource timers;
    FakePasteboard pasteboard;
    CorrectionDetector detector(pasteboard, timers);
    for (auto _ : state) {
        detector.startMonitoring(injected);
        pasteboard.setString(copied);
        timers.advance(CorrectionDetector::pollInterval);
        benchmark::DoNotOptimize(detector.isMonitoring());
    }
}

// A short dictation, then a megabyte of unrelated text copied.
void BM_DetectorHugeCopy(benchmark::State& state)
{
    pollOnce(state, sentence, textOfLength(state.range(0)));
}
BENCHMARK(BM_DetectorHugeCopy)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// A long dictation and a copy of it with two words fixed.
void BM_DetectorNearCopy(benchmark::State& state)
{
    const QString injected = textOfLength(state.range(0));
    QString copied = injected;
    copied.replace(copied.indexOf(QStringLiteral("kubernetis")), 10, QStringLiteral("Kubernetes"));
    copied.replace(copied.lastIndexOf(QStringLiteral("kubernetis")), 10, QStringLiteral("Kubernetes"));
    pollOnce(state, injected, copied);
}
BENCHMARK(BM_DetectorNearCopy)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A run of capitals between two word characters, as in an upper-case hex dump.
void BM_ExtractTermsCapitalRun(benchmark::State& state)
{
    const QString text = QLatin1Char('_') + QString(state.range(0), u'A') + QLatin1Char('_');
    for (auto _ : state)
        benchmark::DoNotOptimize(VocabularyImporter::extractTerms(text));
}
BENCHMARK(BM_ExtractTermsCapitalRun)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtractTermsCapitalRun)->Arg(80000)->Unit(benchmark::kMillisecond)->Iterations(1);

// About 100 kB of ordinary prose with terms.
void BM_ExtractTermsProse(benchmark::State& state)
{
    const QString text = textOfLength(state.range(0)).replace(QStringLiteral("kubernetis"), QStringLiteral("CI/CD"));
    for (auto _ : state)
        benchmark::DoNotOptimize(VocabularyImporter::extractTerms(text));
}
BENCHMARK(BM_ExtractTermsProse)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
