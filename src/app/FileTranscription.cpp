#include "FileTranscription.h"

#include "AppState.h"
#include "audio/SampleRateConverter.h"
#include "audio/SilenceFloor.h"
#include "audio/WavFile.h"
#include "learning/CorrectionStore.h"
#include "learning/TextNormalizer.h"
#include "recognition/SilencePhrases.h"
#include "recognition/SpeechRecognizer.h"

#include <QStringList>

#include <vector>

namespace {

FileTranscription::Outcome failure(const QString& sentence)
{
    return {1, {}, sentence + QLatin1Char('\n')};
}

QString knownNames()
{
    QStringList names;
    for (const WhisperModel model : WhisperModels::allCases()) {
        QString name = WhisperModels::rawValue(model);
        names.append(name.mid(5, name.size() - 9));
    }
    return names.join(QStringLiteral(", "));
}

} // namespace

std::optional<WhisperModel> FileTranscription::modelNamed(const QString& name)
{
    if (const auto model = WhisperModels::fromRawValue(name))
        return model;
    return WhisperModels::fromRawValue(QStringLiteral("ggml-%1.bin").arg(name));
}

FileTranscription::Outcome FileTranscription::run(const QString& path, const std::optional<QString>& modelName,
                                                  const Services& services)
{
    std::vector<WhisperModel> candidates;
    if (modelName) {
        const std::optional<WhisperModel> model = modelNamed(*modelName);
        if (!model)
            return failure(QStringLiteral("Ein Modell „%1“ kennt Talvinko nicht. Bekannt sind: %2.")
                               .arg(*modelName, knownNames()));
        candidates = {*model};
    } else {
        // As at the program's start: the chosen model, then medium, then tiny.
        candidates = {services.chosenModel};
        for (const WhisperModel fallback : {WhisperModel::medium, WhisperModel::tiny}) {
            if (fallback != services.chosenModel)
                candidates.push_back(fallback);
        }
    }

    // The file first: a wrong name is told before a model takes seconds to load.
    const WavFile::Result file = WavFile::read(path);
    if (!file.audio)
        return failure(file.error);

    std::optional<WhisperError> loadError;
    bool loaded = false;
    for (const WhisperModel model : candidates) {
        if (!services.engine.modelExists(model))
            continue;
        loadError = services.engine.loadModel(model);
        if (!loadError) {
            loaded = true;
            break;
        }
    }
    if (!loaded) {
        if (loadError)
            return failure(loadError->localizedDescription());
        return failure(QStringLiteral("Kein Sprachmodell gefunden (%1). Lade eines in Talvinkos Einstellungen "
                                      "herunter oder wähle mit --model ein vorhandenes.")
                           .arg(WhisperModels::rawValue(candidates.front())));
    }

    const WavFile::Audio& audio = *file.audio;
    const auto converter = SampleRateConverter::create(audio.sampleRate, audio.channelCount);
    std::optional<std::vector<float>> samples;
    if (converter)
        samples = converter->convert(audio.frames.data(), audio.frames.size() / std::size_t(audio.channelCount));
    if (!samples)
        return failure(QStringLiteral("Die Tonspur von „%1“ lässt sich nicht auf 16 kHz umrechnen (%2 Hz, %3 Kanäle).")
                           .arg(path)
                           .arg(audio.sampleRate)
                           .arg(audio.channelCount));

    // What a dictation would drop goes nowhere near the model either.
    const bool tooShort = samples->size() < AppState::minimumSegmentSamples;
    if (tooShort
        || SilenceFloor::loudestWindowLevel(*samples) < SilenceFloor::floor(services.vadSensitivity))
        return {0, {}, QStringLiteral("Keine Sprache in „%1“.\n").arg(path)};
    if (samples->size() < AppState::paddedSegmentSamples)
        samples->resize(AppState::paddedSegmentSamples, 0.0f);

    QStringList vocabulary;
    if (services.store)
        vocabulary = services.store->allVocabularyTerms().value_or(QStringList());
    std::optional<QString> text = services.engine.transcribe(*samples, vocabulary);
    if (text && isSilencePhrase(*text))
        text.reset();
    if (!text || text->trimmed().isEmpty())
        return {0, {}, QStringLiteral("Keine Sprache in „%1“.\n").arg(path)};
    if (services.store)
        text = TextNormalizer(*services.store).normalize(*text);
    return {0, *text + QLatin1Char('\n'), {}};
}
