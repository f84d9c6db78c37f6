#include "ComputeBackend.h"

#include <ggml-backend.h>

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

#include <mutex>

namespace {

const QString kVariantPrefix = QStringLiteral("libggml-cpu-");
const QString kVariantSuffix = QStringLiteral(".so");

// The file a function of a loaded library lives in.
QString fileOf(const void* function)
{
    Dl_info info{};
    if (function == nullptr || dladdr(function, &info) == 0 || info.dli_fname == nullptr)
        return {};
    return QString::fromLocal8Bit(info.dli_fname);
}

QString variantOf(const QString& file)
{
    const QString name = QFileInfo(file).fileName();
    if (!name.startsWith(kVariantPrefix) || !name.endsWith(kVariantSuffix))
        return name;
    return name.mid(kVariantPrefix.size(), name.size() - kVariantPrefix.size() - kVariantSuffix.size());
}

} // namespace

QString ComputeBackend::defaultFolder()
{
    return QFileInfo(fileOf(reinterpret_cast<const void*>(&ggml_backend_load_all_from_path))).absolutePath();
}

ComputeBackend::Status ComputeBackend::loadFrom(const QString& folder)
{
    Status status;
    status.folder = folder;
    const QStringList candidates
        = QDir(folder).entryList({kVariantPrefix + QLatin1Char('*') + kVariantSuffix}, QDir::Files, QDir::Name);
    if (candidates.isEmpty()) {
        status.problem = QStringLiteral("Die Rechenbibliotheken für den Prozessor fehlen (%1 in %2). Ohne sie kann "
                                        "Talvinko nichts erkennen; installiere Talvinko neu.")
                             .arg(kVariantPrefix + QStringLiteral("*.so"), QDir::toNativeSeparators(folder));
        return status;
    }
    const std::size_t registered = ggml_backend_reg_count();
    const QByteArray path = QFile::encodeName(folder);
    ggml_backend_load_all_from_path(path.constData());
    // What this call registered comes last.
    ggml_backend_reg_t cpu = nullptr;
    for (std::size_t i = registered; i < ggml_backend_reg_count() && cpu == nullptr; ++i) {
        ggml_backend_reg_t reg = ggml_backend_reg_get(i);
        for (std::size_t d = 0; d < ggml_backend_reg_dev_count(reg); ++d) {
            if (ggml_backend_dev_type(ggml_backend_reg_dev_get(reg, d)) == GGML_BACKEND_DEVICE_TYPE_CPU)
                cpu = reg;
        }
    }
    if (cpu == nullptr) {
        status.problem = QStringLiteral("Keine der Rechenbibliotheken in %1 läuft auf diesem Prozessor oder lässt sich "
                                        "laden. Ohne sie kann Talvinko nichts erkennen; installiere Talvinko neu.")
                             .arg(QDir::toNativeSeparators(folder));
        return status;
    }
    // Any function of the backend tells which file it came from.
    status.variant = variantOf(fileOf(ggml_backend_reg_get_proc_address(cpu, "ggml_backend_get_features")));
    status.loaded = true;
    return status;
}

const ComputeBackend::Status& ComputeBackend::ensureLoaded()
{
    static std::once_flag once;
    static Status status;
    std::call_once(once, [] { status = loadFrom(defaultFolder()); });
    return status;
}

QString ComputeBackend::description(const Status& status)
{
    if (!status.loaded)
        return status.problem;
    return QStringLiteral("ggml CPU backend: %1 (%2)").arg(status.variant, QDir::toNativeSeparators(status.folder));
}
