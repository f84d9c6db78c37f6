#include "audio/AudioCaptureDelegate.h"
#include "audio/AudioCaptureManager.h"
#include "os/AudioInput.h"
#include "os/AudioInputSink.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

namespace {

class FakeAudioInput final : public AudioInput {
public:
    AudioInputFormat selectDefaultInput() override
    {
        ++selections;
        return format;
    }
    std::optional<QString> start(std::shared_ptr<AudioInputSink> newSink, int maxBlockFrames) override
    {
        ++starts;
        blockFrames = maxBlockFrames;
        if (startError)
            return startError;
        sink = std::move(newSink);
        return std::nullopt;
    }
    void stop() override
    {
        ++stops;
        sink.reset();
    }
    bool canOpenDefaultInput() override { return format.channelCount > 0; }

    // Hands frames over on a thread of their own, as a device does.
    void deliver(std::size_t frameCount, float value = 0.5f)
    {
        const std::vector<float> frames(frameCount * static_cast<std::size_t>(format.channelCount), value);
        std::thread([&] {
            if (sink)
                sink->audioFrames(frames.data(), frameCount);
        }).join();
    }

    AudioInputFormat format{48000.0, 2};
    std::optional<QString> startError;
    std::shared_ptr<AudioInputSink> sink;
    int selections = 0;
    int starts = 0;
    int stops = 0;
    int blockFrames = 0;
};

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
    AudioCaptureManager capture(input);
    ASSERT_FALSE(capture.startCapture());
    input.deliver(4096);
    QCoreApplication::processEvents();
    EXPECT_TRUE(capture.isRunning());
}

TEST(AudioCaptureManager, BlocksOfAReleasedCaptureAreDropped)
{
    FakeAudioInput input;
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
