#pragma once

#include <QString>

// Why a model could not be loaded; carries the model's file name, not its path.
struct WhisperError {
    enum class Kind { modelNotFound, loadFailed };

    Kind kind;
    QString fileName;

    QString localizedDescription() const;

    friend bool operator==(const WhisperError&, const WhisperError&) = default;
};
