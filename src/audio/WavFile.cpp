#include "WavFile.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cstdint>
#include <cstring>

namespace {

constexpr std::uint16_t kPcm = 1;
constexpr std::uint16_t kFloat = 3;
constexpr std::uint16_t kExtensible = 0xFFFE;

QString quoted(const QString& name)
{
    return QStringLiteral("„%1“").arg(name);
}

float sampleAt(const char* at, std::uint16_t encoding, int bits)
{
    if (encoding == kFloat) {
        if (bits == 32) {
            float value;
            std::memcpy(&value, at, sizeof value);
            return qFromLittleEndian(value);
        }
        double value;
        std::memcpy(&value, at, sizeof value);
        return static_cast<float>(qFromLittleEndian(value));
    }
    switch (bits) {
    case 8:
        return (static_cast<float>(static_cast<std::uint8_t>(*at)) - 128.0f) / 128.0f;
    case 16:
        return static_cast<float>(qFromLittleEndian<qint16>(at)) / 32768.0f;
    case 24: {
        // Sign-extended from the top byte.
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(at);
        const std::int32_t value = static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[0]) << 8
                                                              | static_cast<std::uint32_t>(bytes[1]) << 16
                                                              | static_cast<std::uint32_t>(bytes[2]) << 24)
            >> 8;
        return static_cast<float>(value) / 8388608.0f;
    }
    default:
        return static_cast<float>(static_cast<double>(qFromLittleEndian<qint32>(at)) / 2147483648.0);
    }
}

} // namespace

WavFile::Result WavFile::read(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.exists())
        return {std::nullopt, QStringLiteral("Die Datei %1 gibt es nicht.").arg(quoted(path))};
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt,
                QStringLiteral("Die Datei %1 lässt sich nicht lesen: %2.").arg(quoted(path), file.errorString())};
    return parse(file.readAll(), name);
}

WavFile::Result WavFile::parse(const QByteArray& bytes, const QString& name)
{
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return {std::nullopt, QStringLiteral("%1 ist keine WAV-Datei.").arg(quoted(name))};

    std::uint16_t encoding = 0;
    int channels = 0;
    double rate = 0.0;
    int bits = 0;
    bool haveFormat = false;
    qsizetype at = 12;
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        // A recorder that was cut off leaves a size beyond the end (or the
        // streaming placeholder): what is there counts.
        qsizetype size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        at += 8;
        if (size > bytes.size() - at)
            size = bytes.size() - at;
        const char* chunk = bytes.constData() + at;
        if (id == "fmt " && size >= 16) {
            encoding = qFromLittleEndian<quint16>(chunk);
            channels = qFromLittleEndian<quint16>(chunk + 2);
            rate = qFromLittleEndian<quint32>(chunk + 4);
            bits = qFromLittleEndian<quint16>(chunk + 14);
            // The extensible header names the encoding in its sub-format's
            // first two bytes.
            if (encoding == kExtensible && size >= 26)
                encoding = qFromLittleEndian<quint16>(chunk + 24);
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat)
                return {std::nullopt, QStringLiteral("%1 ist beschädigt: die Tonspur kommt vor ihrem Format.")
                                          .arg(quoted(name))};
            const bool integer = encoding == kPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
            const bool floating = encoding == kFloat && (bits == 32 || bits == 64);
            if (!integer && !floating)
                return {std::nullopt,
                        QStringLiteral("%1 ist in einem Format gespeichert, das Talvinko nicht liest (Kodierung %2 mit "
                                       "%3 Bit). Talvinko liest PCM mit 8, 16, 24 oder 32 Bit und Gleitkomma mit 32 "
                                       "oder 64 Bit.")
                            .arg(quoted(name))
                            .arg(encoding)
                            .arg(bits)};
            if (channels < 1 || rate < 1.0)
                return {std::nullopt, QStringLiteral("%1 ist beschädigt: %2 Kanäle bei %3 Hz.")
                                          .arg(quoted(name))
                                          .arg(channels)
                                          .arg(rate)};
            const qsizetype frameBytes = static_cast<qsizetype>(bits / 8) * channels;
            const qsizetype frameCount = size / frameBytes;
            Audio audio;
            audio.sampleRate = rate;
            audio.channelCount = channels;
            audio.frames.resize(static_cast<std::size_t>(frameCount * channels));
            const int sampleBytes = bits / 8;
            for (std::size_t i = 0; i < audio.frames.size(); ++i)
                audio.frames[i] = sampleAt(chunk + static_cast<qsizetype>(i) * sampleBytes, encoding, bits);
            return {std::move(audio), {}};
        }
        at += size + (size & 1);
    }
    return {std::nullopt, QStringLiteral("%1 enthält keine Tonspur.").arg(quoted(name))};
}
