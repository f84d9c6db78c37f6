#pragma once

#include "ParakeetEngine.h"
#include "SpeechRecognizer.h"
#include "WhisperEngine.h"
#include "WhisperError.h"
#include "core/WhisperModel.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>

// The speech recogniser the program uses: one models folder with both
// engines behind it. loadModel hands a model to the engine its catalog row
// names (WhisperEngine or ParakeetEngine) and, once that has loaded it, lets
// the other engine's model go; a failed load keeps whatever model ran
// before, in either engine. transcribe goes to the engine of the loaded
// model. The coordinator and the windows never learn which engine runs.
//
// Loads run one at a time (on any thread); transcribe blocks and is meant for
// background threads. A recognition that runs while the model moves to the
// other engine, and finds its engine emptied, is done again by the new one.
class SpeechEngine final : public SpeechRecognizer {
public:
    // The models folder "Talvinko/Models" in the user's data folder.
    SpeechEngine();
    explicit SpeechEngine(const QString& modelsDirectory);
    SpeechEngine(const SpeechEngine&) = delete;
    SpeechEngine& operator=(const SpeechEngine&) = delete;

    QString modelsDirectory() const { return m_whisper.modelsDirectory(); }
    QString modelPath(WhisperModel model) const { return m_whisper.modelPath(model); }
    std::optional<QString> ensureModelsDirectory() const { return m_whisper.ensureModelsDirectory(); }
    // Whether a file of the model's name is in the models folder, valid or not.
    bool modelExists(WhisperModel model) const override { return m_whisper.modelExists(model); }
    // WhisperEngine::installBuiltinTinyModel with the usual sources.
    bool installBuiltinTinyModel() const { return m_whisper.installBuiltinTinyModel(); }

    std::optional<WhisperError> loadModel(WhisperModel model) override;
    bool isModelLoaded() const override;
    std::optional<WhisperModel> currentModel() const;

    std::optional<QString> transcribe(std::span<const float> samples, const QStringList& vocabulary) const override;

private:
    struct Active {
        const SpeechRecognizer* engine = nullptr;
        // Counts the moves from one engine to the other.
        std::uint64_t generation = 0;
    };
    Active active() const;

    WhisperEngine m_whisper;
    ParakeetEngine m_parakeet;
    std::mutex m_loadMutex;
    mutable std::mutex m_mutex;
    Active m_active;
};
