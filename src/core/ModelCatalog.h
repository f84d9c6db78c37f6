#pragma once

#include "WhisperModel.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <span>

// Which recognition library runs a model file.
enum class ModelEngine { whisper, parakeet };

// How a model's weights are stored (ggml's tensor types). The speed of a
// model depends on its dimensions and this type, not on the weights.
enum class WeightType { f16, q8_0, q5_1, q5_0, q4_0, q4_k };

// What a model computes, for the speed estimate (SpeedEstimate). For
// whisper: the audio encoder's and the text decoder's layer count and width
// and the vocabulary.
struct ModelDimensions {
    int encoderLayers;
    int encoderWidth;
    int decoderLayers;
    int decoderWidth;
    int vocabulary;
};

// One row of the catalog: everything Talvinko knows about a model file
// before it has it. Sources of the figures: docs/models.md.
struct ModelInfo {
    WhisperModel model;
    ModelEngine engine;
    // The file's name in the models folder and on the model server.
    const char* fileName;
    // The repository on the model server that publishes the file.
    const char* repository;
    // "Base (142 MB)"; "Medium (1,5 GB)".
    const char* label;
    // The file's size in bytes, as published (MiB × 1024²): for the free
    // space check and the progress before the server announces a length.
    qint64 bytes;
    // Lower-case hex SHA-1 of the published file; null when none is published.
    const char* sha1;
    // Published German word error rate in percent (lower is better); the
    // catalog's order and the recommendation rely on it.
    double germanWordErrorRate;
    WeightType weights;
    ModelDimensions dimensions;

    QString fileNameString() const { return QString::fromLatin1(fileName); }
    QString labelString() const { return QString::fromUtf8(label); }
    std::optional<QByteArray> sha1Bytes() const
    {
        return sha1 ? std::optional<QByteArray>(QByteArray(sha1)) : std::nullopt;
    }
};

namespace ModelCatalog {

// Every row, least accurate first (by published German word error rate; a
// quantised file counts as slightly less accurate than its full one).
std::span<const ModelInfo> rows();
const ModelInfo& info(WhisperModel model);
// The row whose file name is fileName, for a file the user brings.
const ModelInfo* findByFileName(const QString& fileName);
// Bits per weight of a weight type, for telling variants apart.
double bitsPerWeight(WeightType type);

} // namespace ModelCatalog
