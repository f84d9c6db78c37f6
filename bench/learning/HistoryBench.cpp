// What the main thread pays for the history: recording a text before its
// injection and marking it afterwards, on a real file; and reading the
// whole history as the window and its search do.
#include "learning/CorrectionStore.h"
#include "learning/DictationHistory.h"
#include "learning/SqliteDatabase.h"

#include "ManualTimerSource.h"
#include "TempHome.h"

#include <benchmark/benchmark.h>

namespace {

QString dictationOfLength(qsizetype length)
{
    const QString sentence = QStringLiteral("Wir deployen heute Nachmittag nach Kubernetes, bitte keine Merges. ");
    QString text;
    while (text.size() < length)
        text += sentence;
    text.truncate(length);
    return text;
}

struct OpenHistory {
    OpenHistory()
        : store(CorrectionStore::open())
        , history(SqliteDatabase::open(CorrectionStore::defaultPath()), HistoryRetention::unlimited, timers)
    {
    }
    TempHome home;
    std::unique_ptr<CorrectionStore> store;
    ManualTimerSource timers;
    DictationHistory history;
};

// One dictation's record and its mark, as the coordinator does them.
void BM_HistoryRecordAndMark(benchmark::State& state)
{
    OpenHistory open;
    const QString text = dictationOfLength(state.range(0));
    for (auto _ : state) {
        const qint64 key = open.history.record(text, text, QStringLiteral("kate"));
        open.history.setDelivery(key, DictationDelivery::delivered);
    }
}
BENCHMARK(BM_HistoryRecordAndMark)->Arg(200)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// The window's list (and each search keystroke) with this many entries.
void BM_HistoryEntries(benchmark::State& state)
{
    OpenHistory open;
    const QString text = dictationOfLength(200);
    for (int i = 0; i < state.range(0); ++i)
        open.history.record(text, text, QStringLiteral("kate"));
    for (auto _ : state)
        benchmark::DoNotOptimize(open.history.entries(QStringLiteral("merges")));
}
BENCHMARK(BM_HistoryEntries)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
