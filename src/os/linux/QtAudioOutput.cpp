#include "QtAudioOutput.h"

#include "PulseServerInfo.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace {

QByteArray toInt16(const std::vector<float>& samples)
{
    QByteArray bytes(static_cast<qsizetype>(samples.size() * sizeof(qint16)), Qt::Uninitialized);
    auto* out = reinterpret_cast<qint16*>(bytes.data());
    for (std::size_t i = 0; i < samples.size(); ++i)
        out[i] = static_cast<qint16>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
    return bytes;
}

// Lives on the playback thread: one sink at a time, replaced by every sound.
class Player final : public QObject {
public:
    Player(const QAudioDevice& device, const QAudioFormat& format)
        : m_device(device)
        , m_format(format)
    {
    }

    void play(const std::shared_ptr<const std::vector<float>>& samples)
    {
        if (m_sink)
            m_sink->stop();
        m_sink.reset();
        m_buffer.close();

        // Floats are played straight from the caller's samples, kept alive
        // while they sound.
        m_samples = samples;
        if (m_format.sampleFormat() == QAudioFormat::Float)
            m_buffer.setData(QByteArray::fromRawData(reinterpret_cast<const char*>(samples->data()),
                                                     static_cast<qsizetype>(samples->size() * sizeof(float))));
        else
            m_buffer.setData(toInt16(*samples));
        m_buffer.open(QIODevice::ReadOnly);
        m_sink = std::make_unique<QAudioSink>(m_device, m_format);
        m_sink->start(&m_buffer);
    }

    void close()
    {
        if (m_sink)
            m_sink->stop();
        m_sink.reset();
        m_samples.reset();
    }

private:
    QAudioDevice m_device;
    QAudioFormat m_format;
    std::unique_ptr<QAudioSink> m_sink;
    QBuffer m_buffer;
    std::shared_ptr<const std::vector<float>> m_samples;
};

QAudioDevice defaultOutput()
{
    if (const std::optional<PulseServerInfo> server = PulseServerInfo::query()) {
        for (const QAudioDevice& output : QMediaDevices::audioOutputs()) {
            if (output.id() == server->defaultSinkName)
                return output;
        }
    }
    return QMediaDevices::defaultAudioOutput();
}

} // namespace

struct QtAudioOutput::Private {
    QThread thread;
    Player* player = nullptr;
};

QtAudioOutput::QtAudioOutput()
    : d(std::make_unique<Private>())
{
}

QtAudioOutput::~QtAudioOutput()
{
    if (!d->player)
        return;
    QMetaObject::invokeMethod(d->player, [player = d->player] { player->close(); }, Qt::BlockingQueuedConnection);
    d->thread.quit();
    d->thread.wait();
}

bool QtAudioOutput::isRunning() const
{
    return d->player != nullptr;
}

bool QtAudioOutput::start(int sampleRate)
{
    if (d->player)
        return true;
    const QAudioDevice device = defaultOutput();
    if (device.isNull())
        return false;
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Float);
    if (!device.isFormatSupported(format)) {
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format))
            return false;
    }
    d->player = new Player(device, format);
    d->player->moveToThread(&d->thread);
    QObject::connect(&d->thread, &QThread::finished, d->player, &QObject::deleteLater);
    d->thread.setObjectName(QStringLiteral("talvinko-chimes"));
    d->thread.start();
    return true;
}

void QtAudioOutput::play(std::shared_ptr<const std::vector<float>> samples)
{
    if (!d->player || !samples)
        return;
    QMetaObject::invokeMethod(
        d->player, [player = d->player, samples = std::move(samples)] { player->play(samples); },
        Qt::QueuedConnection);
}
