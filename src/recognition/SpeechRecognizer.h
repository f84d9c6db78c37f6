#pragma once

#include "WhisperError.h"
#include "core/WhisperModel.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <span>

// What the dictation cycle and the start-up need of the speech engine.
class SpeechRecognizer {
public:
    virtual ~SpeechRecognizer() = default;

    virtual bool modelExists(WhisperModel model) const = 0;
    virtual std::optional<WhisperError> loadModel(WhisperModel model) = 0;
    virtual bool isModelLoaded() const = 0;
    // Blocks until the segment is recognised; called from background threads.
    virtual std::optional<QString> transcribe(std::span<const float> samples, const QStringList& vocabulary) const = 0;
};
