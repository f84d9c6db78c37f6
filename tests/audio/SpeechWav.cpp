#include "SpeechWav.h"

#include "audio/SampleRateConverter.h"

#include <QFile>
#include <QProcess>
#include <QtEndian>

#include <cstring>

std::optional<SpeechWav> SpeechWav::make(const QString& path, const QString& text)
{
    QProcess espeak;
    espeak.start(QStringLiteral("espeak-ng"), {QStringLiteral("-v"), QStringLiteral("de"), QStringLiteral("-w"), path, text});
    if (!espeak.waitForFinished(30000) || espeak.exitStatus() != QProcess::NormalExit || espeak.exitCode() != 0)
        return std::nullopt;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray wav = file.readAll();
    if (wav.size() < 12 || !wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE")
        return std::nullopt;

    // Walk the chunks: "fmt " for the layout, "data" for 16-bit PCM samples.
    SpeechWav result;
    int channels = 0;
    int bits = 0;
    qsizetype at = 12;
    while (at + 8 <= wav.size()) {
        const QByteArray id = wav.mid(at, 4);
        // espeak-ng writes a streaming header whose data size may be unset.
        qsizetype size = qFromLittleEndian<quint32>(wav.constData() + at + 4);
        at += 8;
        if (size > wav.size() - at)
            size = wav.size() - at;
        if (id == "fmt " && size >= 16) {
            channels = qFromLittleEndian<quint16>(wav.constData() + at + 2);
            result.sampleRate = qFromLittleEndian<quint32>(wav.constData() + at + 4);
            bits = qFromLittleEndian<quint16>(wav.constData() + at + 14);
        } else if (id == "data" && channels > 0 && bits == 16) {
            const qsizetype frames = size / (2 * channels);
            for (qsizetype i = 0; i < frames; ++i) {
                const auto value = qFromLittleEndian<qint16>(wav.constData() + at + i * 2 * channels);
                result.samples.push_back(static_cast<float>(value) / 32768.0f);
            }
            return result;
        }
        at += size + (size & 1);
    }
    return std::nullopt;
}

std::vector<float> SpeechWav::at16kHz() const
{
    auto converter = SampleRateConverter::create(sampleRate, 1);
    std::vector<float> out;
    // One more block of silence pushes the end of the speech through.
    std::vector<float> input = samples;
    input.resize(input.size() + 8192, 0.0f);
    for (std::size_t at = 0; at < input.size(); at += 4096) {
        const std::size_t n = std::min<std::size_t>(4096, input.size() - at);
        if (std::optional<std::vector<float>> block = converter->convert(input.data() + at, n))
            out.insert(out.end(), block->begin(), block->end());
    }
    return out;
}
