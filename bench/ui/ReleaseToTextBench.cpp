// The coordinator's release-to-text time with the overlay and the badge on
// the test desktop's screen against the same without them: the windows run
// on real timers and paint while the coordinator works on the main thread,
// with a recogniser that answers at once (whisper.cpp's own time is the same
// either way) and events going to a recording poster. Arg 0: no overlay and
// badge; 1: both shown, as the program does.
#include "app/AppStateFakes.h"

#include "TempHome.h"
#include "shell/ViewOnFirstUse.h"
#include "core/AppSettings.h"
#include "core/QtTimerSource.h"
#include "desktop/TextInjector.h"
#include "os/KeyEvent.h"
#include "core/MemoryDefaultsDomain.h"
#include "os/linux/AtspiCaretLocator.h"
#include "os/x11/X11CompositingProbe.h"
#include "ui/badge/CursorBadge.h"
#include "ui/overlay/RecordingOverlayWindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

namespace {

const QString kText = QStringLiteral("Also wir deployen heute Nachmittag den neuen Kubernetes Cluster mit Terraform.");

class InstantRecognizer final : public SpeechRecognizer {
public:
    bool modelExists(WhisperModel) const override { return true; }
    std::optional<WhisperError> loadModel(WhisperModel) override { return std::nullopt; }
    bool isModelLoaded() const override { return true; }
    std::optional<QString> transcribe(std::span<const float>, const QStringList&) const override { return kText; }
};

void BM_ReleaseToTextWithScreenFeedback(benchmark::State& state)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        state.SkipWithError("needs the test desktop");
        return;
    }
    TempHome home;
    MemoryDefaultsDomain defaults;
    defaults.setObject(QStringLiteral("textInjectionMethod"), QStringLiteral("keystroke"));
    defaults.setObject(QStringLiteral("autoSendReturn"), false);
    defaults.setObject(QStringLiteral("restoreTargetApp"), false);
    AppSettings settings(defaults);
    FakeDesktop desktop;
    AppState appState(settings, desktop.services(std::make_shared<InstantRecognizer>(), [] { return nullptr; },
                                                 [] { return std::uint64_t(0); }));
    QtTimerSource realTimers;
    X11CompositingProbe compositing;
    AtspiCaretLocator caret;
    ViewOnFirstUse<RecordingOverlayWindow> overlay(
        [&] { return std::make_unique<RecordingOverlayWindow>(realTimers, compositing); });
    ViewOnFirstUse<CursorBadge> badge([&] { return std::make_unique<CursorBadge>(realTimers, caret, compositing); });
    if (state.range(0) == 1) {
        appState.setRecordingOverlay(&overlay);
        appState.setCursorBadge(&badge);
    }
    const auto runFor = [](std::chrono::milliseconds time) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < time.count())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    const std::size_t events = 2 * std::size_t((kText.size() + 19) / 20);
    const auto slices = std::chrono::microseconds(TextInjector::slicePause) * ((kText.size() + 19) / 20);
    for (auto _ : state) {
        desktop.poster.events.clear();
        desktop.keyboard.flagsChanged(63, KeyFlags::secondaryFn);
        runFor(std::chrono::milliseconds(300)); // the fade-in, as the key is held
        desktop.microphone.speak(16000 * 2);
        runFor(std::chrono::milliseconds(50));

        QElapsedTimer clock;
        clock.start();
        desktop.keyboard.flagsChanged(63, 0);
        while (desktop.poster.events.size() < events)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        const double seconds = double(clock.nsecsElapsed()) * 1e-9;
        state.SetIterationTime(seconds - std::chrono::duration<double>(slices).count());
        desktop.timers.advance(std::chrono::seconds(20)); // end the clipboard watch
        runFor(std::chrono::milliseconds(1700));          // the badge's minimum display and the fades
    }
}
BENCHMARK(BM_ReleaseToTextWithScreenFeedback)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(30)
    ->ReportAggregatesOnly(true);

} // namespace
