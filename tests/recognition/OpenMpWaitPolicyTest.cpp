#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <optional>

#include <gtest/gtest.h>

namespace {

QStringList runProbe(const std::optional<QString>& policy)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("OMP_WAIT_POLICY"));
    if (policy)
        environment.insert(QStringLiteral("OMP_WAIT_POLICY"), *policy);
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(TALVINKO_WAIT_POLICY_PROBE), {QStringLiteral("--pid")});
    EXPECT_TRUE(probe.waitForFinished(30000));
    EXPECT_EQ(probe.exitCode(), 0);
    return QString::fromUtf8(probe.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST(OpenMpWaitPolicy, StartsTheProgramAnewWithPassiveWaiting)
{
    const QStringList lines = runProbe(std::nullopt);
    ASSERT_EQ(lines.size(), 3) << lines.join(QLatin1Char('|')).toStdString();
    // The same process, started twice: the arguments come along.
    EXPECT_EQ(lines.at(0), lines.at(1));
    EXPECT_EQ(lines.at(2), QStringLiteral("policy PASSIVE args 2"));
}

TEST(OpenMpWaitPolicy, KeepsThePolicyTheUserSet)
{
    const QStringList lines = runProbe(QStringLiteral("ACTIVE"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(1), QStringLiteral("policy ACTIVE args 2"));
}

} // namespace
