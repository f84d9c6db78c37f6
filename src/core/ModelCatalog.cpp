#include "ModelCatalog.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

constexpr qint64 MiB = 1024 * 1024;
constexpr const char* kWhisperRepository = "ggerganov/whisper.cpp";
constexpr const char* kParakeetRepository = "ggml-org/parakeet-GGUF";

constexpr ModelDimensions tinyDims{4, 384, 4, 384, 51865};
constexpr ModelDimensions baseDims{6, 512, 6, 512, 51865};
constexpr ModelDimensions smallDims{12, 768, 12, 768, 51865};
constexpr ModelDimensions mediumDims{24, 1024, 24, 1024, 51865};
constexpr ModelDimensions turboDims{32, 1280, 4, 1280, 51866};
constexpr ModelDimensions parakeetV3Dims{24, 1024, 2, 640, 8192};

// Word error rates: tiny, base and small from the Whisper paper's FLEURS
// table, medium and large-v3-turbo from a model card's German test mix,
// Parakeet TDT 0.6B v3 from its model card's FLEURS table (see
// docs/models.md). Quantised files share the figure of their full model.
constexpr double tinyWer = 27.8;
constexpr double baseWer = 17.9;
constexpr double smallWer = 10.2;
constexpr double mediumWer = 5.49;
constexpr double turboWer = 3.64;
constexpr double parakeetV3Wer = 5.9;

using E = ModelEngine;
using W = WeightType;
using M = WhisperModel;

constexpr std::array kRows{
    ModelInfo{M::tiny, E::whisper, "ggml-tiny.bin", kWhisperRepository, "Tiny (75 MB)", 75 * MiB,
              "bd577a113a864445d4c299885e0cb97d4ba92b5f", tinyWer, W::f16, tinyDims},
    ModelInfo{M::baseQ5_1, E::whisper, "ggml-base-q5_1.bin", kWhisperRepository, "Base 5-Bit (57 MB)", 57 * MiB,
              "a3733eda680ef76256db5fc5dd9de8629e62c5e7", baseWer, W::q5_1, baseDims},
    ModelInfo{M::baseQ8_0, E::whisper, "ggml-base-q8_0.bin", kWhisperRepository, "Base 8-Bit (78 MB)", 78 * MiB,
              "7bb89bb49ed6955013b166f1b6a6c04584a20fbe", baseWer, W::q8_0, baseDims},
    ModelInfo{M::base, E::whisper, "ggml-base.bin", kWhisperRepository, "Base (142 MB)", 142 * MiB,
              "465707469ff3a37a2b9b8d8f89f2f99de7299dac", baseWer, W::f16, baseDims},
    ModelInfo{M::smallQ5_1, E::whisper, "ggml-small-q5_1.bin", kWhisperRepository, "Small 5-Bit (181 MB)", 181 * MiB,
              "6fe57ddcfdd1c6b07cdcc73aaf620810ce5fc771", smallWer, W::q5_1, smallDims},
    ModelInfo{M::smallQ8_0, E::whisper, "ggml-small-q8_0.bin", kWhisperRepository, "Small 8-Bit (252 MB)", 252 * MiB,
              "bcad8a2083f4e53d648d586b7dbc0cd673d8afad", smallWer, W::q8_0, smallDims},
    ModelInfo{M::small, E::whisper, "ggml-small.bin", kWhisperRepository, "Small (466 MB)", 466 * MiB,
              "55356645c2b361a969dfd0ef2c5a50d530afd8d5", smallWer, W::f16, smallDims},
    ModelInfo{M::mediumQ5_0, E::whisper, "ggml-medium-q5_0.bin", kWhisperRepository, "Medium 5-Bit (514 MB)", 514 * MiB,
              "7718d4c1ec62ca96998f058114db98236937490e", mediumWer, W::q5_0, mediumDims},
    ModelInfo{M::mediumQ8_0, E::whisper, "ggml-medium-q8_0.bin", kWhisperRepository, "Medium 8-Bit (785 MB)", 785 * MiB,
              "e66645948aff4bebbec71b3485c576f3d63af5d6", mediumWer, W::q8_0, mediumDims},
    ModelInfo{M::medium, E::whisper, "ggml-medium.bin", kWhisperRepository, "Medium (1,5 GB)", 1533 * 1000 * 1000,
              "fd9727b6e1217c2f614f9b698455c4ffd82463b4", mediumWer, W::f16, mediumDims},
    ModelInfo{M::largeTurboQ5_0, E::whisper, "ggml-large-v3-turbo-q5_0.bin", kWhisperRepository,
              "Large v3 Turbo 5-Bit (547 MB)", 547 * MiB, "e050f7970618a659205450ad97eb95a18d69c9ee", turboWer, W::q5_0,
              turboDims},
    ModelInfo{M::largeTurbo, E::whisper, "ggml-large-v3-turbo.bin", kWhisperRepository, "Large v3 Turbo (1,6 GB)",
              1624LL * 1000 * 1000, "4af2b29d7ec73d781377bfd1758ca957a807e941", turboWer, W::f16, turboDims},
    // No checksum is published for the Parakeet files; the size is that of a
    // file of the same dimensions and type forged here (docs/models.md).
    ModelInfo{M::parakeetV3Q8_0, E::parakeet, "ggml-parakeet-tdt-0.6b-v3-q8_0.bin", kParakeetRepository,
              "Parakeet v3 8-Bit (669 MB)", 669 * 1000 * 1000, nullptr, parakeetV3Wer, W::q8_0, parakeetV3Dims},
    ModelInfo{M::parakeetV3Q4_0, E::parakeet, "ggml-parakeet-tdt-0.6b-v3-q4_0.bin", kParakeetRepository,
              "Parakeet v3 4-Bit (356 MB)", 356 * 1000 * 1000, nullptr, parakeetV3Wer, W::q4_0, parakeetV3Dims},
};

// Least accurate first; of two files with the same published figure the one
// with fewer bits per weight counts as less accurate.
std::vector<ModelInfo> sortedRows()
{
    std::vector<ModelInfo> rows(kRows.begin(), kRows.end());
    std::stable_sort(rows.begin(), rows.end(), [](const ModelInfo& a, const ModelInfo& b) {
        if (a.germanWordErrorRate != b.germanWordErrorRate)
            return a.germanWordErrorRate > b.germanWordErrorRate;
        return ModelCatalog::bitsPerWeight(a.weights) < ModelCatalog::bitsPerWeight(b.weights);
    });
    return rows;
}

const std::vector<ModelInfo>& catalog()
{
    static const std::vector<ModelInfo> rows = sortedRows();
    return rows;
}

const std::vector<WhisperModel>& models()
{
    static const std::vector<WhisperModel> models = [] {
        std::vector<WhisperModel> list;
        for (const ModelInfo& row : catalog())
            list.push_back(row.model);
        return list;
    }();
    return models;
}

} // namespace

namespace ModelCatalog {

std::span<const ModelInfo> rows()
{
    return catalog();
}

const ModelInfo& info(WhisperModel model)
{
    const auto& rows = catalog();
    const auto it = std::ranges::find(rows, model, &ModelInfo::model);
    Q_ASSERT(it != rows.end());
    return *it;
}

const ModelInfo* findByFileName(const QString& fileName)
{
    for (const ModelInfo& row : catalog()) {
        if (fileName == QLatin1String(row.fileName))
            return &row;
    }
    return nullptr;
}

double bitsPerWeight(WeightType type)
{
    switch (type) {
    case WeightType::f16:
        return 16.0;
    case WeightType::q8_0:
        return 8.5;
    case WeightType::q5_1:
        return 6.0;
    case WeightType::q5_0:
        return 5.5;
    case WeightType::q4_0:
        return 4.5;
    case WeightType::q4_k:
        return 4.5;
    }
    Q_UNREACHABLE();
}

} // namespace ModelCatalog

namespace WhisperModels {

std::span<const WhisperModel> allCases()
{
    return models();
}

QString rawValue(WhisperModel model)
{
    return ModelCatalog::info(model).fileNameString();
}

QString displayLabel(WhisperModel model)
{
    return ModelCatalog::info(model).labelString();
}

std::optional<WhisperModel> fromRawValue(const QString& raw)
{
    if (const ModelInfo* row = ModelCatalog::findByFileName(raw))
        return row->model;
    return std::nullopt;
}

} // namespace WhisperModels
