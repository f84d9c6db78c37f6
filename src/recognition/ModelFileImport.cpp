#include "ModelFileImport.h"

#include "ParakeetBridge.h"
#include "WhisperBridge.h"
#include "core/ModelCatalog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStorageInfo>

#include <filesystem>
#include <optional>
#include <system_error>

namespace {

std::optional<QByteArray> sha1Of(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha1);
    if (!hash.addData(&file))
        return std::nullopt;
    return hash.result().toHex();
}

std::optional<WhisperModel> modelWithChecksum(const ModelChecksums& checksums, const QByteArray& sha1)
{
    for (const auto& [model, checksum] : checksums) {
        if (checksum.sha1.toLower() == sha1)
            return model;
    }
    return std::nullopt;
}

// Whether the library of the engine loads the file.
bool loads(const QString& path, ModelEngine engine)
{
    if (engine == ModelEngine::parakeet)
        return ParakeetBridge::create(path) != nullptr;
    return WhisperBridge::create(path) != nullptr;
}

QString notAModel(const QString& name)
{
    return QStringLiteral("„%1“ ist keine Modelldatei, die Talvinko laden kann. Es wurde nichts geändert.").arg(name);
}

} // namespace

ModelFileImport::Result ModelFileImport::run(const QString& source, const QString& modelsDirectory,
                                             const ModelChecksums& checksums)
{
    const QFileInfo info(source);
    const QString name = info.fileName();
    if (!info.isFile())
        return QStringLiteral("Die Datei „%1“ wurde nicht gefunden.").arg(source);
    const std::optional<QByteArray> sha1 = sha1Of(source);
    if (!sha1)
        return QStringLiteral("Die Datei „%1“ kann nicht gelesen werden.").arg(name);

    std::optional<WhisperModel> model = modelWithChecksum(checksums, *sha1);
    if (!model) {
        const ModelInfo* row = ModelCatalog::findByFileName(name);
        if (row == nullptr) {
            if (!loads(source, ModelEngine::whisper) && !loads(source, ModelEngine::parakeet))
                return notAModel(name);
            return QStringLiteral("„%1“ ist ein Modell, aber keines aus Talvinkos Liste. Gib der Datei den Namen "
                                  "des passenden Modells, zum Beispiel ggml-base.bin.")
                .arg(name);
        }
        if (checksums.contains(row->model))
            return QStringLiteral("„%1“ ist nicht das veröffentlichte Modell %2: die Prüfsumme stimmt nicht. Die "
                                  "Datei ist beschädigt oder ein anderes Modell.")
                .arg(name, row->labelString());
        model = row->model;
    }

    if (!loads(source, ModelCatalog::info(*model).engine))
        return notAModel(name);

    const QString fileName = WhisperModels::rawValue(*model);
    const QString destination = QDir(modelsDirectory).filePath(fileName);
    if (!QDir().mkpath(modelsDirectory))
        return QStringLiteral("Der Ordner für die Modelle konnte nicht angelegt werden: ") + modelsDirectory;
    if (QFileInfo(destination).canonicalFilePath() == info.canonicalFilePath())
        return *model;
    const QStorageInfo storage(modelsDirectory);
    if (storage.isValid() && storage.bytesAvailable() < info.size()) {
        const QLocale german(QLocale::German);
        return QStringLiteral("Nicht genug Speicherplatz im Modellordner: %1 braucht %2 MB, frei sind %3 MB.")
            .arg(name, german.toString(info.size() / 1000000 + 1), german.toString(storage.bytesAvailable() / 1000000));
    }
    const QString partial = destination + QStringLiteral(".part");
    QFile::remove(partial);
    if (!QFile::copy(source, partial)) {
        QFile::remove(partial);
        return QStringLiteral("„%1“ konnte nicht in den Modellordner kopiert werden.").arg(name);
    }
    std::error_code ec;
    std::filesystem::rename(QFileInfo(partial).filesystemFilePath(), QFileInfo(destination).filesystemFilePath(), ec);
    if (ec) {
        QFile::remove(partial);
        return QStringLiteral("„%1“ konnte nicht in den Modellordner kopiert werden.").arg(name);
    }
    // A download of the same model that was interrupted is not needed any more.
    ModelDownloader::discardPartial(destination);
    return *model;
}
