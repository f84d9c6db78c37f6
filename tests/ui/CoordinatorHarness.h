#pragma once

#include "app/AppState.h"
#include "app/AppStateFakes.h"
#include "core/AppSettings.h"
#include "learning/CorrectionStore.h"
#include "os/KeyEvent.h"
#include "core/MemoryDefaultsDomain.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <memory>

// A real coordinator on fake desktop services, with a real correction
// database in a temporary folder, for the windows that talk to it. Its
// model has loaded, unless the load is held until releaseLoads().
struct CoordinatorHarness : FakeDesktop {
    explicit CoordinatorHarness(bool holdModelLoad = false)
    {
        recognizer->present = {WhisperModel::medium};
        recognizer->holdLoads = holdModelLoad;
        settings = std::make_unique<AppSettings>(defaults);
        const QString path = dir.filePath(QStringLiteral("corrections.sqlite"));
        appState = std::make_unique<AppState>(
            *settings,
            services(
                recognizer, [path] { return CorrectionStore::openAt(path); }, [] { return std::uint64_t(0); }));
        if (!holdModelLoad && !waitForModel())
            qFatal("The coordinator's model load did not end");
    }
    ~CoordinatorHarness()
    {
        recognizer->releaseLoads();
        QThreadPool::globalInstance()->waitForDone();
    }
    CoordinatorHarness(const CoordinatorHarness&) = delete;
    CoordinatorHarness& operator=(const CoordinatorHarness&) = delete;

    bool waitForModel() const
    {
        return QTest::qWaitFor([this] { return !appState->isModelLoading(); }, 10000);
    }

    void pressFn()
    {
        keyboard.flagsChanged(63, KeyFlags::secondaryFn);
        drain();
    }
    static void drain()
    {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }

    QTemporaryDir dir;
    MemoryDefaultsDomain defaults;
    std::unique_ptr<AppSettings> settings;
    std::shared_ptr<ScriptedRecognizer> recognizer = std::make_shared<ScriptedRecognizer>();
    std::unique_ptr<AppState> appState;
};
