#include "LoopbackHttpServer.h"
#include "ManualTimerSource.h"
#include "platform/UpdaterController.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;
using Kind = UpdaterController::Result::Kind;

namespace {

QByteArray feed(const char* version)
{
    return QByteArray(R"({"version": ")") + version
        + R"(", "downloadPage": "https://example.org/talvinko/download", "notes": "Schneller."})";
}

class Updater : public ::testing::Test {
protected:
    std::unique_ptr<UpdaterController> make(const QUrl& address)
    {
        auto updater = std::make_unique<UpdaterController>(address, QStringLiteral("1.2.0"), timers,
                                                           dir.filePath(QStringLiteral("last-check")), nullptr,
                                                           [this] { return now; });
        QObject::connect(updater.get(), &UpdaterController::checkFinished,
                         [this](const UpdaterController::Result& r) { results.push_back(r); });
        QObject::connect(updater.get(), &UpdaterController::updateAvailable,
                         [this](const UpdaterController::Result& r) { announced.push_back(r); });
        return updater;
    }
    // Runs the event loop until `done`, for at most a few seconds of real time
    // (the loopback answers within milliseconds).
    bool pumpUntil(const std::function<bool()>& done)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > 5000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
        return true;
    }
    std::optional<UpdaterController::Result> check(UpdaterController& updater)
    {
        const std::size_t before = results.size();
        updater.checkForUpdates();
        if (!pumpUntil([&] { return results.size() > before; }))
            return std::nullopt;
        return results.back();
    }

    QTemporaryDir dir;
    ManualTimerSource timers;
    QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    LoopbackHttpServer server;
    std::vector<UpdaterController::Result> results;
    std::vector<UpdaterController::Result> announced;
};

TEST_F(Updater, WithoutAnAddressNoCheckCanStart)
{
    auto updater = make(QUrl());
    EXPECT_FALSE(updater->canCheckForUpdates());
    updater->checkForUpdates();
    updater->startAutomaticChecks();
    EXPECT_EQ(timers.activeTimers(), 0);
    EXPECT_TRUE(server.requestedPaths().isEmpty());
}

struct FeedCase {
    const char* name;
    int status;
    QByteArray body;
    Kind kind;
    const char* messagePart;
};

class UpdaterFeed : public Updater, public ::testing::WithParamInterface<FeedCase> {};

TEST_P(UpdaterFeed, ReportsWhatTheServerSaid)
{
    server.setResponse({.status = GetParam().status, .reason = "X", .contentType = "application/json",
                        .body = GetParam().body});
    auto updater = make(server.url());
    ASSERT_TRUE(updater->canCheckForUpdates());
    const auto result = check(*updater);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->kind, GetParam().kind);
    EXPECT_TRUE(result->message.contains(QString::fromUtf8(GetParam().messagePart))) << result->message.toStdString();
    if (result->kind == Kind::newer) {
        EXPECT_EQ(result->downloadPage, QUrl(QStringLiteral("https://example.org/talvinko/download")));
    }
    EXPECT_TRUE(updater->canCheckForUpdates());
    EXPECT_EQ(timers.activeTimers(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Updates, UpdaterFeed,
    ::testing::Values(FeedCase{"newer", 200, feed("1.3.0"), Kind::newer, "Talvinko 1.3.0 ist verfügbar"},
                      FeedCase{"newerWithV", 200, feed("v1.10.0"), Kind::newer, "1.10.0"},
                      FeedCase{"same", 200, feed("1.2.0"), Kind::current, "neueste Version"},
                      FeedCase{"older", 200, feed("1.1.9"), Kind::current, "neueste Version"},
                      FeedCase{"notFound", 404, "nope", Kind::failed, "HTTP 404"},
                      FeedCase{"notJson", 200, "<html>Wartung</html>", Kind::failed, "keine gültige"},
                      FeedCase{"jsonWithoutVersion", 200, R"({"name": "x"})", Kind::failed, "keine gültige"},
                      FeedCase{"versionNotComparable", 200, feed("2.0-beta"), Kind::failed, "nicht mit Version"},
                      FeedCase{"newerWithoutWebPage", 200, R"({"version": "9.0.0", "downloadPage": "file:///x"})",
                               Kind::failed, "keine gültige"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Updater, RefusedConnectionSaysTheServerIsUnreachable)
{
    // A port that was just free: nobody listens there.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    auto updater = make(QUrl(QStringLiteral("http://127.0.0.1:%1/feed.json").arg(port)));
    const auto result = check(*updater);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->kind, Kind::failed);
    EXPECT_TRUE(result->message.contains(QStringLiteral("nicht erreichbar"))) << result->message.toStdString();
}

TEST_F(Updater, SlowServerWithinTheTimeoutIsAnswered)
{
    server.setResponse({.contentType = "application/json", .body = feed("1.3.0"), .delay = 150ms});
    auto updater = make(server.url());
    updater->checkForUpdates();
    EXPECT_FALSE(updater->canCheckForUpdates()); // one check at a time
    timers.advance(UpdaterController::defaultTimeout - 1ms);
    ASSERT_TRUE(pumpUntil([&] { return !results.empty(); }));
    EXPECT_EQ(results.back().kind, Kind::newer);
}

TEST_F(Updater, ServerThatNeverAnswersTimesOut)
{
    server.setResponse({.contentType = "application/json", .body = feed("1.3.0"),
                        .ending = LoopbackHttpServer::Ending::stallHalfway});
    auto updater = make(server.url());
    updater->setTimeout(3s);
    updater->checkForUpdates();
    pumpUntil([&] { return !server.requestedPaths().isEmpty(); });
    EXPECT_TRUE(results.empty());
    timers.advance(3s);
    ASSERT_TRUE(pumpUntil([&] { return !results.empty(); }));
    EXPECT_EQ(results.back().kind, Kind::failed);
    EXPECT_TRUE(results.back().message.contains(QStringLiteral("Zeitüberschreitung")));
    EXPECT_TRUE(updater->canCheckForUpdates());
}

TEST_F(Updater, AutomaticCheckRunsAtMostDailyAndSpeaksOnlyOfNewerVersions)
{
    server.setResponse({.contentType = "application/json", .body = feed("1.2.0")});
    auto updater = make(server.url());
    updater->startAutomaticChecks();
    ASSERT_TRUE(pumpUntil([&] { return server.requestedPaths().size() == 1 && updater->canCheckForUpdates(); }));
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(announced.empty());

    // Within the day: the hourly look finds nothing to do.
    now = now.addSecs(23 * 3600);
    timers.advance(23h);
    QCoreApplication::processEvents();
    EXPECT_EQ(server.requestedPaths().size(), 1);

    // A day later a newer version is out: announced once.
    server.setResponse({.contentType = "application/json", .body = feed("1.3.0")});
    now = now.addSecs(3600);
    timers.advance(1h);
    ASSERT_TRUE(pumpUntil([&] { return !announced.empty(); }));
    EXPECT_EQ(server.requestedPaths().size(), 2);
    EXPECT_EQ(announced.back().kind, Kind::newer);
    EXPECT_TRUE(results.empty());

    // A restart within the day remembers the last check.
    auto restarted = make(server.url());
    restarted->startAutomaticChecks();
    QCoreApplication::processEvents();
    EXPECT_EQ(server.requestedPaths().size(), 2);
}

} // namespace
