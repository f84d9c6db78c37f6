#pragma once

#include "LoadedModel.h"
#include "SpeechRecognizer.h"
#include "WhisperError.h"
#include "core/WhisperModel.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <span>

class ParakeetContext;

// The recogniser for the catalog's Parakeet TDT files: loads the chosen one
// from the models folder and turns segments of 16 kHz mono samples into text
// with whisper.cpp's parakeet library (greedy decoding; the model finds the
// language itself and takes no prompt, so the vocabulary does not steer it).
// Results that are only a blank or noise marker are dropped as
// WhisperEngine::filterResult does, and the "ß" its tokenizer cannot write is
// put back in common words (SharpSSpelling).
//
// The same guarantees as WhisperEngine: transcribe blocks and is meant for
// background threads; the loaded context is swapped under a lock; a running
// recognition keeps the context it started with; a failed load keeps the
// previous model.
class ParakeetEngine final : public SpeechRecognizer {
public:
    explicit ParakeetEngine(QString modelsDirectory);
    ~ParakeetEngine() override;
    ParakeetEngine(const ParakeetEngine&) = delete;
    ParakeetEngine& operator=(const ParakeetEngine&) = delete;

    QString modelPath(WhisperModel model) const;
    bool modelExists(WhisperModel model) const override;

    // Loads the model from the models folder; on failure the previous model
    // stays loaded and usable. A file that is no Parakeet model fails.
    std::optional<WhisperError> loadModel(WhisperModel model) override;
    // Lets go of the loaded model (a running recognition finishes with it).
    void unloadModel();
    bool isModelLoaded() const override;
    std::optional<WhisperModel> currentModel() const;

    // Recognises one segment; the vocabulary is not used. No text when no
    // model is loaded, the recognition fails, or the result is only a marker.
    std::optional<QString> transcribe(std::span<const float> samples, const QStringList& vocabulary) const override;

private:
    QString m_modelsDirectory;
    LoadedModel<ParakeetContext> m_loaded;
};
