#include "QtAudioInput.h"

#include "PulseServerInfo.h"
#include "core/Logging.h"
#include "os/AudioInputSink.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QMediaDevices>
#include <QThread>

#include <cstring>

namespace {

QString describe(QAudio::Error error)
{
    switch (error) {
    case QAudio::NoError:
        break;
    case QAudio::OpenError:
        return QStringLiteral("The audio input device could not be opened");
    case QAudio::IOError:
        return QStringLiteral("The audio input device could not be read");
    case QAudio::UnderrunError:
        return QStringLiteral("The audio input device delivered no data");
    case QAudio::FatalError:
        return QStringLiteral("The audio input device failed");
    }
    return QStringLiteral("The audio input device failed");
}

// Interleaved samples of the device's format as 32-bit floats in -1...1.
void toFloat(const QAudioFormat& format, const char* bytes, std::size_t samples, float* out)
{
    switch (format.sampleFormat()) {
    case QAudioFormat::Float:
        std::memcpy(out, bytes, samples * sizeof(float));
        return;
    case QAudioFormat::Int16:
        for (std::size_t i = 0; i < samples; ++i) {
            qint16 value;
            std::memcpy(&value, bytes + i * sizeof(value), sizeof(value));
            out[i] = static_cast<float>(value) / 32768.0f;
        }
        return;
    case QAudioFormat::Int32:
        for (std::size_t i = 0; i < samples; ++i) {
            qint32 value;
            std::memcpy(&value, bytes + i * sizeof(value), sizeof(value));
            out[i] = static_cast<float>(static_cast<double>(value) / 2147483648.0);
        }
        return;
    case QAudioFormat::UInt8:
        for (std::size_t i = 0; i < samples; ++i)
            out[i] = (static_cast<float>(static_cast<unsigned char>(bytes[i])) - 128.0f) / 128.0f;
        return;
    case QAudioFormat::Unknown:
    case QAudioFormat::NSampleFormats:
        break;
    }
    std::memset(out, 0, samples * sizeof(float));
}

constexpr qint64 kBufferMicroseconds = 20000; // 960 frames at 48 kHz

// Lives on the capture thread: owns the Qt source while it runs.
class Reader final : public QObject {
public:
    std::optional<QString> open(const QAudioDevice& device, const QAudioFormat& format,
                                std::shared_ptr<AudioInputSink> sink, int maxBlockFrames)
    {
        m_format = format;
        m_sink = std::move(sink);
        m_maxBlockFrames = static_cast<std::size_t>(std::max(1, maxBlockFrames));
        m_source = std::make_unique<QAudioSource>(device, format);
        // A short device buffer: the first block then arrives within a few
        // tens of milliseconds of the key press, so no first word is lost.
        m_source->setBufferSize(format.bytesForDuration(kBufferMicroseconds));
        m_device = m_source->start();
        if (!m_device || m_source->error() != QAudio::NoError || m_source->state() == QAudio::StoppedState) {
            const QString error = describe(m_source->error() != QAudio::NoError ? m_source->error() : QAudio::OpenError);
            close();
            return error;
        }
        connect(m_device, &QIODevice::readyRead, this, &Reader::read);
        return std::nullopt;
    }

    void close()
    {
        if (m_source) {
            if (m_device)
                disconnect(m_device, nullptr, this, nullptr);
            m_source->stop();
        }
        m_source.reset();
        m_device = nullptr;
        m_sink.reset();
        m_pending.clear();
    }

private:
    void read()
    {
        if (!m_device || !m_sink)
            return;
        m_pending.append(m_device->readAll());
        const auto frameBytes = static_cast<std::size_t>(m_format.bytesPerFrame());
        const auto channels = static_cast<std::size_t>(m_format.channelCount());
        if (frameBytes == 0)
            return;
        std::size_t frames = static_cast<std::size_t>(m_pending.size()) / frameBytes;
        const char* bytes = m_pending.constData();
        while (frames > 0) {
            const std::size_t block = std::min(frames, m_maxBlockFrames);
            m_floats.resize(block * channels);
            toFloat(m_format, bytes, block * channels, m_floats.data());
            m_sink->audioFrames(m_floats.data(), block);
            bytes += block * frameBytes;
            frames -= block;
        }
        m_pending.remove(0, bytes - m_pending.constData());
    }

    QAudioFormat m_format;
    std::shared_ptr<AudioInputSink> m_sink;
    std::size_t m_maxBlockFrames = 4096;
    std::unique_ptr<QAudioSource> m_source;
    QIODevice* m_device = nullptr;
    QByteArray m_pending;
    std::vector<float> m_floats;
};

} // namespace

struct QtAudioInput::Private {
    QThread thread;
    Reader* reader = nullptr;
    QAudioDevice device;
    QAudioFormat format;
    bool running = false;
    QString preferred;
    // The preferred device last found missing, so the fallback is logged once.
    QString reportedMissing;
};

QtAudioInput::QtAudioInput()
    : d(std::make_unique<Private>())
{
    d->thread.setObjectName(QStringLiteral("talvinko-capture"));
    d->reader = new Reader;
    d->reader->moveToThread(&d->thread);
    QObject::connect(&d->thread, &QThread::finished, d->reader, &QObject::deleteLater);
    d->thread.start(QThread::TimeCriticalPriority);
}

QtAudioInput::~QtAudioInput()
{
    stop();
    d->thread.quit();
    d->thread.wait();
}

AudioInputFormat QtAudioInput::selectDefaultInput()
{
    const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
    d->device = QAudioDevice();
    if (!d->preferred.isEmpty()) {
        for (const QAudioDevice& input : inputs) {
            if (input.id() == d->preferred.toUtf8())
                d->device = input;
        }
        if (d->device.isNull() && d->reportedMissing != d->preferred) {
            qCInfo(lcAppState).noquote() << QStringLiteral("[Talvinko] Microphone \"%1\" is not available; using the "
                                                           "default input")
                                                .arg(d->preferred);
            d->reportedMissing = d->preferred;
        } else if (!d->device.isNull()) {
            d->reportedMissing.clear();
        }
    }
    if (d->device.isNull()) {
        if (const std::optional<PulseServerInfo> server = PulseServerInfo::query()) {
            for (const QAudioDevice& input : inputs) {
                if (input.id() == server->defaultSourceName)
                    d->device = input;
            }
        }
    }
    if (d->device.isNull())
        d->device = QMediaDevices::defaultAudioInput();
    if (d->device.isNull())
        return {};
    d->format = d->device.preferredFormat();
    if (d->format.sampleFormat() == QAudioFormat::Unknown)
        d->format.setSampleFormat(QAudioFormat::Float);
    return {static_cast<double>(d->format.sampleRate()), d->format.channelCount()};
}

QList<AudioInputDevice> QtAudioInput::inputDevices()
{
    QList<AudioInputDevice> devices;
    for (const QAudioDevice& input : QMediaDevices::audioInputs()) {
        // The sound server also lists what each output plays as a source.
        if (input.id().endsWith(".monitor"))
            continue;
        devices.append({QString::fromUtf8(input.id()), input.description()});
    }
    return devices;
}

void QtAudioInput::setPreferredDevice(const QString& id)
{
    d->preferred = id;
}

std::optional<QString> QtAudioInput::start(std::shared_ptr<AudioInputSink> sink, int maxBlockFrames)
{
    if (d->running)
        stop();
    if (d->device.isNull())
        return QStringLiteral("No audio input device");
    std::optional<QString> error;
    QMetaObject::invokeMethod(
        d->reader, [&] { error = d->reader->open(d->device, d->format, std::move(sink), maxBlockFrames); },
        Qt::BlockingQueuedConnection);
    d->running = !error;
    return error;
}

void QtAudioInput::stop()
{
    if (!d->running)
        return;
    QMetaObject::invokeMethod(d->reader, [&] { d->reader->close(); }, Qt::BlockingQueuedConnection);
    d->running = false;
}

bool QtAudioInput::canOpenDefaultInput()
{
    if (d->running)
        return true;
    if (selectDefaultInput().channelCount < 1)
        return false;
    class Discard final : public AudioInputSink {
        void audioFrames(const float*, std::size_t) override {}
    };
    if (start(std::make_shared<Discard>(), 4096))
        return false;
    stop();
    return true;
}
