#include "core/ModelCatalog.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

namespace {

TEST(ModelCatalog, KeepsTheFileNamesThatStoredSettingsRelyOn)
{
    EXPECT_EQ(WhisperModels::rawValue(WhisperModel::tiny), QStringLiteral("ggml-tiny.bin"));
    EXPECT_EQ(WhisperModels::rawValue(WhisperModel::medium), QStringLiteral("ggml-medium.bin"));
    EXPECT_EQ(WhisperModels::rawValue(WhisperModel::largeTurbo), QStringLiteral("ggml-large-v3-turbo.bin"));
    EXPECT_EQ(WhisperModels::displayLabel(WhisperModel::medium), QStringLiteral("Medium (1,5 GB)"));
    EXPECT_EQ(WhisperModels::displayLabel(WhisperModel::largeTurbo), QStringLiteral("Large v3 Turbo (1,6 GB)"));
    EXPECT_EQ(WhisperModels::displayLabel(WhisperModel::tiny), QStringLiteral("Tiny (75 MB)"));
    for (const WhisperModel model : WhisperModels::allCases())
        EXPECT_EQ(WhisperModels::fromRawValue(WhisperModels::rawValue(model)), model);
    EXPECT_FALSE(WhisperModels::fromRawValue(QStringLiteral("GGML-TINY.BIN")).has_value());
    EXPECT_FALSE(WhisperModels::fromRawValue(QStringLiteral("ggml-tiny")).has_value());
}

TEST(ModelCatalog, EveryRowIsComplete)
{
    const QRegularExpression sha1(QStringLiteral("^[0-9a-f]{40}$"));
    QSet<QString> names;
    QSet<QString> labels;
    for (const ModelInfo& row : ModelCatalog::rows()) {
        SCOPED_TRACE(row.fileName);
        EXPECT_EQ(&ModelCatalog::info(row.model), &row);
        EXPECT_EQ(ModelCatalog::findByFileName(row.fileNameString()), &row);
        EXPECT_TRUE(row.fileNameString().endsWith(QStringLiteral(".bin")));
        EXPECT_GT(row.bytes, 10 * 1024 * 1024);
        EXPECT_GT(row.germanWordErrorRate, 0.0);
        EXPECT_GT(row.dimensions.encoderLayers, 0);
        EXPECT_GT(row.dimensions.decoderWidth, 0);
        if (row.engine == ModelEngine::whisper) {
            ASSERT_TRUE(row.sha1Bytes().has_value());
        }
        if (row.sha1) {
            EXPECT_TRUE(sha1.match(QString::fromLatin1(row.sha1)).hasMatch());
        }
        names.insert(row.fileNameString());
        labels.insert(row.labelString());
    }
    EXPECT_EQ(names.size(), static_cast<qsizetype>(ModelCatalog::rows().size()));
    EXPECT_EQ(labels.size(), static_cast<qsizetype>(ModelCatalog::rows().size()));
    EXPECT_EQ(ModelCatalog::findByFileName(QStringLiteral("ggml-huge.bin")), nullptr);
}

TEST(ModelCatalog, ListsTheModelsFromTheLeastToTheMostAccurate)
{
    const auto rows = ModelCatalog::rows();
    ASSERT_EQ(rows.size(), WhisperModels::allCases().size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].model, WhisperModels::allCases()[i]);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].fileName);
        EXPECT_LE(rows[i].germanWordErrorRate, rows[i - 1].germanWordErrorRate);
        if (rows[i].germanWordErrorRate == rows[i - 1].germanWordErrorRate) {
            EXPECT_GT(ModelCatalog::bitsPerWeight(rows[i].weights), ModelCatalog::bitsPerWeight(rows[i - 1].weights));
        }
    }
    EXPECT_EQ(rows.front().model, WhisperModel::tiny);
    EXPECT_EQ(rows.back().model, WhisperModel::largeTurbo);
}

} // namespace
