// The coordinator's own share of a dictation: from the key release to the
// last injected event, with a recogniser that builds the real prompt and
// answers at once, so the time is everything but whisper.cpp: the flush, the
// segment, the prompt, the database read, the normaliser with learned
// corrections, the posts between threads and the injector. The injector's
// prescribed pauses (2 ms per typed slice) are taken off; no activation wait,
// no paste pause and no Return are involved. Events go to a recording poster,
// not to an X server.
#include "app/AppStateFakes.h"

#include "TempHome.h"
#include "core/AppSettings.h"
#include "desktop/TextInjector.h"
#include "learning/PromptBuilder.h"
#include "os/KeyEvent.h"
#include "core/MemoryDefaultsDomain.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

const QString kText = QStringLiteral(
    "Also wir deployen heute Nachmittag den neuen Kubernetes Cluster mit Terraform, danach schauen wir uns die "
    "Pipeline in GitLab an und mergen den Pull Request, wenn alle Tests grün sind. Passt das für euch?");

// Builds the prompt as the engine does, then answers without recognising.
class PromptOnlyRecognizer final : public SpeechRecognizer {
public:
    bool modelExists(WhisperModel) const override { return true; }
    std::optional<WhisperError> loadModel(WhisperModel) override { return std::nullopt; }
    bool isModelLoaded() const override { return true; }
    std::optional<QString> transcribe(std::span<const float>, const QStringList& vocabulary) const override
    {
        benchmark::DoNotOptimize(buildPrompt(vocabulary));
        return kText;
    }
};

void BM_ReleaseToLastInjectedEvent(benchmark::State& state)
{
    TempHome home;
    MemoryDefaultsDomain defaults;
    defaults.setObject(QStringLiteral("textInjectionMethod"), QStringLiteral("keystroke"));
    defaults.setObject(QStringLiteral("autoSendReturn"), false);
    defaults.setObject(QStringLiteral("restoreTargetApp"), false);
    AppSettings settings(defaults);
    FakeDesktop desktop;
    AppState appState(settings, desktop.services(
                                    std::make_shared<PromptOnlyRecognizer>(), [] { return CorrectionStore::open(); },
                                    [] { return std::uint64_t(0); }));
    // A realistic store: the seeded vocabulary and 200 learned corrections.
    for (int i = 0; i < 200; ++i)
        for (int seen = 0; seen < 6; ++seen)
            appState.correctionStore()->addCorrection(QStringLiteral("falsch%1").arg(i),
                                                      QStringLiteral("richtig%1").arg(i));

    const auto slices = std::chrono::microseconds(TextInjector::slicePause) * ((kText.size() + 19) / 20);
    for (auto _ : state) {
        desktop.poster.events.clear();
        desktop.keyboard.flagsChanged(63, KeyFlags::secondaryFn);
        QCoreApplication::processEvents();
        desktop.microphone.speak(16000 * 3); // three seconds of speech
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();

        QElapsedTimer clock;
        clock.start();
        desktop.keyboard.flagsChanged(63, 0);
        while (desktop.poster.events.size() < std::size_t(2 * ((kText.size() + 19) / 20)))
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        const double seconds = double(clock.nsecsElapsed()) * 1e-9;
        state.SetIterationTime(seconds - std::chrono::duration<double>(slices).count());
        desktop.timers.advance(std::chrono::seconds(20)); // end the clipboard watch
    }
}
BENCHMARK(BM_ReleaseToLastInjectedEvent)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(100)
    ->ReportAggregatesOnly(true); // mean, median, stddev over the dictations

} // namespace
