#include "SpeechWav.h"
#include "audio/AudioCaptureDelegate.h"
#include "audio/AudioCaptureManager.h"
#include "audio/FeedbackSounds.h"
#include "os/linux/QtAudioInput.h"
#include "os/linux/QtAudioOutput.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Runs the event loop in short steps until `done` or the timeout.
bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

void runFor(int ms)
{
    waitFor([] { return false; }, ms);
}

float rms(const float* samples, std::size_t count)
{
    double sum = 0.0;
    for (std::size_t i = 0; i < count; ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    return count ? static_cast<float>(std::sqrt(sum / static_cast<double>(count))) : 0.0f;
}

class BlockRecorder final : public AudioCaptureDelegate {
public:
    void didCaptureSamples(std::vector<float> samples) override
    {
        ++blocks;
        audio.insert(audio.end(), samples.begin(), samples.end());
    }
    int blocks = 0;
    std::vector<float> audio;
};

// Records what the test desktop's speaker plays, as 44.1 kHz mono floats.
class SpeakerRecorder {
public:
    SpeakerRecorder()
    {
        m_parec.start(QStringLiteral("parec"),
                      {QStringLiteral("-d"), QStringLiteral("speaker.monitor"), QStringLiteral("--rate=44100"),
                       QStringLiteral("--channels=1"), QStringLiteral("--format=float32le"), QStringLiteral("--raw"),
                       QStringLiteral("--latency-msec=20")});
    }
    ~SpeakerRecorder()
    {
        m_parec.kill();
        m_parec.waitForFinished(5000);
    }
    bool waitUntilRecording() { return waitFor([this] { return collect().size() >= 4410; }, 5000); }
    const std::vector<float>& collect()
    {
        m_bytes.append(m_parec.readAllStandardOutput());
        const auto count = static_cast<std::size_t>(m_bytes.size()) / sizeof(float);
        m_samples.resize(count);
        if (count > 0) // an empty vector's data() may be null
            std::memcpy(m_samples.data(), m_bytes.constData(), count * sizeof(float));
        return m_samples;
    }

private:
    QProcess m_parec;
    QByteArray m_bytes;
    std::vector<float> m_samples;
};

TEST(RealCapture, DeliversSpeechFromTheVirtualMicrophoneAndStopsOnStop)
{
    const QByteArray micSink = qgetenv("DESKTOP_ENV_MIC_SINK");
    ASSERT_FALSE(micSink.isEmpty()) << "run under the test desktop";
    QTemporaryDir dir;
    const QString wavPath = dir.filePath("speech.wav");
    ASSERT_TRUE(SpeechWav::make(wavPath, "Hallo Welt, wir deployen heute nach Kubernetes."));

    QtAudioInput input;
    AudioCaptureManager capture(input);
    auto recorder = std::make_shared<BlockRecorder>();
    capture.setDelegate(recorder);

    QElapsedTimer clock;
    clock.start();
    ASSERT_FALSE(capture.startCapture());
    ASSERT_TRUE(waitFor([&] { return recorder->blocks > 0; }, 3000)) << "no block";
    std::cout << "first block after " << clock.elapsed() << " ms\n";
    runFor(200);
    const std::size_t before = recorder->audio.size();
    const float quiet = rms(recorder->audio.data(), before);

    QProcess paplay;
    paplay.start(QStringLiteral("paplay"), {QStringLiteral("-d"), QString::fromLocal8Bit(micSink), wavPath});
    ASSERT_TRUE(waitFor([&] { return paplay.state() == QProcess::NotRunning; }, 20000));
    ASSERT_EQ(paplay.exitCode(), 0) << paplay.readAllStandardError().toStdString();
    runFor(300);
    const qint64 elapsedMs = clock.elapsed();

    // Loudest quarter second while the speech played.
    float loudest = 0.0f;
    for (std::size_t at = before; at + 4000 <= recorder->audio.size(); at += 4000)
        loudest = std::max(loudest, rms(recorder->audio.data() + at, 4000));
    std::cout << "quiet rms " << quiet << ", loudest rms " << loudest << ", " << recorder->audio.size()
              << " samples in " << elapsedMs << " ms\n";
    EXPECT_LT(quiet, 0.005f);
    EXPECT_GT(loudest, 0.03f);
    // 16 000 samples a second, give or take the blocks on their way.
    EXPECT_NEAR(static_cast<double>(recorder->audio.size()), elapsedMs * 16.0, elapsedMs * 16.0 * 0.15);

    capture.stopCapture();
    QCoreApplication::processEvents();
    const int blocksAtStop = recorder->blocks;
    runFor(300);
    EXPECT_EQ(recorder->blocks, blocksAtStop);

    // A second recording opens the device again.
    ASSERT_FALSE(capture.startCapture());
    EXPECT_TRUE(waitFor([&] { return recorder->blocks > blocksAtStop; }, 3000));
    capture.stopCapture();
}

QStringList g_logged;

void recordLog(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_logged.append(message);
}

TEST(RealCapture, AChosenMicrophoneIsUsedAndOneThatIsGoneFallsBackToTheDefault)
{
    QtAudioInput input;
    const QList<AudioInputDevice> devices = input.inputDevices();
    ASSERT_FALSE(devices.isEmpty()) << "run under the test desktop";
    for (const AudioInputDevice& device : devices)
        EXPECT_FALSE(device.id.endsWith(QStringLiteral(".monitor"))) << qPrintable(device.id);

    input.setPreferredDevice(devices.front().id);
    EXPECT_GT(input.selectDefaultInput().channelCount, 0);

    g_logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordLog);
    input.setPreferredDevice(QStringLiteral("alsa_input.unplugged-headset"));
    const AudioInputFormat fallback = input.selectDefaultInput();
    input.selectDefaultInput();
    qInstallMessageHandler(previous);
    EXPECT_GT(fallback.channelCount, 0);
    ASSERT_EQ(g_logged.size(), 1) << qPrintable(g_logged.join(QLatin1Char('\n')));
    EXPECT_EQ(g_logged.front(), QStringLiteral("[Talvinko] Microphone \"alsa_input.unplugged-headset\" is not "
                                               "available; using the default input"));
}

TEST(RealCapture, PermissionIsGrantedWhenTheMicrophoneOpens)
{
    QtAudioInput input;
    AudioCaptureManager capture(input);
    std::optional<bool> granted;
    capture.requestPermission([&](bool answer) { granted = answer; });
    ASSERT_TRUE(waitFor([&] { return granted.has_value(); }, 5000));
    EXPECT_TRUE(*granted);
}

TEST(RealChimes, PlayOnTheDefaultOutput)
{
    SpeakerRecorder speaker;
    ASSERT_TRUE(speaker.waitUntilRecording()) << "parec recorded nothing";
    QtAudioOutput output;
    FeedbackSounds sounds(output);
    const std::size_t before = speaker.collect().size();
    sounds.playStart();
    EXPECT_TRUE(output.isRunning());
    runFor(700);
    const std::vector<float>& recorded = speaker.collect();
    float peak = 0.0f;
    std::size_t loud = 0;
    for (std::size_t i = before; i < recorded.size(); ++i) {
        peak = std::max(peak, std::abs(recorded[i]));
        loud += std::abs(recorded[i]) > 0.01f;
    }
    std::cout << "chime peak " << peak << ", " << loud << " loud frames\n";
    EXPECT_GT(peak, 0.1f);
    EXPECT_LE(peak, 0.16f);
}

TEST(RealChimes, ANewChimeCutsOffTheOneStillSounding)
{
    SpeakerRecorder speaker;
    ASSERT_TRUE(speaker.waitUntilRecording()) << "parec recorded nothing";
    QtAudioOutput output;
    FeedbackSounds sounds(output);
    const std::size_t before = speaker.collect().size();
    sounds.playStart();
    sounds.playStop();
    runFor(700);
    const std::vector<float>& recorded = speaker.collect();
    // First and last loud frame: the span of what was heard.
    std::size_t first = 0;
    std::size_t last = 0;
    for (std::size_t i = before; i < recorded.size(); ++i) {
        if (std::abs(recorded[i]) > 0.01f) {
            first = first ? first : i;
            last = i;
        }
    }
    ASSERT_GT(last, first);
    std::cout << "heard for " << (last - first) << " frames\n";
    EXPECT_LT(last - first, 6615u + 5292u / 2);
}

} // namespace
