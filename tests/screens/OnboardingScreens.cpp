// The set-up wizard at every step and in the states worth reviewing: Fn not
// reported, a recorded key, the calibration while recording (level, silence
// hint) and with a load error, the model download in progress, vocabulary.
#include "MeasuredWaits.h"
#include "ScreenRenderer.h"
#include "TempHome.h"
#include "app/AppStateFakes.h"
#include "core/AppSettings.h"
#include "desktop/PermissionManager.h"
#include "core/MemoryDefaultsDomain.h"
#include "LoopbackHttpServer.h"
#include "recognition/SpeechEngine.h"
#include "ui/calibration/CalibrationView.h"
#include "ui/calibration/MicrophoneLevelMonitor.h"
#include "ui/common/ModelSelection.h"
#include "ui/onboarding/HotkeySetupStep.h"
#include "ui/onboarding/ModelDownloadStep.h"
#include "ui/onboarding/OnboardingFlow.h"
#include "ui/onboarding/VocabularyImportStep.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace std::chrono_literals;

namespace {

struct ScreenWizard {
    ScreenWizard()
        : settings(defaults)
        , appState(settings,
                   desktop.services(
                       std::make_shared<ScriptedRecognizer>(),
                       [this] { return CorrectionStore::openAt(home.path() + QStringLiteral("/c.sqlite")); },
                       [] { return std::uint64_t {0}; }))
        , permissions(desktop.permissions, [] {})
        , engine(std::make_shared<SpeechEngine>(home.path() + QStringLiteral("/Models")))
        , levels(desktop.microphone, desktop.timers)
    {
        engine->ensureModelsDirectory();
        desktop.permissions.microphone = true;
        desktop.permissions.trusted = true;
    }

    std::unique_ptr<OnboardingFlow> flowAt(OnboardingStep step)
    {
        auto flow = std::make_unique<OnboardingFlow>(OnboardingFlow::Services {.appState = appState,
                                                                               .permissions = permissions,
                                                                               .timers = desktop.timers,
                                                                               .engine = engine,
                                                                               .levels = &levels});
        flow->setOpenMicrophoneChoice([] {});
        while (flow->currentStep() != step) {
            flow->advance();
            desktop.timers.advance(OnboardingFlow::moveDuration);
        }
        return flow;
    }

    TempHome home;
    MemoryDefaultsDomain defaults;
    AppSettings settings;
    FakeDesktop desktop;
    AppState appState;
    PermissionManager permissions;
    std::shared_ptr<SpeechEngine> engine;
    MicrophoneLevelMonitor levels;
};

void waitFor(const std::function<bool()>& condition)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

TALVINKO_SCREENS(Onboarding)
{
    const std::pair<OnboardingStep, const char*> plain[] = {
        {OnboardingStep::welcome, "onboarding-1-welcome"},
        {OnboardingStep::permissions, "onboarding-2-permissions"},
        {OnboardingStep::modelDownload, "onboarding-3-model"},
        {OnboardingStep::hotkeySetup, "onboarding-4-hotkey"},
        {OnboardingStep::voiceCalibration, "onboarding-5-calibration"},
        {OnboardingStep::vocabularyImport, "onboarding-6-vocabulary"},
        {OnboardingStep::ready, "onboarding-7-ready"},
    };
    for (const auto& [step, name] : plain) {
        ScreenWizard wizard;
        auto flow = wizard.flowAt(step);
        renderer.save(*flow, QString::fromLatin1(name));
    }

    {
        ScreenWizard wizard;
        wizard.desktop.keyboard.hasFnKey = false;
        auto flow = wizard.flowAt(OnboardingStep::hotkeySetup);
        renderer.save(*flow, QStringLiteral("onboarding-4-hotkey-fn-not-reported"));
        auto* step = qobject_cast<HotkeySetupStep*>(flow->currentStepWidget());
        step->toggleRecording();
        renderer.save(*flow, QStringLiteral("onboarding-4-hotkey-recording"));
        wizard.desktop.keyboard.keyDown(96, 0);
        renderer.save(*flow, QStringLiteral("onboarding-4-hotkey-set"));
    }
    {
        ScreenWizard wizard;
        wizard.desktop.permissions.trusted = false;
        auto flow = wizard.flowAt(OnboardingStep::permissions);
        renderer.save(*flow, QStringLiteral("onboarding-2-permissions-missing"));
    }
    {
        ScreenWizard wizard;
        auto flow = wizard.flowAt(OnboardingStep::voiceCalibration);
        auto* view = qobject_cast<CalibrationView*>(flow->currentStepWidget());
        view->recordButton()->click();
        wizard.desktop.microphone.speak(1365, 0.08f);
        QCoreApplication::processEvents();
        renderer.save(*flow, QStringLiteral("onboarding-5-calibration-recording"));
        wizard.desktop.microphone.speak(1365, 0.0f);
        wizard.desktop.timers.advance(MicrophoneLevelMonitor::silenceTimeout);
        QCoreApplication::processEvents();
        renderer.save(*flow, QStringLiteral("onboarding-5-calibration-silent"));
        // Start and stop for each of the five German and five mixed sentences.
        for (int press = 0; press < 19; ++press)
            view->recordButton()->click();
        renderer.save(*flow, QStringLiteral("onboarding-5-calibration-free"));
        view->recordButton()->click();
        view->recordButton()->click();
        renderer.save(*flow, QStringLiteral("onboarding-5-calibration-complete"));
    }
    {
        const QTemporaryDir empty;
        CalibrationView view([] {}, nullptr, empty.filePath(QStringLiteral("CalibrationSentences.json")));
        view.resize(552, 360);
        renderer.save(view, QStringLiteral("onboarding-5-calibration-load-error"));
    }
    {
        ScreenWizard wizard;
        LoopbackHttpServer server;
        server.setResponse(
            {.body = QByteArray(4 * 1024 * 1024, 'x'), .ending = LoopbackHttpServer::Ending::stallHalfway});
        auto flow = wizard.flowAt(OnboardingStep::modelDownload);
        auto* step = qobject_cast<ModelDownloadStep*>(flow->currentStepWidget());
        step->selection().downloader().setRepository(server.url());
        step->actionButton()->click();
        waitFor([&] { return step->selection().progress() > 0.2; });
        renderer.save(*flow, QStringLiteral("onboarding-3-model-downloading"));
        step->cancelButton()->click();
        waitFor([&] { return !step->selection().isDownloading(); });
        step->selection().downloader().setError(QStringLiteral("Download fehlgeschlagen: HTTP 404"));
        renderer.save(*flow, QStringLiteral("onboarding-3-model-error"));
    }
    {
        // Measured: the recommendation far down the list, said above it and scrolled into view.
        ScreenWizard wizard;
        auto flow = wizard.flowAt(OnboardingStep::modelDownload);
        auto* step = qobject_cast<ModelDownloadStep*>(flow->currentStepWidget());
        renderer.save(*flow, QStringLiteral("onboarding-3-model-measuring"));
        step->selection().setExpectedSeconds(measuredWaits());
        QCoreApplication::processEvents();
        renderer.save(*flow, QStringLiteral("onboarding-3-model-measured"));
    }
    {
        ScreenWizard wizard;
        auto flow = wizard.flowAt(OnboardingStep::vocabularyImport);
        auto* step = qobject_cast<VocabularyImportStep*>(flow->currentStepWidget());
        for (const char* term : {"Talvinko", "Grafana", "Prometheus", "QuickSight"}) {
            step->termField()->setText(QString::fromLatin1(term));
            step->addTerm();
        }
        renderer.save(*flow, QStringLiteral("onboarding-6-vocabulary-terms"));
    }
}
