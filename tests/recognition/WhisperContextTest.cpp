#include "ForgedModels.h"
#include "recognition/ProcessorCores.h"
#include "recognition/ProcessorLoad.h"
#include "recognition/WhisperBridge.h"
#include "recognition/WhisperContext.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <whisper.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

QStringList g_warnings;
std::mutex g_warningsMutex;

void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg) {
        std::lock_guard lock(g_warningsMutex);
        g_warnings << message;
    }
}

// Collects qWarning output while it lives.
class WarningCollector {
public:
    WarningCollector()
    {
        g_warnings.clear();
        m_previous = qInstallMessageHandler(collectWarnings);
    }
    ~WarningCollector() { qInstallMessageHandler(m_previous); }
    WarningCollector(const WarningCollector&) = delete;
    WarningCollector& operator=(const WarningCollector&) = delete;

    QStringList warnings() const
    {
        std::lock_guard lock(g_warningsMutex);
        return g_warnings;
    }

private:
    QtMessageHandler m_previous;
};

std::vector<float> tone(std::size_t count)
{
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = (i % 40) < 20 ? 0.05f : -0.05f;
    return samples;
}

// The recognition parameters for the CPU: flash attention on (the library's
// own default), one thread per physical core on an idle machine and two while
// other programs run, 1 to 8.
TEST(WhisperBridge, RunsWithFlashAttentionAndThreadsByCoresAndLoad)
{
    EXPECT_TRUE(WhisperBridge::flashAttention);
    EXPECT_EQ(WhisperBridge::physicalCores(), ProcessorCores::physicalCount());
    struct Case {
        int cores;
        int others;
        int threads;
    };
    for (const Case c : {Case{0, 0, 1}, {1, 0, 1}, {2, 0, 2}, {6, 0, 6}, {8, 0, 8}, {9, 0, 8}, {64, 0, 8},
                         {1, 1, 2}, {2, 1, 4}, {2, 5, 4}, {4, 2, 8}, {6, 1, 8}, {0, 3, 1}})
        EXPECT_EQ(WhisperBridge::threadCountFor(c.cores, c.others), c.threads)
            << c.cores << " cores, " << c.others << " others";
}

// The minute's average counts while the processor is still contended (or
// the kernel does not say); a load that ended seconds ago counts no longer.
TEST(ProcessorLoad, CountsTheOtherRunningTasksOrAFullMinuteAverageWhileContended)
{
    struct Case {
        const char* loadavg;
        const char* pressure;
        int cores;
        int others;
    };
    const char* contended = "some avg10=35.20 avg60=40.01 avg300=12.00 total=123\nfull avg10=0.00 avg60=0.00 "
                            "avg300=0.00 total=0\n";
    const char* calm = "some avg10=1.30 avg60=38.00 avg300=12.00 total=123\n";
    for (const Case c : {Case{"0.52 0.58 0.59 1/1234 5678\n", "", 2, 0},
                         {"0.52 0.58 0.59 3/1234 5678", "", 2, 2},
                         {"1.90 0.58 0.59 1/1234 5678", "", 2, 0},
                         {"2.40 1.0 0.5 1/99 1", "", 2, 2},
                         {"14.12 10.03 5.32 2/901 77", "", 2, 14},
                         {"7.6 1 1 2/9 1", "", 8, 1},
                         {"", "", 2, 0},
                         {"garbage", "", 2, 0},
                         {"0.1 0.1 0.1 x/1 1", "", 2, 0},
                         {"2.40 1.0 0.5 1/99 1", contended, 2, 2},
                         {"2.40 1.0 0.5 1/99 1", calm, 2, 0},
                         {"2.40 1.0 0.5 3/99 1", calm, 2, 2},
                         {"2.40 1.0 0.5 1/99 1", "some avg10=x", 2, 2},
                         {"2.40 1.0 0.5 1/99 1", "some avg10=10.00 avg60=1", 2, 2}})
        EXPECT_EQ(ProcessorLoad::othersRunning(QByteArray(c.loadavg), QByteArray(c.pressure), c.cores), c.others)
            << c.loadavg << " / " << c.pressure;
}

// The flag reaches the library: it reports it while loading the model.
TEST(WhisperBridge, HandsFlashAttentionToTheLibrary)
{
    QString log;
    whisper_log_set([](ggml_log_level, const char* text, void* out) { *static_cast<QString*>(out) += QString::fromUtf8(text); },
                    &log);
    const auto bridge = WhisperBridge::create(ForgedModels::greeting());
    whisper_log_set(nullptr, nullptr);
    ASSERT_NE(bridge, nullptr);
    EXPECT_TRUE(log.contains(QStringLiteral("flash attn = 1"))) << qPrintable(log);
}

class ProcessorCoresTest : public ::testing::Test {
protected:
    // Writes one topology file of a logical CPU into the fake sysfs folder.
    void topology(int cpu, const char* file, const char* siblings)
    {
        const QString folder = m_sysfs.path() + QStringLiteral("/cpu%1/topology").arg(cpu);
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile out(folder + u'/' + QLatin1String(file));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(siblings);
        out.write("\n");
    }

    QTemporaryDir m_sysfs;
};

TEST_F(ProcessorCoresTest, HyperThreadsOfOneCoreCountOnce)
{
    // Two cores with two threads each, numbered as Intel does (0 and 2 share a core).
    topology(0, "core_cpus_list", "0,2");
    topology(1, "core_cpus_list", "1,3");
    topology(2, "core_cpus_list", "0,2");
    topology(3, "core_cpus_list", "1,3");
    EXPECT_EQ(ProcessorCores::physicalCount(m_sysfs.path(), {0, 1, 2, 3}), 2);
    // Only the CPUs the process may use count.
    EXPECT_EQ(ProcessorCores::physicalCount(m_sysfs.path(), {0, 2}), 1);
}

TEST_F(ProcessorCoresTest, OlderKernelsNameTheSiblingsDifferently)
{
    topology(0, "thread_siblings_list", "0-1");
    topology(1, "thread_siblings_list", "0-1");
    topology(2, "thread_siblings_list", "2-3");
    topology(3, "thread_siblings_list", "2-3");
    EXPECT_EQ(ProcessorCores::physicalCount(m_sysfs.path(), {0, 1, 2, 3}), 2);
}

TEST_F(ProcessorCoresTest, NoTopologyCountsNothingAndTheMachineFallsBackToItsCpus)
{
    EXPECT_EQ(ProcessorCores::physicalCount(m_sysfs.path(), {0, 1}), 0);
    EXPECT_GE(ProcessorCores::physicalCount(), 1);
    EXPECT_LE(ProcessorCores::physicalCount(), QThread::idealThreadCount());
}

TEST(WhisperBridge, APathThatDoesNotExistGivesNoBridge)
{
    EXPECT_EQ(WhisperBridge::create(QStringLiteral("/nonexistent/ggml-tiny.bin")), nullptr);
}

struct BeamCase {
    int beamSize;
    std::size_t samples;
    bool succeeds;
};

void PrintTo(const BeamCase& c, std::ostream* os)
{
    *os << "beam " << c.beamSize << ", " << c.samples << " samples";
}

class BridgeBeamTest : public ::testing::TestWithParam<BeamCase> {
protected:
    static void SetUpTestSuite() { s_bridge = WhisperBridge::create(ForgedModels::greeting()).release(); }
    static void TearDownTestSuite()
    {
        delete s_bridge;
        s_bridge = nullptr;
    }
    static WhisperBridge* s_bridge;
};

WhisperBridge* BridgeBeamTest::s_bridge = nullptr;

// Below 2 the strategy is greedy with one candidate; from 2 on beam search
// with that width, which whisper.cpp caps at 8 decoders and reports as -4.
TEST_P(BridgeBeamTest, SelectsTheStrategyByBeamSize)
{
    ASSERT_NE(s_bridge, nullptr);
    ASSERT_TRUE(s_bridge->isLoaded());
    const auto samples = tone(GetParam().samples);
    WarningCollector collector;
    const auto text = s_bridge->transcribe(samples.data(), static_cast<std::int32_t>(samples.size()),
                                           QStringLiteral("de"), QStringLiteral("Kubernetes, Docker"),
                                           GetParam().beamSize, 0.0f);
    if (GetParam().succeeds) {
        EXPECT_EQ(text, ForgedModels::greetingText);
    } else {
        EXPECT_FALSE(text.has_value());
        EXPECT_TRUE(collector.warnings().contains(QStringLiteral("WhisperBridge: whisper_full failed with code -4")))
            << qPrintable(collector.warnings().join(QLatin1Char('\n')));
    }
}

INSTANTIATE_TEST_SUITE_P(Beams, BridgeBeamTest,
                         ::testing::Values(BeamCase{0, 8000, true}, BeamCase{1, 16000, true},
                                           BeamCase{2, 8000, true}, BeamCase{5, 24000, true},
                                           BeamCase{9, 16000, false}));

TEST(WhisperBridge, AutomaticLanguageAndNoPromptOrSamplesStillTranscribe)
{
    auto bridge = WhisperBridge::create(ForgedModels::greeting());
    ASSERT_NE(bridge, nullptr);
    EXPECT_EQ(bridge->transcribe(nullptr, 0, std::nullopt, std::nullopt, 1, 0.0f), ForgedModels::greetingText);
}

TEST(WhisperContext, AFileTheLibraryRejectsGivesNoContext)
{
    EXPECT_EQ(WhisperContext::create(QStringLiteral("/nonexistent/ggml-tiny.bin")), nullptr);
}

// Jobs from two threads run one at a time on the queue's own thread.
TEST(WhisperContext, RunsJobsOneAfterTheOtherOnItsQueue)
{
    auto context = WhisperContext::create(ForgedModels::greeting());
    ASSERT_NE(context, nullptr);
    using Clock = std::chrono::steady_clock;
    struct Run {
        QString thread;
        Clock::time_point start;
        Clock::time_point end;
    };
    std::vector<Run> runs(2);
    const auto submit = [&](std::size_t index) {
        context->sync([&runs, index](WhisperBridge& bridge) {
            EXPECT_TRUE(bridge.isLoaded());
            runs[index].start = Clock::now();
            runs[index].thread = QThread::currentThread()->objectName();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            runs[index].end = Clock::now();
        });
    };
    std::thread a(submit, 0);
    std::thread b(submit, 1);
    a.join();
    b.join();
    for (const Run& run : runs)
        EXPECT_EQ(run.thread, QStringLiteral("com.talvinko.whisper"));
    EXPECT_TRUE(runs[0].end <= runs[1].start || runs[1].end <= runs[0].start);
}

TEST(WhisperContext, AnExceptionInAJobReachesTheCallerAndTheQueueGoesOn)
{
    auto context = WhisperContext::create(ForgedModels::greeting());
    ASSERT_NE(context, nullptr);
    EXPECT_THROW(context->sync([](WhisperBridge&) { throw std::runtime_error("boom"); }), std::runtime_error);
    const auto samples = tone(16000);
    EXPECT_EQ(context->transcribe(samples, QStringLiteral("de"), std::nullopt, 5, 0.0f), ForgedModels::greetingText);
}

} // namespace
