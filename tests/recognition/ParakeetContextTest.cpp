#include "recognition/ParakeetContext.h"
#include "ForgedModels.h"
#include "recognition/ParakeetBridge.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

QByteArray forgedBytes()
{
    QFile file(ForgedModels::parakeetGreeting());
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

class ParakeetLengthTest : public ::testing::TestWithParam<double> {
protected:
    static void SetUpTestSuite() { s_bridge = ParakeetBridge::create(ForgedModels::parakeetGreeting()).release(); }
    static void TearDownTestSuite()
    {
        delete s_bridge;
        s_bridge = nullptr;
    }
    static ParakeetBridge* s_bridge;
};

ParakeetBridge* ParakeetLengthTest::s_bridge = nullptr;

// No samples and short segments are zero-extended to one second; a segment
// longer than the model's context (30 s for the forged model) takes the
// library's other path.
TEST_P(ParakeetLengthTest, ForgedModelSaysItsText)
{
    ASSERT_NE(s_bridge, nullptr);
    ASSERT_TRUE(s_bridge->isLoaded());
    const auto samples = ForgedModels::audio(GetParam());
    EXPECT_EQ(s_bridge->transcribe(samples.data(), static_cast<std::int32_t>(samples.size())),
              ForgedModels::parakeetGreetingText);
}

INSTANTIATE_TEST_SUITE_P(Seconds, ParakeetLengthTest, ::testing::Values(0.0, 0.01, 0.5, 1.0, 3.0, 10.0, 31.0),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param * 1000)) + "ms"; });

// This one is in the published files' q8_0 format: the bytes the library's
// own quantiser writes.
TEST(ParakeetBridge, AQuantisedModelSaysItsText)
{
    auto bridge = ParakeetBridge::create(ForgedModels::parakeetDeploy());
    ASSERT_NE(bridge, nullptr);
    const auto samples = ForgedModels::audio(2.0);
    EXPECT_EQ(bridge->transcribe(samples.data(), static_cast<std::int32_t>(samples.size())), ForgedModels::deployText);
}

class UnloadableParakeetFileTest : public ::testing::TestWithParam<const char*> {
protected:
    QTemporaryDir m_dir;
};

// Files the library must not take for a model; "weightless" ends right
// before the first weight, which the library itself would load as an empty
// test model with no weights in it.
TEST_P(UnloadableParakeetFileTest, GivesNoBridge)
{
    const std::string kind = GetParam();
    const QByteArray whole = forgedBytes();
    QByteArray contents;
    if (kind == "html") {
        contents = QByteArrayLiteral("<!DOCTYPE html><html><body>Not Found</body></html>");
    } else if (kind == "truncated") {
        contents = whole.left(whole.size() / 2);
    } else if (kind == "weightless") {
        // n_dims, name length, type and two dimensions come before the first name.
        const qsizetype name = whole.indexOf("encoder.pre_encode.out.weight");
        ASSERT_GT(name, 20);
        contents = whole.left(name - 20);
    }
    const QString path = m_dir.filePath(QStringLiteral("model.bin"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(contents), contents.size());
    file.close();
    EXPECT_EQ(ParakeetBridge::create(path), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Files, UnloadableParakeetFileTest,
                         ::testing::Values("empty", "html", "truncated", "weightless"),
                         [](const auto& info) { return std::string(info.param); });

TEST(ParakeetBridge, APathThatDoesNotExistGivesNoBridge)
{
    EXPECT_EQ(ParakeetBridge::create(QStringLiteral("/nonexistent/parakeet.bin")), nullptr);
}

TEST(ParakeetContext, AFileTheLibraryRejectsGivesNoContext)
{
    EXPECT_EQ(ParakeetContext::create(QStringLiteral("/nonexistent/parakeet.bin")), nullptr);
}

// Its jobs run on the recognition queue's thread; an exception in one
// reaches the caller and the queue goes on.
TEST(ParakeetContext, RunsOnTheRecognitionQueue)
{
    auto context = ParakeetContext::create(ForgedModels::parakeetGreeting());
    ASSERT_NE(context, nullptr);
    EXPECT_TRUE(context->isLoaded());
    QString thread;
    context->sync([&](ParakeetBridge&) { thread = QThread::currentThread()->objectName(); });
    EXPECT_EQ(thread, QStringLiteral("com.talvinko.whisper"));
    EXPECT_THROW(context->sync([](ParakeetBridge&) { throw std::runtime_error("boom"); }), std::runtime_error);
    EXPECT_EQ(context->transcribe(ForgedModels::audio(1.0)), ForgedModels::parakeetGreetingText);
}

} // namespace
