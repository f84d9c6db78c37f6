#include "WhisperModel.h"

namespace WhisperModels {

QString rawValue(WhisperModel model)
{
    switch (model) {
    case WhisperModel::tiny:
        return QStringLiteral("ggml-tiny.bin");
    case WhisperModel::medium:
        return QStringLiteral("ggml-medium.bin");
    case WhisperModel::largeTurbo:
        return QStringLiteral("ggml-large-v3-turbo.bin");
    }
    Q_UNREACHABLE();
}

QString displayLabel(WhisperModel model)
{
    switch (model) {
    case WhisperModel::tiny:
        return QStringLiteral("Tiny (75 MB) — integriert");
    case WhisperModel::medium:
        return QStringLiteral("Medium (1,5 GB)");
    case WhisperModel::largeTurbo:
        return QStringLiteral("Large v3 Turbo (1,6 GB)");
    }
    Q_UNREACHABLE();
}

std::optional<WhisperModel> fromRawValue(const QString& raw)
{
    for (WhisperModel model : allCases) {
        if (rawValue(model) == raw)
            return model;
    }
    return std::nullopt;
}

} // namespace WhisperModels
