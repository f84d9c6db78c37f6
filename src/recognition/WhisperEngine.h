#pragma once

#include "LoadedModel.h"
#include "SpeechRecognizer.h"
#include "WhisperError.h"
#include "core/WhisperModel.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>
#include <span>

class WhisperContext;

// The speech recogniser: finds model files in the models folder, loads the
// chosen one and turns segments of 16 kHz mono samples into text (German,
// beam search of width 5, temperature 0), dropping results that are only a
// blank or noise marker.
//
// loadModel runs on the calling thread and takes seconds for a large model:
// callers use a background thread. transcribe blocks and is meant for
// background threads too. The loaded context is swapped under a lock, and a
// running recognition keeps the context it started with alive.
class WhisperEngine final : public SpeechRecognizer {
public:
    // The models folder "Talvinko/Models" in the user's data folder.
    WhisperEngine();
    explicit WhisperEngine(QString modelsDirectory);
    ~WhisperEngine() override;
    WhisperEngine(const WhisperEngine&) = delete;
    WhisperEngine& operator=(const WhisperEngine&) = delete;

    static QString defaultModelsDirectory();
    QString modelsDirectory() const { return m_modelsDirectory; }
    QString modelPath(WhisperModel model) const;

    // Creates the models folder with its parents; the error's description
    // when that fails.
    std::optional<QString> ensureModelsDirectory() const;
    // Whether a file of the model's name is in the models folder, valid or not.
    bool modelExists(WhisperModel model) const override;

    // Loads the model from the models folder; on failure the previous model
    // stays loaded and usable.
    std::optional<WhisperError> loadModel(WhisperModel model) override;
    // Lets go of the loaded model (a running recognition finishes with it).
    void unloadModel();
    bool isModelLoaded() const override;
    std::optional<WhisperModel> currentModel() const;

    // Recognises one segment with the vocabulary as the initial prompt. No
    // text when no model is loaded, the recognition fails, or the result is
    // only a marker.
    std::optional<QString> transcribe(std::span<const float> samples, const QStringList& vocabulary) const override;

    // What transcribe does with the bridge's raw result.
    static std::optional<QString> filterResult(const std::optional<QString>& raw);

    // Where the model is downloaded from: its repository on the model
    // server, or the given one instead (a local server in tests).
    static QUrl downloadURL(WhisperModel model, const QUrl& repository = {});
    static QUrl modelRepository(WhisperModel model);

    // Puts the built-in "ggml-tiny.bin" into the models folder on first
    // start: the first of the sources that is a file is copied there, unless
    // the folder already holds one. True when the folder holds it afterwards.
    bool installBuiltinTinyModel(const QStringList& sources = builtinTinyModelSources()) const;
    // The installed copy next to the program, then the build-time path.
    static QStringList builtinTinyModelSources();
    // Whether this installation brings a tiny model: one of the sources is a
    // file. Without one, tiny is downloaded like every other model.
    static bool hasBuiltinTinyModel(const QStringList& sources = builtinTinyModelSources());

private:
    QString m_modelsDirectory;
    LoadedModel<WhisperContext> m_loaded;
};
