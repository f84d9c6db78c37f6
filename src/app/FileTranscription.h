#pragma once

#include "core/WhisperModel.h"

#include <QString>

#include <optional>

class CorrectionStore;
class SpeechRecognizer;

// `talvinko --transcribe FILE`: a WAV file turned into the text a dictation
// of the same audio would type: resampled to 16 kHz mono as the microphone
// is, the same silence guard and padding, the vocabulary prompt, the learned
// corrections. Runs on the calling thread and blocks until it is done.
class FileTranscription {
public:
    struct Services {
        SpeechRecognizer& engine;
        // None when the database cannot be opened: no vocabulary, no corrections.
        CorrectionStore* store = nullptr;
        // The settings' model and sensitivity.
        WhisperModel chosenModel = WhisperModel::medium;
        double vadSensitivity = 0.5;
    };
    struct Outcome {
        int exitCode = 0;
        QString standardOutput; // the text and a line break; nothing for silence
        QString standardError;  // German sentences
    };

    // modelName: a model's file name ("ggml-base.bin") or the part between
    // "ggml-" and ".bin" ("base"); without it the chosen model, else the
    // program's fallbacks.
    static Outcome run(const QString& path, const std::optional<QString>& modelName, const Services& services);

    static std::optional<WhisperModel> modelNamed(const QString& name);
};
