#include "ManualTimerSource.h"
#include "core/QtTimerSource.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <string>

using namespace std::chrono_literals;

TEST(ManualTimerSource, firesInTimeOrderAndRepeatsAsOftenAsDue)
{
    ManualTimerSource clock;
    std::string log;
    auto poll = clock.createTimer();
    auto window = clock.createTimer();
    poll->start(500ms, true, [&] { log += "p" + std::to_string(clock.now().count()) + " "; });
    window->start(1200ms, false, [&] {
        log += "w" + std::to_string(clock.now().count()) + " ";
        poll->stop();
    });
    clock.advance(2000ms);
    EXPECT_EQ(log, "p500 p1000 w1200 ");
    EXPECT_EQ(clock.activeTimers(), 0);
    EXPECT_EQ(clock.now(), 2000ms);
}

TEST(ManualTimerSource, aCallbackMayDestroyItsOwnTimer)
{
    ManualTimerSource clock;
    auto timer = clock.createTimer();
    int fired = 0;
    timer->start(10ms, true, [&] {
        ++fired;
        timer.reset();
    });
    clock.advance(100ms);
    EXPECT_EQ(fired, 1);
}

TEST(QtTimerSource, singleShotFiresOnceOnTheEventLoop)
{
    QtTimerSource source;
    auto timer = source.createTimer();
    int fired = 0;
    timer->start(5ms, false, [&] { ++fired; });
    EXPECT_TRUE(timer->isActive());
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer->isActive());
}
