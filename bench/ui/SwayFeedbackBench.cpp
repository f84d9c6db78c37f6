// The overlay's and the badge's cost on sway's layer shell: CPU time over
// 10 s of the processing look (meteor, pulses), of Talvinko and of sway.
// Run inside the headless sway at its 1280 x 800:
//   tests/desktop-env/sway-env.sh run build/bench/ui/bench_ui_sway
#include "ProcessStat.h"
#include "core/QtTimerSource.h"
#include "fakes/FakeAudioInput.h"
#include "os/wayland/WlrootsDesktop.h"
#include "ui/badge/CursorBadgeSurface.h"
#include "ui/overlay/RecordingOverlaySurface.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcessEnvironment>
#include <QScreen>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

double ownCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// sway runs in the process group the test desktop started.
qint64 swayPid()
{
    QFile pids(qEnvironmentVariable("SWAY_ENV_DIR") + QStringLiteral("/pids/sway"));
    if (!pids.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray group = pids.readAll().split(' ').value(0);
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        const qint64 pid = entry.toLongLong();
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        if (pid > 0 && comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "sway"
            && ProcessStat::fields(pid).value(2) == group)
            return pid;
    }
    return 0;
}

void runFor(std::chrono::milliseconds time)
{
    QEventLoop loop;
    QTimer::singleShot(time, &loop, &QEventLoop::quit);
    loop.exec();
}

void BM_ProcessingLookCpuOnSway(benchmark::State& state)
{
    const QString swaySocket = QProcessEnvironment::systemEnvironment().value(QStringLiteral("SWAYSOCK"));
    if (swaySocket.isEmpty()) {
        state.SkipWithError("needs the headless sway");
        return;
    }
    FakeAudioInput microphone;
    WlrootsDesktop desktop({.compositor = CompositorKeyBindingGuide::Compositor::sway,
                            .swaySocket = swaySocket,
                            .programPath = QStringLiteral("talvinko")},
                           microphone, [] {});
    const PassiveSurfaceFactory surfaces = desktop.passiveSurfaceFactory();
    if (!surfaces) {
        state.SkipWithError("sway offers no layer shell");
        return;
    }
    QtTimerSource timers;
    RecordingOverlaySurface overlay(timers, surfaces);
    CursorBadgeSurface badge(timers, desktop.caretLocator(), surfaces);
    const qint64 sway = swayPid();
    runFor(3s);
    for (auto _ : state) {
        overlay.show();
        badge.show();
        runFor(500ms);
        overlay.showProcessing();
        badge.showProcessing();
        const double ownBefore = ownCpuSeconds();
        const double swayBefore = ProcessStat::cpuSeconds(sway);
        QElapsedTimer clock;
        clock.start();
        runFor(10s);
        const double seconds = double(clock.nsecsElapsed()) * 1e-9;
        state.SetIterationTime(seconds);
        state.counters["own_cpu_percent"] = 100.0 * (ownCpuSeconds() - ownBefore) / seconds;
        state.counters["sway_cpu_percent"] = 100.0 * (ProcessStat::cpuSeconds(sway) - swayBefore) / seconds;
        overlay.hide();
        badge.hide();
        runFor(2s);
    }
    const QSize screen = QGuiApplication::primaryScreen()->size();
    state.counters["screen_width"] = screen.width();
    state.counters["screen_height"] = screen.height();
}
BENCHMARK(BM_ProcessingLookCpuOnSway)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
