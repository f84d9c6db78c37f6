#include "ModelDownloadTestHook.h"

#include "ModelDownloader.h"

#include <QUrl>

#include <map>
#include <optional>

void applyModelDownloadTestHook(ModelDownloader& downloader)
{
    const QString repository = qEnvironmentVariable("TALVINKO_TEST_MODEL_REPOSITORY");
    if (repository.isEmpty())
        return;
    downloader.setRepository(QUrl(repository));

    // The case names of the models, as the variable spells them.
    const std::map<QString, WhisperModel> names {{QStringLiteral("tiny"), WhisperModel::tiny},
                                                 {QStringLiteral("base"), WhisperModel::base},
                                                 {QStringLiteral("small"), WhisperModel::small},
                                                 {QStringLiteral("medium"), WhisperModel::medium},
                                                 {QStringLiteral("largeTurbo"), WhisperModel::largeTurbo}};
    // Models not named keep their published checksums.
    ModelChecksums checksums = ModelDownloader::publishedChecksums();
    const QStringList entries
        = qEnvironmentVariable("TALVINKO_TEST_MODEL_SHA1").split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& entry : entries) {
        const QStringList parts = entry.split(QLatin1Char('='));
        if (parts.size() != 2)
            continue;
        // A case name, or any model's file name.
        const QString name = parts.at(0).trimmed();
        const auto named = names.find(name);
        const std::optional<WhisperModel> model
            = named != names.end() ? std::optional(named->second) : WhisperModels::fromRawValue(name);
        if (model)
            checksums[*model] = ModelChecksum {parts.at(1).trimmed().toLatin1().toLower(), std::nullopt};
    }
    downloader.setChecksums(std::move(checksums));
}
