#include "SpeechWav.h"

#include "audio/SampleRateConverter.h"
#include "audio/WavFile.h"

#include <QProcess>

std::optional<SpeechWav> SpeechWav::make(const QString& path, const QString& text)
{
    QProcess espeak;
    espeak.start(QStringLiteral("espeak-ng"), {QStringLiteral("-v"), QStringLiteral("de"), QStringLiteral("-w"), path, text});
    if (!espeak.waitForFinished(30000) || espeak.exitStatus() != QProcess::NormalExit || espeak.exitCode() != 0)
        return std::nullopt;

    // espeak-ng writes mono 16-bit PCM, with a streaming header whose data
    // size may be unset.
    WavFile::Result wav = WavFile::read(path);
    if (!wav.audio || wav.audio->channelCount != 1)
        return std::nullopt;
    SpeechWav result;
    result.sampleRate = wav.audio->sampleRate;
    result.samples = std::move(wav.audio->frames);
    return result;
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
