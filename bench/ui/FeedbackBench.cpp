// The overlay's and the badge's cost on the test desktop: CPU time over 10 s
// of the processing look (meteor, pulses) without and with a compositing
// manager, the time of one caret query through AT-SPI, and what a stopped
// (SIGSTOP) application does to the main thread while the badge tracks it.
// Run under the test desktop at 1920 x 1080:
//   DESKTOP_ENV_SCREEN=1920x1080x24 tests/desktop-env/desktop-env.sh start
#include "FakeUserKeyboard.h"
#include "ProcessStat.h"
#include "TextFieldProcess.h"

#include "core/QtTimerSource.h"
#include "os/linux/AtspiCaretLocator.h"
#include "os/x11/X11CompositingProbe.h"
#include "ui/badge/BadgePlacement.h"
#include "ui/badge/CursorBadge.h"
#include "ui/badge/CursorBadgeModel.h"
#include "ui/overlay/RecordingOverlayWindow.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

#include <X11/keysym.h>

using namespace std::chrono_literals;

namespace {

double ownCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// User and system time of another process, from /proc.
qint64 xServerPid()
{
    QFile pids(qEnvironmentVariable("DESKTOP_ENV_DIR") + QStringLiteral("/pids/xvfb"));
    if (!pids.open(QIODevice::ReadOnly))
        return 0;
    const qint64 launcher = pids.readAll().split(' ').value(0).toLongLong();
    // The launcher execs Xvfb in place.
    return launcher;
}

// A real event loop, so the measurement holds only what the program does.
void runFor(std::chrono::milliseconds time)
{
    QEventLoop loop;
    QTimer::singleShot(time, &loop, &QEventLoop::quit);
    loop.exec();
}

bool needsDesktop(benchmark::State& state)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsEmpty("DESKTOP_ENV_DIR")) {
        state.SkipWithError("needs the test desktop");
        return false;
    }
    return true;
}

// Arg 0: no compositing manager; 1: xcompmgr.
void BM_ProcessingLookCpu(benchmark::State& state)
{
    if (!needsDesktop(state))
        return;
    X11CompositingProbe compositing;
    QProcess compositor;
    if (state.range(0) == 1 && !compositing.isCompositing()) {
        compositor.start(QStandardPaths::findExecutable(QStringLiteral("xcompmgr")), {QStringLiteral("-n")});
        TextFieldProcess::pollUntil([&] { return compositing.isCompositing(); }, 5s);
    }
    if (compositing.isCompositing() != (state.range(0) == 1)) {
        state.SkipWithError("compositing manager not as asked");
        return;
    }
    QtTimerSource timers;
    AtspiCaretLocator caret;
    RecordingOverlayWindow overlay(timers, compositing);
    CursorBadge badge(timers, caret, compositing);
    const qint64 xserver = xServerPid();
    // Start-up work (the accessibility bridge, fonts) settles first.
    runFor(3s);
    for (auto _ : state) {
        overlay.show();
        badge.show();
        runFor(500ms);
        overlay.showProcessing();
        badge.showProcessing();
        const double ownBefore = ownCpuSeconds();
        const double serverBefore = ProcessStat::cpuSeconds(xserver);
        const double compositorBefore = ProcessStat::cpuSeconds(compositor.processId());
        QElapsedTimer clock;
        clock.start();
        runFor(10s);
        const double seconds = double(clock.nsecsElapsed()) * 1e-9;
        state.SetIterationTime(seconds);
        state.counters["own_cpu_percent"] = 100.0 * (ownCpuSeconds() - ownBefore) / seconds;
        state.counters["xserver_cpu_percent"] = 100.0 * (ProcessStat::cpuSeconds(xserver) - serverBefore) / seconds;
        state.counters["compositor_cpu_percent"]
            = 100.0 * (ProcessStat::cpuSeconds(compositor.processId()) - compositorBefore) / seconds;
        overlay.hide();
        badge.hide();
        runFor(2s);
    }
    const QSize screen = QGuiApplication::primaryScreen()->size();
    state.counters["screen_width"] = screen.width();
    state.counters["screen_height"] = screen.height();
    if (compositor.state() != QProcess::NotRunning) {
        compositor.terminate();
        compositor.waitForFinished(3000);
    }
}
BENCHMARK(BM_ProcessingLookCpu)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// A field whose process exposes its caret, with a few characters typed.
bool startAccessibleField(TextFieldProcess& field, benchmark::State& state)
{
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    if (!field.start()) {
        state.SkipWithError("text field helper did not start");
        return false;
    }
    FakeUserKeyboard keyboard;
    for (unsigned long key : {XK_h, XK_a, XK_l, XK_l, XK_o})
        keyboard.tap(key);
    if (!field.waitForText(QStringLiteral("hallo"))) {
        state.SkipWithError("typing into the field failed");
        return false;
    }
    return true;
}

std::optional<QRect> askOnce(CaretLocator& caret, std::chrono::milliseconds timeout, bool* answered)
{
    std::optional<QRect> result;
    bool done = false;
    caret.requestCaret([&](std::optional<QRect> answer) {
        result = answer;
        done = true;
    });
    *answered = TextFieldProcess::pollUntil([&] { return done; }, timeout);
    return result;
}

// One question from the main thread until its answer is back there.
void BM_CaretQuery(benchmark::State& state)
{
    if (!needsDesktop(state))
        return;
    AtspiCaretLocator caret;
    TextFieldProcess field;
    if (!startAccessibleField(field, state))
        return;
    runFor(500ms);
    int found = 0;
    int asked = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        bool answered = false;
        const auto rect = askOnce(caret, 2s, &answered);
        state.SetIterationTime(double(clock.nsecsElapsed()) * 1e-9);
        ++asked;
        if (rect)
            ++found;
    }
    state.counters["caret_found_fraction"] = asked ? double(found) / asked : 0.0;
}
BENCHMARK(BM_CaretQuery)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The field's process stops (SIGSTOP) while the badge tracks its caret:
// the longest the main thread went without running a 5 ms timer, how long
// until the badge fell back to the pointer, and how long the one question
// in flight took to come back.
void BM_StoppedFieldDuringRecording(benchmark::State& state)
{
    if (!needsDesktop(state))
        return;
    QtTimerSource timers;
    X11CompositingProbe compositing;
    AtspiCaretLocator caret;
    TextFieldProcess field;
    if (!startAccessibleField(field, state))
        return;
    runFor(500ms);
    CursorBadge badge(timers, caret, compositing);
    for (auto _ : state) {
        badge.show();
        runFor(500ms);
        const QPoint atCaret = badge.model().origin();
        QElapsedTimer stall;
        qint64 longest = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        stall.start();
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longest = std::max(longest, stall.restart());
        });
        ticker.start(5);
        ::kill(static_cast<pid_t>(field.pid()), SIGSTOP);
        QElapsedTimer clock;
        clock.start();
        const QPoint pointer = BadgePlacement::originForPointer(QCursor::pos());
        const bool fellBack = TextFieldProcess::pollUntil([&] { return badge.model().origin() == pointer; }, 5s);
        const double fallbackMs = double(clock.nsecsElapsed()) * 1e-6;
        // A question of our own while it is stopped.
        bool answered = false;
        QElapsedTimer asked;
        asked.start();
        askOnce(caret, 10s, &answered);
        const double answerMs = double(asked.nsecsElapsed()) * 1e-6;
        runFor(1s);
        ticker.stop();
        ::kill(static_cast<pid_t>(field.pid()), SIGCONT);
        state.SetIterationTime(double(clock.nsecsElapsed()) * 1e-9);
        state.counters["badge_at_caret_before"] = atCaret != pointer ? 1 : 0;
        state.counters["pointer_fallback_after_ms"] = fellBack ? fallbackMs : -1.0;
        state.counters["stopped_answer_ms"] = answered ? answerMs : -1.0;
        state.counters["longest_main_thread_gap_ms"] = double(longest);
        badge.hide();
        runFor(500ms);
    }
}
BENCHMARK(BM_StoppedFieldDuringRecording)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
