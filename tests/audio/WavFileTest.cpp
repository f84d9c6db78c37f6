#include "audio/WavFile.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

void append(QByteArray& bytes, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A WAV file of the given encoding; `extensible` wraps the encoding in the
// extensible header's sub-format.
QByteArray wav(std::uint16_t encoding, int bits, int channels, std::uint32_t rate, const QByteArray& data,
               bool extensible = false)
{
    QByteArray format;
    append(format, extensible ? 0xFFFE : encoding, 2);
    append(format, static_cast<std::uint32_t>(channels), 2);
    append(format, rate, 4);
    append(format, rate * static_cast<std::uint32_t>(channels * bits / 8), 4);
    append(format, static_cast<std::uint32_t>(channels * bits / 8), 2);
    append(format, static_cast<std::uint32_t>(bits), 2);
    if (extensible) {
        append(format, 22, 2);
        append(format, static_cast<std::uint32_t>(bits), 2);
        append(format, 0, 4);
        append(format, encoding, 2);
        format.append(QByteArray::fromHex("000000001000800000aa00389b71"));
    }
    QByteArray bytes("RIFF");
    append(bytes, static_cast<std::uint32_t>(4 + 8 + format.size() + 8 + data.size()), 4);
    bytes += "WAVEfmt ";
    append(bytes, static_cast<std::uint32_t>(format.size()), 4);
    bytes += format;
    bytes += "data";
    append(bytes, static_cast<std::uint32_t>(data.size()), 4);
    bytes += data;
    return bytes;
}

QByteArray raw(const void* values, std::size_t size)
{
    return QByteArray(static_cast<const char*>(values), static_cast<qsizetype>(size));
}

struct FormatCase {
    const char* name;
    std::uint16_t encoding;
    int bits;
    bool extensible;
    QByteArray data; // the values 0.5 and -0.25 (or as near as the format gets)
};

class WavFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(WavFormats, ReadAsFloats)
{
    const FormatCase& c = GetParam();
    const WavFile::Result result = WavFile::parse(wav(c.encoding, c.bits, 1, 22050, c.data, c.extensible),
                                                  QStringLiteral("a.wav"));
    ASSERT_TRUE(result.audio) << result.error.toStdString();
    EXPECT_EQ(result.audio->sampleRate, 22050.0);
    EXPECT_EQ(result.audio->channelCount, 1);
    ASSERT_EQ(result.audio->frames.size(), 2u);
    // 8 bits resolve 1/128.
    EXPECT_NEAR(result.audio->frames[0], 0.5f, 0.008f);
    EXPECT_NEAR(result.audio->frames[1], -0.25f, 0.008f);
}

const std::int16_t kPcm16[] = {16384, -8192};
const float kFloat32[] = {0.5f, -0.25f};
const double kFloat64[] = {0.5, -0.25};
const std::int32_t kPcm32[] = {1 << 30, -(1 << 29)};

INSTANTIATE_TEST_SUITE_P(
    Encodings, WavFormats,
    ::testing::Values(FormatCase{"pcm8", 1, 8, false, QByteArray::fromHex("c060")},
                      FormatCase{"pcm16", 1, 16, false, raw(kPcm16, sizeof kPcm16)},
                      // 0x400000 and 0xE00000, little-endian: the sign comes from the top byte.
                      FormatCase{"pcm24", 1, 24, false, QByteArray::fromHex("0000400000e0")},
                      FormatCase{"pcm32", 1, 32, false, raw(kPcm32, sizeof kPcm32)},
                      FormatCase{"float32", 3, 32, false, raw(kFloat32, sizeof kFloat32)},
                      FormatCase{"float64", 3, 64, false, raw(kFloat64, sizeof kFloat64)},
                      FormatCase{"extensiblePcm16", 1, 16, true, raw(kPcm16, sizeof kPcm16)},
                      FormatCase{"extensibleFloat32", 3, 32, true, raw(kFloat32, sizeof kFloat32)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WavFile, KeepsTheChannelsInterleaved)
{
    const std::int16_t frames[] = {16384, -16384, 8192, -8192};
    const WavFile::Result result
        = WavFile::parse(wav(1, 16, 2, 44100, raw(frames, sizeof frames)), QStringLiteral("stereo.wav"));
    ASSERT_TRUE(result.audio);
    EXPECT_EQ(result.audio->channelCount, 2);
    EXPECT_EQ(result.audio->frames, (std::vector<float>{0.5f, -0.5f, 0.25f, -0.25f}));
}

TEST(WavFile, ACutOffRecordingKeepsWhatIsThere)
{
    // A recorder that never wrote the sizes (streaming placeholders) and an
    // odd byte at the end of the last frame.
    QByteArray bytes = wav(1, 16, 1, 16000, raw(kPcm16, sizeof kPcm16));
    qToLittleEndian<quint32>(0xFFFFFFFFu, bytes.data() + 4);
    qToLittleEndian<quint32>(0xFFFFFFFFu, bytes.data() + 40);
    bytes.append('\x01');
    const WavFile::Result result = WavFile::parse(bytes, QStringLiteral("cut.wav"));
    ASSERT_TRUE(result.audio);
    EXPECT_EQ(result.audio->frames.size(), 2u);
}

struct BrokenCase {
    const char* name;
    QByteArray bytes;
    const char* sentence;
};

class BrokenWav : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenWav, IsOneGermanSentenceNamingTheFile)
{
    const WavFile::Result result = WavFile::parse(GetParam().bytes, QStringLiteral("satz.wav"));
    EXPECT_FALSE(result.audio);
    EXPECT_TRUE(result.error.contains(QStringLiteral("„satz.wav“"))) << result.error.toStdString();
    EXPECT_TRUE(result.error.contains(QString::fromUtf8(GetParam().sentence))) << result.error.toStdString();
}

QByteArray withoutData()
{
    QByteArray bytes = wav(1, 16, 1, 16000, {});
    bytes.chop(8);
    return bytes;
}

QByteArray dataBeforeFormat()
{
    QByteArray bytes("RIFF");
    append(bytes, 12, 4);
    bytes += "WAVEdata";
    append(bytes, 0, 4);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Files, BrokenWav,
    ::testing::Values(BrokenCase{"text", "Hallo Welt, das ist Text.", "ist keine WAV-Datei"},
                      BrokenCase{"empty", {}, "ist keine WAV-Datei"},
                      BrokenCase{"noData", withoutData(), "enthält keine Tonspur"},
                      BrokenCase{"dataFirst", dataBeforeFormat(), "ist beschädigt"},
                      // IMA ADPCM, compressed.
                      BrokenCase{"adpcm", wav(0x11, 4, 1, 16000, "abcd"), "Kodierung 17 mit 4 Bit"},
                      BrokenCase{"noChannels", wav(1, 16, 0, 16000, "abcd"), "0 Kanäle"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WavFile, AMissingFileIsNamed)
{
    const WavFile::Result result = WavFile::read(QStringLiteral("/nonexistent/aufnahme.wav"));
    EXPECT_FALSE(result.audio);
    EXPECT_EQ(result.error, QStringLiteral("Die Datei „/nonexistent/aufnahme.wav“ gibt es nicht."));
}

} // namespace
