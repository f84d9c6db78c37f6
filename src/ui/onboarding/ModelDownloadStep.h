#pragma once

#include "core/WhisperModel.h"

#include <QWidget>

#include <map>
#include <functional>
#include <memory>
#include <optional>

class AppSettings;
class ModelSelection;
class QLabel;
class QProgressBar;
class QScrollArea;
class QPushButton;
class TimerSource;
class SpeechEngine;

// Choosing the speech model: when the step is first shown it measures this
// computer and preselects the model recommended for it (Medium until then);
// every row shows its expected wait. "Herunterladen & Weiter" fetches a model
// that is not on disk and loads it, with progress and a way to cancel;
// "Modelldatei wählen…" takes a file the user has, without a network;
// "Modell bereit!" and "Weiter" once a model is ready. The download, the
// import and the load are the shared model selection's.
class ModelDownloadStep final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ModelDownloadStep)

public:
    ModelDownloadStep(AppSettings& settings, std::shared_ptr<SpeechEngine> engine, TimerSource& timers,
                      std::function<void()> onContinue, QWidget* parent = nullptr);
    ~ModelDownloadStep() override;

    WhisperModel selectedModel() const { return m_selectedModel; }
    void select(WhisperModel model);
    bool isModelReady() const { return m_modelReady; }
    std::optional<QString> downloadError() const;

    // "Herunterladen & Weiter": download when needed, then load.
    void startModelAction();
    // "Modelldatei wählen…" with the file the user picked.
    void chooseFile(const QString& path);

    ModelSelection& selection() { return *m_selection; }

    // For tests and pictures.
    QPushButton* actionButton() const { return m_action; }
    QPushButton* continueButton() const { return m_continue; }
    QPushButton* fileButton() const { return m_chooseFile; }
    QLabel* measuringLabel() const { return m_measuring; }
    QLabel* recommendationLabel() const { return m_recommendation; }
    QScrollArea* rowsArea() const { return m_scroll; }
    QLabel* badgeLabel(WhisperModel model) const;
    QPushButton* cancelButton() const { return m_cancel; }
    QProgressBar* progressBar() const { return m_progress; }
    QLabel* progressLabel() const { return m_progressLabel; }
    QLabel* errorLabel() const { return m_errorLabel; }
    QLabel* readyLabel() const { return m_readyLabel; }
    QLabel* statusLabel(WhisperModel model) const;

    QString title(WhisperModel model) const;
    // "Integriert" (a built-in tiny model), "Verfügbar" or "Nicht heruntergeladen", as
    // the settings' model tab says.
    static QString statusText(bool builtIn, bool exists);

private:
    struct Row {
        QWidget* frame;
        QLabel* marker;
        QLabel* status;
        QLabel* badge;
    };
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void takeRecommendation();
    void proceed();
    void refresh();

    std::shared_ptr<SpeechEngine> m_engine;
    std::unique_ptr<ModelSelection> m_selection;
    std::function<void()> m_onContinue;
    WhisperModel m_selectedModel = WhisperModel::medium;
    bool m_modelReady = false;
    bool m_actionRunning = false;
    bool m_importRunning = false;
    // The user has picked a row: the measurement no longer changes the choice.
    bool m_userChose = false;
    std::map<WhisperModel, Row> m_rows;
    QProgressBar* m_progress;
    QLabel* m_progressLabel;
    QPushButton* m_cancel;
    QLabel* m_errorLabel;
    QLabel* m_readyLabel;
    QLabel* m_measuring;
    QLabel* m_recommendation;
    QScrollArea* m_scroll;
    QPushButton* m_chooseFile;
    QPushButton* m_action;
    QPushButton* m_continue;
};
