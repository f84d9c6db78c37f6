#include "SileroModelLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString sileroModelPath()
{
    const QString installed = QDir(QCoreApplication::applicationDirPath())
                                  .filePath(QStringLiteral("../share/talvinko/silero_vad_v5.onnx"));
    if (QFileInfo(installed).isFile())
        return QDir::cleanPath(installed);
    const QString built = QStringLiteral(TALVINKO_SILERO_MODEL_PATH);
    if (QFileInfo(built).isFile())
        return built;
    return {};
}
