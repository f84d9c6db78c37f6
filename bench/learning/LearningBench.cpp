// The normaliser runs on the main thread at the end of every dictation, the
// store is written on every learned pair, and the folder scan runs when the
// user imports a project folder.
#include "learning/CorrectionStore.h"
#include "learning/TextNormalizer.h"
#include "learning/VocabularyImporter.h"

#include "TempHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

// About 300 characters of a German dictation with English terms.
const QString transcript = QStringLiteral(
    "Wir haben heute das kubernetis Cluster auf die neue Version gebracht und danach die Pipeline im gitlab neu "
    "gestartet. Der doker Build hat zwei Minuten gedauert, die Tests liefen grün, und das Deployment nach "
    "Staging war ohne Probleme. Morgen schauen wir uns das Monitoring mit grafana an und prüfen die Alerts");

void seedCorrections(CorrectionStore& store, int count)
{
    for (int i = 0; i < count; ++i) {
        const QString wrong = QStringLiteral("wrongterm%1").arg(i);
        for (int n = 0; n < 6; ++n)
            store.addCorrection(wrong, QStringLiteral("Rightterm%1").arg(i));
    }
    for (int n = 0; n < 6; ++n) {
        store.addCorrection(QStringLiteral("kubernetis"), QStringLiteral("Kubernetes"));
        store.addCorrection(QStringLiteral("doker"), QStringLiteral("Docker"));
    }
}

// One store per number of pairs, seeded once for all benchmarks (1,000 pairs
// are 6,000 write transactions).
CorrectionStore& seededStore(int count)
{
    static QTemporaryDir folder;
    static std::map<int, std::unique_ptr<CorrectionStore>> stores;
    auto& store = stores[count];
    if (!store) {
        store = CorrectionStore::openAt(folder.path() + QStringLiteral("/%1/corrections.sqlite").arg(count));
        if (!store)
            qFatal("cannot open a store in %s", qPrintable(folder.path()));
        seedCorrections(*store, count);
    }
    return *store;
}

// As the coordinator calls it at the end of a dictation: the corrections are
// in memory, read when the normaliser was made.
void BM_NormalizeWithStore(benchmark::State& state)
{
    const TextNormalizer normalizer(seededStore(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(normalizer.normalize(transcript));
}
BENCHMARK(BM_NormalizeWithStore)->Arg(50)->Arg(1000)->Unit(benchmark::kMicrosecond);

// With the corrections handed over as a list, prepared on every call.
void BM_NormalizeTextOnly(benchmark::State& state)
{
    const auto corrections = seededStore(int(state.range(0))).corrections(TextNormalizer::autoCorrectThreshold);
    for (auto _ : state)
        benchmark::DoNotOptimize(TextNormalizer::normalize(transcript, corrections));
}
BENCHMARK(BM_NormalizeTextOnly)->Arg(50)->Arg(1000)->Unit(benchmark::kMicrosecond);

// What a change of the store costs the normaliser: the corrections read
// again (after every learned pair, off the dictation's path).
void BM_RereadAfterChange(benchmark::State& state)
{
    CorrectionStore& store = seededStore(int(state.range(0)));
    const TextNormalizer normalizer(store);
    for (auto _ : state)
        emit store.correctionsChanged();
}
BENCHMARK(BM_RereadAfterChange)->Arg(50)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_AddCorrection(benchmark::State& state)
{
    TempHome home;
    auto store = CorrectionStore::open();
    int i = 0;
    for (auto _ : state) {
        // New pairs and repeated sightings alternate.
        store->addCorrection(QStringLiteral("wrong%1").arg(i / 2), QStringLiteral("right"));
        ++i;
    }
}
BENCHMARK(BM_AddCorrection)->Unit(benchmark::kMicrosecond);

void BM_ScanDirectory(benchmark::State& state)
{
    QTemporaryDir dir;
    const int files = int(state.range(0));
    for (int i = 0; i < files; ++i) {
        const QString folder = dir.path() + QStringLiteral("/project%1/docs%2").arg(i % 50).arg(i % 7);
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/note%1.md").arg(i));
        if (!file.open(QIODevice::WriteOnly))
            state.SkipWithError("cannot write the tree");
        file.write(QStringLiteral("# Notiz %1\n\nWir deployen **Service%2** mit `Docker` nach AWS und Kubernetes.\n"
                                  "Siehe [Runbook%3](https://example.org/run) und CI/CD.\n"
                                  "```\nCodeOnly%1\n```\nDie API von Backend%4 nutzt GraphQL.\n")
                       .arg(i)
                       .arg(i % 300)
                       .arg(i % 40)
                       .arg(i % 90)
                       .toUtf8());
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(VocabularyImporter::scanDirectory(dir.path()));
    state.counters["files"] = files;
}
BENCHMARK(BM_ScanDirectory)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
