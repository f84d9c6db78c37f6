#pragma once

#include "core/WhisperModel.h"
#include "recognition/ModelDownloader.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class AppSettings;
class TimerSource;
class WhisperEngine;

// The screen model for choosing the speech model, shared by the settings
// window's model tab and the onboarding's model step. Choosing a model that
// is not on disk downloads it first (progress from the downloader); then the
// choice is stored in the settings and the engine loads it, off the main
// thread, so the push-to-talk key stays responsive while a large model loads.
// While a download or a load runs, no row can be chosen.
class ModelSelection final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ModelSelection)

public:
    enum class Status { available, notLoaded, downloading };

    struct Row {
        WhisperModel model;
        QString title;
        bool selected;
        Status status;
        // "Verfügbar", "Nicht geladen", or the megabytes of the download.
        QString statusText;
        bool canDelete;
    };

    ModelSelection(AppSettings& settings, std::shared_ptr<WhisperEngine> engine, TimerSource& timers,
                   QObject* parent = nullptr);
    ~ModelSelection() override;

    // One row per model, in case order.
    QList<Row> rows() const;
    // Rows can be chosen (no download, no load running).
    bool rowsEnabled() const { return !m_downloadingModel && !m_loadingModel; }
    bool isDownloading() const { return m_downloader.isDownloading(); }
    bool isLoading() const { return m_loadingModel.has_value(); }
    std::optional<WhisperModel> downloadingModel() const { return m_downloadingModel; }
    double progress() const { return m_downloader.progress(); }
    // "312 / 1.533 MB" (or "312 MB" without an announced length).
    QString progressText() const;
    // The failure of the last selection, shown in red until the next one.
    std::optional<QString> loadError() const { return m_loadError; }
    // The downloader's own message, shown below it.
    std::optional<QString> downloadError() const { return m_downloader.error(); }

    // Chooses a model: downloads it when needed, stores it, loads it.
    void select(WhisperModel model);
    // Stops the running download: the previous model stays selected and
    // loaded, no temporary file is left, and no error is shown.
    void cancelDownload();

    // A downloaded model (not the built-in tiny one) that is neither the
    // chosen nor the loaded model, while nothing runs.
    bool canDelete(WhisperModel model) const;
    // The question asked before deleting.
    static QString deleteConfirmation(WhisperModel model);
    // Removes the model file; on failure loadError tells why.
    bool deleteModel(WhisperModel model);

    // For tests and the program's test hooks: repository, checksums, time-out.
    ModelDownloader& downloader() { return m_downloader; }

    static QString title(WhisperModel model);
    static QString megabytes(qint64 bytes);

signals:
    void changed();
    // The engine has loaded the chosen model.
    void modelLoaded(WhisperModel model);

private:
    void startDownload(WhisperModel model);
    void downloadFinished(bool succeeded, const QString& errorDescription);
    void storeAndLoad(WhisperModel model);
    void loadFinished(WhisperModel model, const std::optional<QString>& error);
    void setLoadError(const std::optional<QString>& error);

    AppSettings& m_settings;
    std::shared_ptr<WhisperEngine> m_engine;
    ModelDownloader m_downloader;
    std::optional<WhisperModel> m_downloadingModel;
    std::optional<WhisperModel> m_loadingModel;
    std::optional<QString> m_loadError;
    // Tells a posted download start apart from one cancelled before it ran.
    quint64 m_attempt = 0;
};
