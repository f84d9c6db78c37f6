#pragma once

#include <QString>

// Why a model could not be loaded; carries the model's file name, not its path.
struct WhisperError {
    // noComputeBackend: ggml has no compute kernels for this processor (see
    // ComputeBackend), so no model can be loaded at all.
    enum class Kind { modelNotFound, loadFailed, noComputeBackend };

    Kind kind;
    QString fileName;

    QString localizedDescription() const;

    friend bool operator==(const WhisperError&, const WhisperError&) = default;
};
