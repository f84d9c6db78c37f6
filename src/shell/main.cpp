#include "CommandLine.h"
#include "DesktopChoice.h"
#include "QuitOnSignal.h"
#include "ServerRetryPrompt.h"
#include "ViewOnFirstUse.h"
#include "WindowShell.h"
#include "app/AppState.h"
#include "app/DictationReplay.h"
#include "core/AppSettings.h"
#include "core/Logging.h"
#include "core/QtTimerSource.h"
#include "audio/AudioCaptureManager.h"
#include "core/SingleInstance.h"
#include "desktop/CommandKeyboardMonitor.h"
#include "desktop/PermissionManager.h"
#include "desktop/TextInjector.h"
#include "learning/CorrectionStore.h"
#include "learning/DictationHistory.h"
#include "learning/SqliteDatabase.h"
#include "os/DesktopServices.h"
#include "os/KeyboardMonitor.h"
#include "os/ToggleShortcut.h"
#include "os/linux/DefaultsDomainFactory.h"
#include "os/linux/QtAudioInput.h"
#include "os/linux/QtAudioOutput.h"
#include "os/linux/XdgAutostartLoginItem.h"
#include "platform/InstanceChannel.h"
#include "platform/RecognitionServerKeyStore.h"
#include "app/FileTranscription.h"
#include "recognition/ComputeBackend.h"
#include "recognition/OpenMpWaitPolicy.h"
#include "recognition/RoutedRecognizer.h"
#include "recognition/SpeechEngine.h"
#include "ui/NoModelMessageBox.h"
#include "ui/badge/CursorBadge.h"
#include "ui/badge/CursorBadgeSurface.h"
#include "ui/keybinding/ToggleShortcutOffer.h"
#include "ui/onboarding/OnboardingController.h"
#include "ui/overlay/RecordingOverlaySurface.h"
#include "ui/overlay/RecordingOverlayWindow.h"
#include "ui/settings/SettingsController.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QThreadPool>
#include <QTranslator>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>

namespace {

void nameTheProgram()
{
    // The application name is our X11 identity (the WM_CLASS class) and
    // names our folders.
    QCoreApplication::setApplicationName(QStringLiteral("talvinko"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TALVINKO_VERSION));
}

// `--transcribe FILE`: no window, no desktop; the user's settings, models and
// learned corrections.
int transcribe(int argc, char* argv[], const CommandLine::Result& request)
{
    QCoreApplication app(argc, argv);
    nameTheProgram();
    auto engine = std::make_shared<SpeechEngine>();
    engine->installBuiltinTinyModel();
    const auto defaults = openStandardDefaultsDomain([] {});
    AppSettings settings(*defaults);
    const std::unique_ptr<CorrectionStore> store = CorrectionStore::open();
    const FileTranscription::Outcome outcome = FileTranscription::run(
        request.file, request.modelName,
        FileTranscription::Services{.engine = *engine,
                                    .store = store.get(),
                                    .chosenModel = settings.whisperModel(),
                                    .vadSensitivity = settings.vadSensitivity()});
    std::fputs(outcome.standardOutput.toUtf8().constData(), stdout);
    std::fputs(outcome.standardError.toLocal8Bit().constData(), stderr);
    return outcome.exitCode;
}

int run(int argc, char* argv[], const DesktopChoice::Detection& detection)
{
    QApplication app(argc, argv);
    // A logout (SIGTERM) or Ctrl+C ends the program like "Beenden", once the
    // event loop runs; taken over first, so that no start-up step is cut off.
    QuitOnSignal quitOnSignal([] { QCoreApplication::quit(); });
    nameTheProgram();
    QApplication::setApplicationDisplayName(QStringLiteral("Talvinko"));
    QApplication::setDesktopFileName(QStringLiteral("talvinko"));
    // A tray application: closing a window or an alert never ends it.
    QApplication::setQuitOnLastWindowClosed(false);
    // Qt's own dialogs (the file choice) and buttons speak German like ours,
    // whatever the session's language.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    const QString lockPath = SingleInstance::standardLockPath();
    const QString socketPath = InstanceChannel::socketPathBesideLock(lockPath);
    SingleInstance instance(lockPath);
    if (!instance.acquire()) {
        // Scripts see the refusal; the user sees the running one come up.
        InstanceChannel::requestShow(socketPath);
        QTextStream(stderr) << "Talvinko läuft bereits"
                            << (instance.ownerPid() ? QStringLiteral(" (Prozess %1)").arg(instance.ownerPid())
                                                    : QString())
                            << "; dieser Start wird beendet.\n";
        return 1;
    }

    QtTimerSource timers;
    QtAudioInput audioInput;
    const std::unique_ptr<DesktopServices> desktopServices = DesktopChoice::open(detection, timers, audioInput);
    DesktopServices& desktop = *desktopServices;
    QtAudioOutput audioOutput;
    auto engine = std::make_shared<SpeechEngine>();
    engine->ensureModelsDirectory();
    engine->installBuiltinTinyModel();

    // A settings change that cannot be stored is told once, from the tray
    // (which may not exist yet when the start-up itself changes a setting).
    struct UnsavedNotice {
        WindowShell* shell = nullptr;
        bool pending = false;
        bool told = false;
    } unsaved;
    const auto tellUnsaved = [&unsaved] {
        if (unsaved.told)
            return;
        if (!unsaved.shell) {
            unsaved.pending = true;
            return;
        }
        unsaved.told = true;
        unsaved.shell->showWarning(QStringLiteral("Einstellungen nicht gespeichert"),
                                   QStringLiteral("Talvinko kann seine Einstellungen nicht speichern. Die Änderung "
                                                  "gilt nur, bis Talvinko beendet wird."));
    };
    const auto defaults = openStandardDefaultsDomain(tellUnsaved);
    AppSettings settings(*defaults);
    // The microphone chosen in the settings, from the next recording on.
    audioInput.setPreferredDevice(settings.microphoneDevice());
    QObject::connect(&settings, &AppSettings::microphoneDeviceChanged, &app,
                     [&] { audioInput.setPreferredDevice(settings.microphoneDevice()); });
    // The push-to-talk key from the desktop's keyboard where it can be
    // watched, and from `talvinko --press` and the other commands anywhere.
    CommandKeyboardMonitor keys(desktop.keyboardMonitor(), [&settings] { return settings.hotkeyConfiguration(); });
    NoModelMessageBox noModelAlert;
    // The screen feedback, built when the first dictation starts: Qt's
    // windows, or surfaces of the desktop's own kind where it gives them.
    const PassiveSurfaceFactory surfaces = desktop.passiveSurfaceFactory();
    std::unique_ptr<RecordingIndicator> overlay;
    std::unique_ptr<RecordingIndicator> badge;
    // Where a second press ends the recording, the glowing edge says so.
    QString recordingHint;
    if (surfaces) {
        overlay = std::make_unique<ViewOnFirstUse<RecordingOverlaySurface>>([&] {
            auto view = std::make_unique<RecordingOverlaySurface>(timers, surfaces);
            view->setHintSource([&recordingHint] { return recordingHint; });
            return view;
        });
        badge = std::make_unique<ViewOnFirstUse<CursorBadgeSurface>>(
            [&] { return std::make_unique<CursorBadgeSurface>(timers, desktop.caretLocator(), surfaces); });
    } else {
        overlay = std::make_unique<ViewOnFirstUse<RecordingOverlayWindow>>([&] {
            auto view = std::make_unique<RecordingOverlayWindow>(timers, desktop.compositingProbe());
            view->setHintSource([&recordingHint] { return recordingHint; });
            return view;
        });
        badge = std::make_unique<ViewOnFirstUse<CursorBadge>>(
            [&] { return std::make_unique<CursorBadge>(timers, desktop.caretLocator(), desktop.compositingProbe()); });
    }

    // Dictations go to the recognition server only once the user chose it;
    // its API key comes from the desktop's secret store, asked only then (a
    // locked keyring may ask the user to unlock it).
    auto recognizer = std::make_shared<RoutedRecognizer>(engine);
    QString serverKey;
    const auto routeRecognition = [&] { recognizer->setServer(settings.recognitionServer(), serverKey); };
    RecognitionServerKeyStore serverKeys;
    bool serverKeyAsked = false;
    const auto askServerKeyOnce = [&] {
        if (serverKeyAsked || !settings.recognitionServer().enabled)
            return;
        serverKeyAsked = true;
        serverKeys.read([&](const QString& key, const QString& problem) {
            // A key typed in the settings meanwhile wins.
            if (serverKey.isEmpty())
                serverKey = key;
            routeRecognition();
            if (!problem.isEmpty())
                qCInfo(lcAppState).noquote() << "[Talvinko]" << problem;
        });
    };
    routeRecognition();
    askServerKeyOnce();
    QObject::connect(&settings, &AppSettings::recognitionServerChanged, &app, [&] {
        routeRecognition();
        askServerKeyOnce();
    });

    AppState appState(settings,
                      AppState::Services{
                          .keyboardMonitor = keys,
                          .eventPoster = desktop.eventPoster(),
                          .pasteboard = desktop.pasteboard(),
                          .workspace = desktop.workspace(),
                          .permissionProbe = desktop.permissionProbe(),
                          .audioInput = audioInput,
                          .audioOutput = audioOutput,
                          .timers = timers,
                          .whisperEngine = recognizer,
                          .openCorrectionStore = [] { return CorrectionStore::open(); },
                          .currentModifierFlags = [&keys] { return keys.currentModifierFlags(); },
                          .ownBundleIdentifier = QApplication::applicationName(),
                      });

    appState.setNoModelAlert(&noModelAlert);
    // Past dictations, on a connection of their own to the learning
    // database; only in memory where that cannot be written.
    const CorrectionStore* store = appState.correctionStore();
    DictationHistory history(store && !store->isReadOnly() ? SqliteDatabase::open(CorrectionStore::defaultPath())
                                                           : nullptr,
                             settings.historyRetention(), timers);
    QObject::connect(&settings, &AppSettings::historyRetentionChanged, &history,
                     [&] { history.setRetention(settings.historyRetention()); });
    appState.setDictationHistory(&history);
    DictationReplay replay(appState, history, timers);
    if (desktop.showsRecordingFeedback()) {
        appState.setRecordingOverlay(overlay.get());
        appState.setCursorBadge(badge.get());
    }

    XdgAutostartLoginItem loginItem;
    SettingsController settingsWindow(appState, engine, loginItem, audioInput, timers);
    appState.setOpenSettingsAction([&settingsWindow] { settingsWindow.show(SettingsTab::model); });
    settingsWindow.setKeyBindingGuide(desktop.keyBindingGuide());
    settingsWindow.setRecognitionServices(RecognitionTabModel::Services{
        .readKey = [&serverKeys](RecognitionTabModel::KeyReadHandler handler) { serverKeys.read(std::move(handler)); },
        .writeKey = [&serverKeys](const QString& key,
                                  RecognitionTabModel::KeyWriteHandler handler) { serverKeys.write(key, std::move(handler)); },
        .useKey =
            [&](const QString& key) {
                serverKey = key;
                routeRecognition();
            },
        .probe =
            [](const RecognitionServer& server, const QString& key, RecognitionTabModel::ProbeHandler handler) {
                QThreadPool::globalInstance()->start([server, key, handler = std::move(handler)] {
                    // Half a second of silence: enough for a server to answer, nothing to hear.
                    const std::vector<float> silence(8000, 0.0f);
                    const RecognitionServerClient::Outcome outcome = RecognitionServerClient(server, key).transcribe(
                        silence, QStringLiteral("de"), {}, RecognitionServerClient::timeoutFor(silence.size()));
                    QMetaObject::invokeMethod(QCoreApplication::instance(),
                                              [handler, outcome] { handler(outcome); });
                });
            },
    });
    // GNOME before 48: dictating with two presses, through a shortcut of
    // GNOME's that Talvinko creates when the user agrees.
    std::unique_ptr<ToggleShortcutOffer> toggleOffer;
    if (ToggleShortcut* toggleShortcut = desktop.toggleShortcut()) {
        toggleOffer = std::make_unique<ToggleShortcutOffer>(*toggleShortcut,
                                                            [&settings] { return settings.hotkeyConfiguration(); });
        QObject::connect(&appState, &AppState::hotkeyChanged, toggleOffer.get(), &ToggleShortcutOffer::keyChanged);
        settingsWindow.setToggleShortcutOffer(toggleOffer.get());
    }

    // The set-up wizard opens by itself until it has been completed once. Its
    // microphone level comes from an input of its own (the same chosen
    // microphone), so it never shares a capture with a dictation.
    PermissionManager permissions(desktop.permissionProbe(), [&appState] {
        appState.audioCaptureManager().requestPermission([](bool) {});
    });
    QtAudioInput calibrationInput;
    calibrationInput.setPreferredDevice(settings.microphoneDevice());
    QObject::connect(&settings, &AppSettings::microphoneDeviceChanged, &app,
                     [&] { calibrationInput.setPreferredDevice(settings.microphoneDevice()); });
    OnboardingController onboarding(OnboardingFlow::Services{.appState = appState,
                                                             .permissions = permissions,
                                                             .timers = timers,
                                                             .engine = engine,
                                                             .levels = nullptr,
                                                             .keyBindingGuide = desktop.keyBindingGuide(),
                                                             .toggleShortcutOffer = toggleOffer.get()},
                                    &calibrationInput);
    settingsWindow.setRecalibrateAction([&onboarding] { onboarding.showAtFirstStep(); });
    onboarding.setOpenMicrophoneChoice([&settingsWindow] { settingsWindow.show(SettingsTab::calibration); });

    WindowShell shell(appState, desktop.pasteboard(), desktop.permissionProbe(), timers);
    shell.setOpenSettingsAction([&settingsWindow] { settingsWindow.show(); });
    shell.setDictationHistory(history, replay);
    if (toggleOffer) {
        const auto secondPressEnds = [&shell, &recordingHint, offer = toggleOffer.get()] {
            shell.setSecondPressEnds(offer->isShown());
            recordingHint = offer->isShown()
                ? QStringLiteral("Drücke die Taste noch einmal, um die Aufnahme zu beenden.")
                : QString();
        };
        QObject::connect(toggleOffer.get(), &ToggleShortcutOffer::changed, &shell, secondPressEnds);
        secondPressEnds();
    }
    QObject::connect(&settingsWindow, &SettingsController::downloadStatusChanged, &shell,
                     &WindowShell::setTrayStatusNote);
    QObject::connect(&shell, &WindowShell::panelShown, &onboarding, &OnboardingController::showIfIncomplete);
    onboarding.setOpenLegalDocument([&shell](ReadyStep::LegalDocument) { shell.openPrivacyStatement(); });
    QObject::connect(&shell, &WindowShell::commandReceived, &appState, [&](InstanceChannel::Command command) {
        switch (command) {
        case InstanceChannel::Command::press:
            keys.press();
            break;
        case InstanceChannel::Command::release:
            keys.release(false);
            break;
        case InstanceChannel::Command::releaseWithoutReturn:
            keys.release(true);
            break;
        case InstanceChannel::Command::toggle:
            keys.toggle();
            break;
        case InstanceChannel::Command::cancel:
            appState.cancelRecording();
            keys.cancel();
            break;
        case InstanceChannel::Command::pasteLast:
            replay.pasteLast();
            break;
        case InstanceChannel::Command::showHistory:
            shell.openHistory();
            break;
        }
    });
    // The panel names the server in use, and says when it failed.
    const auto showServerInUse = [&] { shell.setRecognitionNote(RoutedRecognizer::inUseNote(settings.recognitionServer())); };
    showServerInUse();
    QObject::connect(&settings, &AppSettings::recognitionServerChanged, &shell, showServerInUse);
    recognizer->setNoticeHandler([shell = QPointer<WindowShell>(&shell), showServerInUse](const QString& notice) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [shell, showServerInUse, notice] {
            if (!shell)
                return;
            if (notice.isEmpty()) {
                showServerInUse();
                return;
            }
            shell->setRecognitionNote(notice);
            if (notice != RoutedRecognizer::fallbackNotice())
                shell->showWarning(QStringLiteral("Talvinko"), notice);
        });
    });
    // Without a local model, a recording the server failed waits for the user.
    // The prompt lives as long as any thread that may still ask it.
    auto retryPrompt = std::make_shared<ServerRetryPrompt>();
    recognizer->setRetryQuestion([retryPrompt](const QString& problem) { return retryPrompt->ask(problem); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, [retryPrompt] { retryPrompt->close(); });
    shell.listenForSecondStarts(socketPath);
    shell.start();
    unsaved.shell = &shell;
    desktop.setProblemHandler(
        [&shell](const QString& problem) { shell.showWarning(QStringLiteral("Talvinko"), problem); });
    if (unsaved.pending)
        tellUnsaved();
    // ggml's compute library for this processor, chosen off the main thread
    // (a dozen libraries are opened to ask them); without one nothing can
    // be recognised, and the user hears why at once.
    QThreadPool::globalInstance()->start([shell = QPointer<WindowShell>(&shell)] {
        const ComputeBackend::Status status = ComputeBackend::ensureLoaded();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [shell, status] {
                if (status.loaded) {
                    qCInfo(lcAppState).noquote() << "[Talvinko]" << ComputeBackend::description(status);
                    return;
                }
                qCCritical(lcAppState).noquote() << "[Talvinko] No ggml CPU backend:" << status.problem;
                if (shell)
                    shell->showWarning(QStringLiteral("Talvinko"), status.problem);
            },
            Qt::QueuedConnection);
    });
    onboarding.showIfIncomplete();
    // The set-up's key step says the same as the tray's notice about the key:
    // while the set-up is open, the notice waits.
    if (onboarding.window())
        QObject::connect(&onboarding, &OnboardingController::closed, &shell, &WindowShell::tellAboutTheHotkey,
                         Qt::SingleShotConnection);
    else
        shell.tellAboutTheHotkey();

    // A clipboard a paste has not restored yet gets its content back first.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &appState,
                     [&appState] { appState.textInjector().finishPendingRestores(); });
    const int status = QApplication::exec();
    unsaved.shell = nullptr;
    recognizer->setNoticeHandler({});
    recognizer->setRetryQuestion({});
    retryPrompt->close();
    return status;
}

} // namespace

int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    CommandLine::Result commandLine
        = CommandLine::parse(arguments, QStringLiteral(TALVINKO_VERSION),
                             [] { return ComputeBackend::description(ComputeBackend::ensureLoaded()) + QLatin1Char('\n'); });
    if (commandLine.action == CommandLine::Action::sendCommand)
        commandLine = CommandLine::send(commandLine.command,
                                        InstanceChannel::socketPathBesideLock(SingleInstance::standardLockPath()));
    if (commandLine.action == CommandLine::Action::exit) {
        std::fputs(commandLine.standardOutput.toLocal8Bit().constData(), stdout);
        std::fputs(commandLine.standardError.toLocal8Bit().constData(), stderr);
        return commandLine.exitCode;
    }
    OpenMpWaitPolicy::ensurePassive(argv);
    if (commandLine.action == CommandLine::Action::transcribe) {
        const int status = transcribe(argc, argv, commandLine);
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(status);
    }

    const DesktopChoice::Detection desktop = DesktopChoice::detect(QProcessEnvironment::systemEnvironment());
    if (desktop.session == DesktopChoice::Session::unsupported) {
        std::fputs((desktop.userMessage + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
        qCCritical(lcDesktop).noquote() << desktop.logLine;
        return 1;
    }

    // Our windows and the clipboard live on the desktop's X server where the
    // session asks for it, whatever platform the user's environment names.
    if (!desktop.qtPlatform.isEmpty())
        qputenv("QT_QPA_PLATFORM", desktop.qtPlatform);
    const int status = run(argc, argv, desktop);
    // Everything of ours is torn down by now. Qt Multimedia 6.4 destroys its
    // PulseAudio engine when the library is unloaded, racing the engine's
    // own mainloop thread (libpulse aborts or crashes now and then): end
    // without unloading.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}
