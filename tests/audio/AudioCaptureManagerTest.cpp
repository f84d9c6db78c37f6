#include "audio/AudioCaptureDelegate.h"
#include "audio/AudioCaptureManager.h"
#include "os/AudioInput.h"
#include "os/AudioInputSink.h"
#include "fakes/FakeAudioInput.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

namespace {

class BlockRecorder final : public AudioCaptureDelegate {
public:
    void didCaptureSamples(std::vector<float> samples) override
    {
        onMainThread = onMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        blocks.push_back(std::move(samples));
    }
    std::vector<std::vector<float>> blocks;
    bool onMainThread = true;
};

class CaptureTest : public ::testing::Test {
protected:
    CaptureTest() { input.format = {48000.0, 2}; }
    void SetUp() override { capture.setDelegate(recorder); }

    FakeAudioInput input;
    AudioCaptureManager capture{input};
    std::shared_ptr<BlockRecorder> recorder = std::make_shared<BlockRecorder>();
};

TEST_F(CaptureTest, ConvertedBlocksArePostedToTheMainThread)
{
    EXPECT_FALSE(capture.isRunning());
    EXPECT_EQ(capture.sampleRate(), 16000.0);
    ASSERT_FALSE(capture.startCapture());
    EXPECT_TRUE(capture.isRunning());
    EXPECT_EQ(input.blockFrames, 4096);

    input.deliver(4096);
    input.deliver(4096);
    EXPECT_TRUE(recorder->blocks.empty()) << "delivered before the main thread got to it";
    QCoreApplication::processEvents();
    ASSERT_EQ(recorder->blocks.size(), 2u);
    EXPECT_EQ(recorder->blocks[0].size(), 1365u);
    EXPECT_EQ(recorder->blocks[1].size(), 1365u);
    EXPECT_TRUE(recorder->onMainThread);
}

TEST_F(CaptureTest, ZeroFramesStillGiveABlock)
{
    ASSERT_FALSE(capture.startCapture());
    input.deliver(0);
    QCoreApplication::processEvents();
    ASSERT_EQ(recorder->blocks.size(), 1u);
    EXPECT_TRUE(recorder->blocks[0].empty());
}

TEST_F(CaptureTest, ASecondStartDoesNothing)
{
    ASSERT_FALSE(capture.startCapture());
    EXPECT_FALSE(capture.startCapture());
    EXPECT_EQ(input.starts, 1);
    EXPECT_EQ(input.selections, 1);
}

TEST_F(CaptureTest, StopEndsTheBlocksAndStopWhileStoppedDoesNothing)
{
    capture.stopCapture();
    EXPECT_EQ(input.stops, 0);
    ASSERT_FALSE(capture.startCapture());
    capture.stopCapture();
    EXPECT_FALSE(capture.isRunning());
    EXPECT_EQ(input.stops, 1);
    EXPECT_FALSE(input.sink);
    capture.stopCapture();
    EXPECT_EQ(input.stops, 1);
}

TEST_F(CaptureTest, EveryRecordingStartsWithTheCurrentDeviceAndAFreshConverter)
{
    ASSERT_FALSE(capture.startCapture());
    input.deliver(4096);
    capture.stopCapture();
    input.format = {16000.0, 1};
    ASSERT_FALSE(capture.startCapture());
    input.deliver(4096);
    QCoreApplication::processEvents();
    ASSERT_EQ(recorder->blocks.size(), 2u);
    EXPECT_EQ(recorder->blocks[1], std::vector<float>(4096, 0.5f));
}

struct FailureCase {
    const char* name;
    AudioInputFormat format;
    double targetRate;
    std::optional<QString> deviceError;
    QString description;
};

class CaptureFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(CaptureFailure, LeavesTheCaptureStoppedAndTheDeviceClosed)
{
    const FailureCase c = GetParam();
    FakeAudioInput input;
    input.format = {48000.0, 2};
        input.format = c.format;
    input.startError = c.deviceError;
    AudioCaptureManager capture(input, c.targetRate);
    const std::optional<AudioCaptureManager::StartError> error = capture.startCapture();
    ASSERT_TRUE(error);
    EXPECT_EQ(AudioCaptureManager::describe(*error), c.description);
    EXPECT_FALSE(capture.isRunning());
    EXPECT_FALSE(input.sink);
    EXPECT_EQ(input.starts, c.deviceError ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, CaptureFailure,
    ::testing::Values(
        FailureCase{"NoInputDevice", {0.0, 0}, 16000.0, std::nullopt, "Failed to create audio converter"},
        FailureCase{"NonsenseRate", {-1.0, 1}, 16000.0, std::nullopt, "Failed to create audio converter"},
        FailureCase{"OtherTargetRate", {48000.0, 1}, 8000.0, std::nullopt, "Failed to create target audio format"},
        FailureCase{"DeviceRefuses", {48000.0, 1}, 16000.0, QString("Device busy"), "Device busy"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST(AudioCaptureManager, WithoutADelegateBlocksAreDiscarded)
{
    FakeAudioInput input;
    input.format = {48000.0, 2};
        AudioCaptureManager capture(input);
    ASSERT_FALSE(capture.startCapture());
    input.deliver(4096);
    QCoreApplication::processEvents();
    EXPECT_TRUE(capture.isRunning());
}

TEST(AudioCaptureManager, BlocksOfAReleasedCaptureAreDropped)
{
    FakeAudioInput input;
    input.format = {48000.0, 2};
        auto recorder = std::make_shared<BlockRecorder>();
    auto capture = std::make_unique<AudioCaptureManager>(input);
    capture->setDelegate(recorder);
    ASSERT_FALSE(capture->startCapture());
    input.deliver(4096);
    capture.reset();
    EXPECT_EQ(input.stops, 1);
    input.deliver(4096);
    QCoreApplication::processEvents();
    EXPECT_TRUE(recorder->blocks.empty());
}

TEST(AudioCaptureManager, PermissionIsAnsweredLaterOnTheMainThread)
{
    for (bool hasDevice : {true, false}) {
        FakeAudioInput input;
        input.format = {48000.0, 2};
                input.format = hasDevice ? AudioInputFormat{44100.0, 1} : AudioInputFormat{};
        AudioCaptureManager capture(input);
        std::optional<bool> answer;
        capture.requestPermission([&](bool granted) { answer = granted; });
        EXPECT_FALSE(answer);
        QCoreApplication::processEvents();
        EXPECT_EQ(answer, hasDevice);
    }
}

} // namespace
