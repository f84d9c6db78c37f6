#pragma once

#include "app/AppStateFakes.h"
#include "core/AppSettings.h"
#include "learning/CorrectionStore.h"
#include "core/MemoryDefaultsDomain.h"

#include <QTemporaryDir>

#include <memory>

// A coordinator over fake desktop services and a real correction database
// in a temporary folder, for the settings window's tests and pictures.
struct SettingsFixture : FakeDesktop {
    explicit SettingsFixture(std::unique_ptr<NeuralVAD> neural = nullptr)
    {
        recognizer->present = {WhisperModel::tiny, WhisperModel::medium};
        const QString path = folder.filePath(QStringLiteral("corrections.sqlite"));
        appState = std::make_unique<AppState>(
            settings,
            services(
                recognizer, [path] { return CorrectionStore::openAt(path); }, [] { return std::uint64_t{0}; },
                std::move(neural)));
        appState->setNoModelAlert(&alert);
    }

    QTemporaryDir folder;
    MemoryDefaultsDomain defaults;
    AppSettings settings{defaults};
    std::shared_ptr<ScriptedRecognizer> recognizer = std::make_shared<ScriptedRecognizer>();
    ScriptedAlert alert;
    std::unique_ptr<AppState> appState;
};
