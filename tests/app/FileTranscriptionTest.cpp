// `talvinko --transcribe`: a file recognised by the real engine with a forged
// model, cleaned up by a real correction store, as a dictation would be.
#include "app/FileTranscription.h"
#include "learning/CorrectionStore.h"
#include "recognition/SpeechEngine.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

void append(QByteArray& bytes, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Two seconds of a 440 Hz tone at the given level as 16-bit PCM; the forged
// model says its sentence for any sound that passes the silence guard.
QString writeTone(const QString& path, std::uint32_t rate, int channels, double amplitude)
{
    const std::uint32_t frames = 2 * rate;
    QByteArray data;
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double value = amplitude * std::sin(2.0 * std::numbers::pi * 440.0 * i / rate);
        for (int c = 0; c < channels; ++c)
            append(data, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(value * 32767.0))), 2);
    }
    QByteArray bytes("RIFF");
    append(bytes, static_cast<std::uint32_t>(36 + data.size()), 4);
    bytes += "WAVEfmt ";
    append(bytes, 16, 4);
    append(bytes, 1, 2);
    append(bytes, static_cast<std::uint32_t>(channels), 2);
    append(bytes, rate, 4);
    append(bytes, rate * static_cast<std::uint32_t>(channels) * 2, 4);
    append(bytes, static_cast<std::uint32_t>(channels) * 2, 2);
    append(bytes, 16, 2);
    bytes += "data";
    append(bytes, static_cast<std::uint32_t>(data.size()), 4);
    bytes += data;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

class FileTranscriptionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(modelsFolder()));
        store = CorrectionStore::openAt(m_dir.filePath(QStringLiteral("corrections.sqlite")));
        ASSERT_TRUE(store);
        // Seen often enough to apply.
        for (int i = 0; i < 6; ++i)
            ASSERT_TRUE(store->addCorrection(QStringLiteral("Kubernetis"), QStringLiteral("Kubernetes")));
    }

    QString modelsFolder() const { return m_dir.filePath(QStringLiteral("Models")); }
    void installModel(const QString& fileName)
    {
        ASSERT_TRUE(QFile::copy(QStringLiteral(TALVINKO_FORGED_KUBERNETIS), modelsFolder() + '/' + fileName));
    }
    QString file(const QString& name) const { return m_dir.filePath(name); }

    FileTranscription::Outcome run(const QString& path, const std::optional<QString>& model = std::nullopt,
                                   WhisperModel chosen = WhisperModel::base)
    {
        SpeechEngine engine(modelsFolder());
        return FileTranscription::run(path, model,
                                      FileTranscription::Services{.engine = engine,
                                                                  .store = store.get(),
                                                                  .chosenModel = chosen,
                                                                  .vadSensitivity = 0.5});
    }

    QTemporaryDir m_dir;
    std::unique_ptr<CorrectionStore> store;
};

TEST_F(FileTranscriptionTest, AnyRateAndChannelsGiveTheCorrectedText)
{
    installModel(QStringLiteral("ggml-base.bin"));
    for (const auto& [rate, channels] : {std::pair{44100u, 2}, std::pair{16000u, 1}, std::pair{8000u, 1}}) {
        const FileTranscription::Outcome outcome
            = run(writeTone(file(QStringLiteral("tone-%1-%2.wav").arg(rate).arg(channels)), rate, channels, 0.25));
        EXPECT_EQ(outcome.exitCode, 0) << rate;
        EXPECT_EQ(outcome.standardOutput, QStringLiteral("Wir deployen heute nach Kubernetes.\n")) << rate;
        EXPECT_TRUE(outcome.standardError.isEmpty()) << outcome.standardError.toStdString();
    }
}

TEST_F(FileTranscriptionTest, ModelsAreFoundByNameAndTheChosenOneFallsBackAsAtStart)
{
    installModel(QStringLiteral("ggml-tiny.bin"));
    const QString tone = writeTone(file(QStringLiteral("tone.wav")), 16000, 1, 0.25);
    // The chosen base is missing: tiny, as the program's start would take it.
    EXPECT_EQ(run(tone).exitCode, 0);
    EXPECT_EQ(run(tone, QStringLiteral("tiny")).standardOutput, QStringLiteral("Wir deployen heute nach Kubernetes.\n"));
    EXPECT_EQ(run(tone, QStringLiteral("ggml-tiny.bin")).exitCode, 0);
}

TEST_F(FileTranscriptionTest, SilenceGivesNoTextAndStatusZero)
{
    installModel(QStringLiteral("ggml-base.bin"));
    const FileTranscription::Outcome outcome = run(writeTone(file(QStringLiteral("still.wav")), 16000, 1, 0.0));
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_TRUE(outcome.standardOutput.isEmpty());
    EXPECT_TRUE(outcome.standardError.startsWith(QStringLiteral("Keine Sprache in "))) << outcome.standardError.toStdString();
}

struct FailureCase {
    const char* name;
    const char* fileName;        // in the test's folder; a tone unless it is "missing.wav" or "text.wav"
    const char* installAs;       // the forged model's file name, or empty for none
    const char* model;           // --model, or empty
    const char* sentence;        // part of the German error
};

class FileTranscriptionFailure : public FileTranscriptionTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FileTranscriptionFailure, IsAGermanSentenceAndStatusOne)
{
    const FailureCase& c = GetParam();
    if (*c.installAs)
        installModel(QString::fromLatin1(c.installAs));
    const QString path = file(QString::fromLatin1(c.fileName));
    if (QString::fromLatin1(c.fileName) == QStringLiteral("text.wav")) {
        QFile text(path);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("Das ist keine Aufnahme.");
    } else if (QString::fromLatin1(c.fileName) != QStringLiteral("missing.wav")) {
        writeTone(path, 16000, 1, 0.25);
    }
    const FileTranscription::Outcome outcome
        = run(path, *c.model ? std::optional(QString::fromLatin1(c.model)) : std::nullopt);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.standardOutput.isEmpty());
    EXPECT_TRUE(outcome.standardError.contains(QString::fromUtf8(c.sentence))) << outcome.standardError.toStdString();
    EXPECT_EQ(outcome.standardError.count(QLatin1Char('\n')), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Files, FileTranscriptionFailure,
    ::testing::Values(FailureCase{"missingFile", "missing.wav", "ggml-base.bin", "", "gibt es nicht"},
                      FailureCase{"notAWav", "text.wav", "ggml-base.bin", "", "ist keine WAV-Datei"},
                      FailureCase{"noModel", "tone.wav", "", "", "Kein Sprachmodell gefunden (ggml-base.bin)"},
                      FailureCase{"namedModelMissing", "tone.wav", "ggml-base.bin", "small",
                                  "Kein Sprachmodell gefunden (ggml-small.bin)"},
                      FailureCase{"unknownModel", "tone.wav", "ggml-base.bin", "gigantic",
                                  "Ein Modell „gigantic“ kennt Talvinko nicht. Bekannt sind: tiny, base-q5_1"},
                      // A Whisper file where a Parakeet model is expected does not load.
                      FailureCase{"wrongKindOfFile", "tone.wav", "ggml-parakeet-tdt-0.6b-v3-q8_0.bin",
                                  "parakeet-tdt-0.6b-v3-q8_0",
                                  "Modell konnte nicht geladen werden: ggml-parakeet-tdt-0.6b-v3-q8_0.bin"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
