// Typing throughput and paste latency into a text field of another process,
// on the test desktop's X server (skipped without a display).
#include "TextFieldProcess.h"

#include "core/QtTimerSource.h"
#include "desktop/TextInjector.h"
#include "fakes/FakeAudioInput.h"
#include "os/x11/X11Desktop.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <functional>
#include <optional>

using namespace std::chrono_literals;

namespace {

struct Desktop {
    // Starts the field helper; false, with the reason on the state, when
    // there is no test desktop.
    bool start(benchmark::State& state)
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) {
            state.SkipWithError("needs the test desktop (DISPLAY)");
            return false;
        }
        if (!field.start()) {
            state.SkipWithError("text field helper did not start");
            return false;
        }
        return true;
    }
    // Empties the field, runs `inject` and returns the seconds until the
    // field shows `text`; none when it never does.
    std::optional<double> time(const QString& text, const std::function<void()>& inject)
    {
        field.send(QStringLiteral("clear"));
        field.waitForText(QString());
        QElapsedTimer clock;
        clock.start();
        inject();
        if (!field.waitForText(text, 20s))
            return std::nullopt;
        return double(clock.nsecsElapsed()) * 1e-9;
    }

    QtTimerSource timers;
    FakeAudioInput microphone;
    X11Desktop desktop{timers, microphone, [] {}};
    TextInjector injector{desktop.eventPoster(), desktop.pasteboard(), desktop.workspace(), timers};
    TextFieldProcess field;
};

// Characters per second from typeText until the field shows the whole text.
// Arg 0: text whose characters the US layout has; arg 1: German text with
// umlauts, dashes and symbols that need spare keycodes.
void BM_TypingIntoAField(benchmark::State& state)
{
    Desktop desktop;
    if (!desktop.start(state))
        return;
    const QString text = state.range(0) == 0
        ? QStringLiteral("Wir deployen heute den Kubernetes Cluster mit Terraform und Helm, dann testen wir.")
        : QStringLiteral("Grüße aus Köln — Überprüfung der Größe: 5 € für ½ Maß, äöü ÄÖÜ ß.");
    std::int64_t characters = 0;
    double typingSeconds = 0.0;
    for (auto _ : state) {
        const auto seconds = desktop.time(text, [&] { desktop.injector.typeText(text); });
        if (!seconds) {
            state.SkipWithError("the field did not receive the text");
            return;
        }
        state.SetIterationTime(*seconds);
        characters += text.size();
        typingSeconds += *seconds;
    }
    state.counters["chars_per_s"] = double(characters) / typingSeconds;
}
BENCHMARK(BM_TypingIntoAField)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// From pasteText until the field shows the text (includes the 50 ms pause
// before the paste shortcut that the injector keeps).
void BM_PasteUntilTextAppears(benchmark::State& state)
{
    Desktop desktop;
    if (!desktop.start(state))
        return;
    const QString text = QStringLiteral("Grüße aus Köln, wir deployen heute nach Kubernetes.");
    for (auto _ : state) {
        const auto seconds = desktop.time(text, [&] { desktop.injector.pasteText(text); });
        if (!seconds) {
            state.SkipWithError("the field did not receive the text");
            return;
        }
        state.SetIterationTime(*seconds);
        // Let the clipboard restore run before the next paste.
        TextFieldProcess::pollUntil([] { return false; }, 600ms);
    }
}
BENCHMARK(BM_PasteUntilTextAppears)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
