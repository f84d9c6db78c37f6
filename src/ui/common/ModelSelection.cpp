#include "ModelSelection.h"

#include "core/AppSettings.h"
#include "recognition/ComputeProbe.h"
#include "recognition/ModelFileImport.h"
#include "recognition/ModelRecommendation.h"
#include "recognition/SpeedEstimate.h"
#include "recognition/WhisperBridge.h"
#include "recognition/SpeechEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPointer>
#include <QStandardPaths>
#include <QThreadPool>

ModelSelection::ModelSelection(AppSettings& settings, std::shared_ptr<SpeechEngine> engine, TimerSource& timers,
                               QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_engine(std::move(engine))
    , m_downloader(timers)
    , m_builtinTiny(WhisperEngine::hasBuiltinTinyModel())
{
    connect(&m_downloader, &ModelDownloader::progressChanged, this, &ModelSelection::changed);
    connect(&m_downloader, &ModelDownloader::isDownloadingChanged, this, &ModelSelection::changed);
    connect(&m_downloader, &ModelDownloader::errorChanged, this, &ModelSelection::changed);
    connect(&m_downloader, &ModelDownloader::finished, this, &ModelSelection::downloadFinished);
    connect(&m_settings, &AppSettings::whisperModelChanged, this, &ModelSelection::changed);
}

ModelSelection::~ModelSelection()
{
    m_measurement.request_stop();
}

QString ModelSelection::title(WhisperModel model, bool builtinTiny)
{
    if (model == WhisperModel::tiny && builtinTiny)
        return WhisperModels::displayLabel(model) + QStringLiteral(" — integriert");
    return WhisperModels::displayLabel(model);
}

bool ModelSelection::needsDownload(WhisperModel model) const
{
    if (model == WhisperModel::tiny && m_builtinTiny)
        return false;
    return !m_engine->modelExists(model);
}

void ModelSelection::setBuiltinTiny(bool builtIn)
{
    m_builtinTiny = builtIn;
    emit changed();
}

QString ModelSelection::megabytes(qint64 bytes)
{
    // One decimal below 10 MB, so that a starting download visibly moves.
    const QLocale german(QLocale::German);
    if (bytes < 10000000)
        return german.toString(static_cast<double>(bytes) / 1e6, 'f', 1);
    return german.toString(bytes / 1000000);
}

QList<ModelSelection::Row> ModelSelection::rows() const
{
    QList<Row> rows;
    for (const WhisperModel model : WhisperModels::allCases()) {
        Row row{model,
                title(model),
                model == m_settings.whisperModel(),
                Status::available,
                QStringLiteral("Verfügbar"),
                canDelete(model),
                std::nullopt,
                QString(),
                m_recommended == model};
        if (const auto it = m_expected.find(model); it != m_expected.end()) {
            row.expectedSeconds = it->second;
            row.waitText = SpeedEstimate::waitText(it->second);
        }
        if (m_downloadingModel == model && m_downloader.isDownloading()) {
            row.status = Status::downloading;
            row.statusText = progressText();
        } else if (needsDownload(model)) {
            row.status = Status::notLoaded;
            row.statusText = QStringLiteral("Nicht heruntergeladen");
            // Choosing it continues where the last download stopped.
            if (const auto partial = ModelDownloader::resumable(m_engine->modelPath(model)))
                row.statusText = QStringLiteral("Teilweise geladen: %1 / %2 MB")
                                     .arg(megabytes(partial->received), megabytes(partial->expected));
        }
        rows.append(row);
    }
    return rows;
}

QString ModelSelection::progressText() const
{
    const qint64 expected = m_downloader.bytesExpected();
    if (expected <= 0)
        return megabytes(m_downloader.bytesReceived()) + QStringLiteral(" MB");
    return megabytes(m_downloader.bytesReceived()) + QStringLiteral(" / ") + megabytes(expected)
        + QStringLiteral(" MB");
}

void ModelSelection::select(WhisperModel model)
{
    if (!rowsEnabled())
        return;
    setLoadError(std::nullopt);
    if (needsDownload(model)) {
        m_downloadingModel = model;
        const quint64 attempt = ++m_attempt;
        emit changed();
        QMetaObject::invokeMethod(
            this,
            [this, model, attempt] {
                if (attempt == m_attempt && m_downloadingModel == model)
                    startDownload(model);
            },
            Qt::QueuedConnection);
        return;
    }
    storeAndLoad(model);
}

void ModelSelection::startDownload(WhisperModel model)
{
    if (const auto error = m_engine->ensureModelsDirectory()) {
        m_downloadingModel.reset();
        setLoadError(*error);
        return;
    }
    if (!m_downloader.download(model, m_engine->modelPath(model))) {
        m_downloadingModel.reset();
        setLoadError(QStringLiteral("Der Download konnte nicht gestartet werden: ") + WhisperModels::rawValue(model));
    }
}

void ModelSelection::cancelDownload()
{
    if (!m_downloadingModel)
        return;
    ++m_attempt;
    m_downloadingModel.reset();
    m_downloader.cancel();
    emit changed();
}

void ModelSelection::downloadFinished(bool succeeded, const QString& errorDescription)
{
    if (!m_downloadingModel)
        return;
    const WhisperModel model = *m_downloadingModel;
    m_downloadingModel.reset();
    if (!succeeded) {
        setLoadError(errorDescription);
        emit changed();
        return;
    }
    // Without a checksum, only loading it shows that the file is the model.
    if (!m_downloader.wasChecksumVerified())
        m_uncheckedDownload = model;
    storeAndLoad(model);
}

void ModelSelection::storeAndLoad(WhisperModel model)
{
    // The setting changes first; a model that then fails to load stays
    // chosen while the engine keeps the model it had.
    m_settings.setWhisperModel(model);
    m_loadingModel = model;
    emit changed();
    QPointer<ModelSelection> self(this);
    std::shared_ptr<SpeechEngine> engine = m_engine;
    QThreadPool::globalInstance()->start([self, engine, model] {
        const std::optional<WhisperError> error = engine->loadModel(model);
        const std::optional<QString> description =
            error ? std::optional<QString>(error->localizedDescription()) : std::nullopt;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, model, description] {
                if (self)
                    self->loadFinished(model, description);
            },
            Qt::QueuedConnection);
    });
}

void ModelSelection::loadFinished(WhisperModel model, const std::optional<QString>& error)
{
    m_loadingModel.reset();
    const bool unchecked = m_uncheckedDownload == model;
    m_uncheckedDownload.reset();
    if (error && unchecked && QFile::remove(m_engine->modelPath(model)))
        setLoadError(*error + QStringLiteral(" Die heruntergeladene Datei wurde wieder entfernt."));
    else if (error)
        setLoadError(*error);
    emit changed();
    if (!error)
        emit modelLoaded(model);
}

QString ModelSelection::fileChoiceFolder()
{
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return !downloads.isEmpty() && QDir(downloads).exists() ? downloads : QDir::homePath();
}

void ModelSelection::chooseFile(const QString& path)
{
    if (!rowsEnabled())
        return;
    setLoadError(std::nullopt);
    m_importing = true;
    emit changed();
    QPointer<ModelSelection> self(this);
    const QString models = m_engine->modelsDirectory();
    const ModelChecksums checksums = m_downloader.checksums();
    QThreadPool::globalInstance()->start([self, path, models, checksums] {
        const ModelFileImport::Result result = ModelFileImport::run(path, models, checksums);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, result] {
                if (!self)
                    return;
                self->m_importing = false;
                if (const auto* error = std::get_if<QString>(&result)) {
                    self->setLoadError(*error);
                    emit self->changed();
                    return;
                }
                self->storeAndLoad(std::get<WhisperModel>(result));
            },
            Qt::QueuedConnection);
    });
}

void ModelSelection::measureSpeed()
{
    if (m_measuring)
        return;
    m_measuring = true;
    emit changed();
    QPointer<ModelSelection> self(this);
    QThreadPool::globalInstance()->start([self, stop = m_measurement.get_token()] {
        const ComputeRates rates = ComputeProbe::measure(WhisperBridge::threadCount(), stop);
        std::map<WhisperModel, double> expected = SpeedEstimate::forCatalog(rates, SpeedEstimate::dictation(5.0));
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, expected = std::move(expected)] {
                if (!self)
                    return;
                self->m_measuring = false;
                self->setExpectedSeconds(expected);
            },
            Qt::QueuedConnection);
    });
}

void ModelSelection::setExpectedSeconds(std::map<WhisperModel, double> expected)
{
    m_expected = std::move(expected);
    m_recommended = ModelRecommendation::recommend(m_expected);
    emit changed();
    emit speedMeasured();
}

QString ModelSelection::recommendationText() const
{
    if (!m_recommended)
        return {};
    const auto it = m_expected.find(*m_recommended);
    if (it == m_expected.end())
        return {};
    QString wait = SpeedEstimate::waitText(it->second);
    wait.replace(QStringLiteral("≈"), QStringLiteral("etwa"));
    return QStringLiteral("%1: %2 – %3 Warten nach 5 s Sprechen")
        .arg(QString::fromUtf8(recommendedBadge), title(*m_recommended), wait);
}

bool ModelSelection::canDelete(WhisperModel model) const
{
    return !(model == WhisperModel::tiny && m_builtinTiny) && rowsEnabled() && model != m_settings.whisperModel()
        && m_engine->currentModel() != model && m_engine->modelExists(model);
}

QString ModelSelection::deleteConfirmation(WhisperModel model) const
{
    return QStringLiteral("„%1“ löschen? Die Datei wird von diesem Computer entfernt; du kannst das Modell "
                          "jederzeit erneut herunterladen.")
        .arg(title(model));
}

bool ModelSelection::deleteModel(WhisperModel model)
{
    if (!canDelete(model))
        return false;
    setLoadError(std::nullopt);
    QFile file(m_engine->modelPath(model));
    if (!file.remove()) {
        setLoadError(QStringLiteral("Das Modell konnte nicht gelöscht werden: ") + file.errorString());
        emit changed();
        return false;
    }
    emit changed();
    return true;
}

void ModelSelection::setLoadError(const std::optional<QString>& error)
{
    if (m_loadError == error)
        return;
    m_loadError = error;
    emit changed();
}
