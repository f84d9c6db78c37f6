#include "AudioCaptureManager.h"

#include "AudioCaptureDelegate.h"
#include "SampleRateConverter.h"
#include "os/AudioInput.h"
#include "os/AudioInputSink.h"

#include <QMetaObject>

// Runs on the capture thread: converts each block and posts it to the main
// thread. Everything it touches is its own or fixed while it is installed.
class AudioCaptureManager::Tap final : public AudioInputSink {
public:
    Tap(QObject* context, std::weak_ptr<AudioCaptureDelegate> delegate, std::unique_ptr<SampleRateConverter> converter)
        : m_context(context)
        , m_delegate(std::move(delegate))
        , m_converter(std::move(converter))
    {
    }

    void audioFrames(const float* frames, std::size_t frameCount) override
    {
        std::optional<std::vector<float>> block = m_converter->convert(frames, frameCount);
        if (!block || m_delegate.expired())
            return;
        QMetaObject::invokeMethod(
            m_context,
            [delegate = m_delegate, samples = std::move(*block)]() mutable {
                if (const std::shared_ptr<AudioCaptureDelegate> receiver = delegate.lock())
                    receiver->didCaptureSamples(std::move(samples));
            },
            Qt::QueuedConnection);
    }

private:
    QObject* m_context;
    std::weak_ptr<AudioCaptureDelegate> m_delegate;
    std::unique_ptr<SampleRateConverter> m_converter;
};

QString AudioCaptureManager::describe(const StartError& error)
{
    if (const AudioError* audioError = std::get_if<AudioError>(&error))
        return audioErrorDescription(*audioError);
    return std::get<QString>(error);
}

AudioCaptureManager::AudioCaptureManager(AudioInput& input, double sampleRate, QObject* parent)
    : QObject(parent)
    , m_input(input)
    , m_sampleRate(sampleRate)
{
}

AudioCaptureManager::~AudioCaptureManager()
{
    // The capture thread posts with this object as context: it must be quiet
    // before the object goes.
    stopCapture();
}

void AudioCaptureManager::setDelegate(std::weak_ptr<AudioCaptureDelegate> delegate)
{
    m_delegate = std::move(delegate);
}

std::optional<AudioCaptureManager::StartError> AudioCaptureManager::startCapture()
{
    if (m_isRunning)
        return std::nullopt;

    const AudioInputFormat inputFormat = m_input.selectDefaultInput();
    if (m_sampleRate != SampleRateConverter::kTargetRate)
        return AudioError::formatCreationFailed;
    std::unique_ptr<SampleRateConverter> converter =
        SampleRateConverter::create(inputFormat.sampleRate, inputFormat.channelCount);
    if (!converter)
        return AudioError::converterCreationFailed;

    auto tap = std::make_shared<Tap>(this, m_delegate, std::move(converter));
    if (std::optional<QString> error = m_input.start(std::move(tap), kBlockFrames))
        return *error;
    m_isRunning = true;
    return std::nullopt;
}

void AudioCaptureManager::stopCapture()
{
    if (!m_isRunning)
        return;
    m_input.stop();
    m_isRunning = false;
}

void AudioCaptureManager::requestPermission(std::function<void(bool granted)> completion)
{
    QMetaObject::invokeMethod(
        this,
        [this, completion = std::move(completion)] { completion(m_isRunning || m_input.canOpenDefaultInput()); },
        Qt::QueuedConnection);
}
