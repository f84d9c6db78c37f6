#pragma once

#include "core/WhisperModel.h"
#include "recognition/ModelDownloader.h"

#include <QList>
#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <stop_token>

class AppSettings;
class TimerSource;
class SpeechEngine;

// The screen model for choosing the speech model, shared by the settings
// window's model tab and the onboarding's model step. Choosing a model that
// is not on disk downloads it first (progress from the downloader); then the
// choice is stored in the settings and the engine loads it, off the main
// thread, so the push-to-talk key stays responsive while a large model loads.
// A downloaded file that no checksum vouched for and that does not load is
// removed again. While a download or a load runs, no row can be chosen.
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
        // "Verfügbar", "Nicht heruntergeladen", "Teilweise geladen: 312 / 1.533 MB"
        // (a download that the next choice continues), or the megabytes of
        // the running download.
        QString statusText;
        bool canDelete;
        // The expected wait after a 5-second dictation, once measured.
        std::optional<double> expectedSeconds;
        // "≈ 1,4 s", empty before the measurement.
        QString waitText;
        // The most accurate model that is fast enough on this computer.
        bool recommended;
    };

    static constexpr const char* recommendedBadge = "Empfohlen für diesen Computer";

    ModelSelection(AppSettings& settings, std::shared_ptr<SpeechEngine> engine, TimerSource& timers,
                   QObject* parent = nullptr);
    ~ModelSelection() override;

    // One row per model, in case order.
    QList<Row> rows() const;
    // Rows can be chosen (no download, no load, no file import running).
    bool rowsEnabled() const { return !m_downloadingModel && !m_loadingModel && !m_importing; }
    bool isImporting() const { return m_importing; }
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
    // "Modelldatei wählen…": takes a model file the user has (off the main
    // thread, ModelFileImport), then stores and loads it like select. A file
    // that is not taken shows why in loadError and changes nothing. The
    // checksums are the downloader's.
    void chooseFile(const QString& path);
    // Where the file choice opens: the user's downloads folder, where a model
    // fetched by hand lands, or the home folder without one.
    static QString fileChoiceFolder();

    // Measures this computer (off the main thread, a few seconds) and gives
    // every row its expected wait and the recommendation.
    void measureSpeed();
    bool isMeasuring() const { return m_measuring; }
    void setExpectedSeconds(std::map<WhisperModel, double> expected);
    std::optional<WhisperModel> recommendedModel() const { return m_recommended; }
    // One line above the list once measured: "Empfohlen für diesen Computer:
    // Base 8-Bit (78 MB) – etwa 1,0 s Warten nach 5 s Sprechen"; empty before.
    QString recommendationText() const;
    // Whether this installation brings a tiny model ("integriert").
    bool hasBuiltinTiny() const { return m_builtinTiny; }
    void setBuiltinTiny(bool builtIn);
    // Stops the running download: the previous model stays selected and
    // loaded, and no error is shown. What has arrived stays only where the
    // next download can continue it (ModelDownloader).
    void cancelDownload();

    // A downloaded model (not the built-in tiny one) that is neither the
    // chosen nor the loaded model, while nothing runs.
    bool canDelete(WhisperModel model) const;
    // The question asked before deleting.
    QString deleteConfirmation(WhisperModel model) const;
    // Removes the model file; on failure loadError tells why.
    bool deleteModel(WhisperModel model);

    // For tests and the program's test hooks: repository, checksums, time-out.
    ModelDownloader& downloader() { return m_downloader; }

    // The catalog's label, with " — integriert" for a built-in tiny model.
    static QString title(WhisperModel model, bool builtinTiny);
    QString title(WhisperModel model) const { return title(model, m_builtinTiny); }
    // The model must be downloaded before it can be loaded.
    bool needsDownload(WhisperModel model) const;
    static QString megabytes(qint64 bytes);

signals:
    void changed();
    // The engine has loaded the chosen model.
    void modelLoaded(WhisperModel model);
    // The measurement has given every row its expected wait.
    void speedMeasured();

private:
    void startDownload(WhisperModel model);
    void downloadFinished(bool succeeded, const QString& errorDescription);
    void storeAndLoad(WhisperModel model);
    void loadFinished(WhisperModel model, const std::optional<QString>& error);
    void setLoadError(const std::optional<QString>& error);

    AppSettings& m_settings;
    std::shared_ptr<SpeechEngine> m_engine;
    ModelDownloader m_downloader;
    std::optional<WhisperModel> m_downloadingModel;
    std::optional<WhisperModel> m_loadingModel;
    // A download that no checksum vouched for: removed when it fails to load.
    std::optional<WhisperModel> m_uncheckedDownload;
    std::optional<QString> m_loadError;
    bool m_importing = false;
    bool m_measuring = false;
    // Stops a measurement nobody will read: it would hold a thread of the
    // pool that the scan, the file import and the loads share.
    std::stop_source m_measurement;
    std::map<WhisperModel, double> m_expected;
    std::optional<WhisperModel> m_recommended;
    bool m_builtinTiny;
    // Tells a posted download start apart from one cancelled before it ran.
    quint64 m_attempt = 0;
};
