#include "core/AppSettings.h"
#include "AppState.h"
#include "core/QtTimerSource.h"
#include "audio/AudioCaptureManager.h"
#include "core/SingleInstance.h"
#include "desktop/PermissionManager.h"
#include "learning/CorrectionStore.h"
#include "os/linux/DefaultsDomainFactory.h"
#include "os/linux/QtAudioInput.h"
#include "os/linux/QtAudioOutput.h"
#include "os/x11/X11Desktop.h"
#include "recognition/WhisperEngine.h"
#include "ui/NoModelMessageBox.h"
#include "ui/TrayIcon.h"
#include "ui/onboarding/OnboardingController.h"

#include <QApplication>
#include <QMessageBox>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>

namespace {

void showDesktopHelp()
{
    QMessageBox::information(
        nullptr, QStringLiteral("Talvinko"),
        QStringLiteral("Unter X11 gibt es keine Berechtigung zu erteilen. Talvinko braucht die Erweiterungen "
                       "XTest (Text eingeben) und XInput2 (Diktiertaste) des X-Servers; fehlt eine davon, "
                       "starte die Sitzung mit einem X-Server, der sie anbietet."));
}

int run(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // The application name is our X11 identity (the WM_CLASS class).
    QApplication::setApplicationName(QStringLiteral("talvinko"));
    QApplication::setApplicationDisplayName(QStringLiteral("Talvinko"));
    QApplication::setDesktopFileName(QStringLiteral("talvinko"));
    // A tray application: closing a window or an alert never ends it.
    QApplication::setQuitOnLastWindowClosed(false);

    SingleInstance instance(SingleInstance::standardLockPath());
    if (!instance.acquire()) {
        QTextStream(stderr) << "Talvinko läuft bereits"
                            << (instance.ownerPid() ? QStringLiteral(" (Prozess %1)").arg(instance.ownerPid())
                                                    : QString())
                            << "; dieser Start wird beendet.\n";
        return 1;
    }

    QtTimerSource timers;
    QtAudioInput audioInput;
    X11Desktop desktop(timers, audioInput, showDesktopHelp);
    QtAudioOutput audioOutput;
    auto engine = std::make_shared<WhisperEngine>();
    engine->ensureModelsDirectory();
    engine->installBuiltinTinyModel();

    const auto defaults = openStandardDefaultsDomain();
    AppSettings settings(*defaults);
    NoModelMessageBox noModelAlert;

    AppState appState(settings,
                      AppState::Services{
                          .keyboardMonitor = desktop.keyboardMonitor(),
                          .eventPoster = desktop.eventPoster(),
                          .pasteboard = desktop.pasteboard(),
                          .workspace = desktop.workspace(),
                          .permissionProbe = desktop.permissionProbe(),
                          .audioInput = audioInput,
                          .audioOutput = audioOutput,
                          .timers = timers,
                          .whisperEngine = engine,
                          .openCorrectionStore = [] { return CorrectionStore::open(); },
                          .currentModifierFlags = [&desktop] { return desktop.keyboardMonitor().currentModifierFlags(); },
                          .ownBundleIdentifier = QApplication::applicationName(),
                      });

    appState.setNoModelAlert(&noModelAlert);

    TrayIcon tray(appState);
    tray.show();

    // The set-up wizard opens by itself until it has been completed once. Its
    // microphone level comes from an input of its own, so it never shares a
    // capture with a dictation.
    PermissionManager permissions(desktop.permissionProbe(), [&appState] {
        appState.audioCaptureManager().requestPermission([](bool) {});
    });
    QtAudioInput calibrationInput;
    OnboardingController onboarding(
        OnboardingFlow::Services{.appState = appState, .permissions = permissions, .timers = timers, .engine = engine},
        &calibrationInput);
    onboarding.showIfIncomplete();
    return QApplication::exec();
}

} // namespace

int main(int argc, char* argv[])
{
    const int status = run(argc, argv);
    // Everything of ours is torn down by now. Qt Multimedia 6.4 destroys its
    // PulseAudio engine when the library is unloaded, racing the engine's
    // own mainloop thread (libpulse aborts or crashes now and then): end
    // without unloading.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}
