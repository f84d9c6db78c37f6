#pragma once

#include "ModelDownloader.h"
#include "core/WhisperModel.h"

#include <QString>

#include <variant>

// Takes a model file the user already has (no network needed): finds which
// model of the catalog it is, by its SHA-1 or else by its name; checks the
// published checksum where the catalog knows one and that the library loads
// it; then copies it into the models folder under the model's file name (via
// a partial file, so an interrupted copy never passes for the model). A file
// that fails any check changes nothing. Blocks for the time of the checks
// and the copy (seconds for a large model): run it off the main thread.
class ModelFileImport {
public:
    // The model, or a German description of why the file was not taken.
    using Result = std::variant<WhisperModel, QString>;

    static Result run(const QString& source, const QString& modelsDirectory,
                      const ModelChecksums& checksums = ModelDownloader::publishedChecksums());
};
