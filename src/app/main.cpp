#include "core/AppSettings.h"
#include "AppState.h"
#include "core/QtTimerSource.h"
#include "core/SingleInstance.h"
#include "learning/CorrectionStore.h"
#include "os/linux/DefaultsDomainFactory.h"
#include "os/linux/QtAudioInput.h"
#include "os/linux/QtAudioOutput.h"
#include "os/linux/XdgAutostartLoginItem.h"
#include "os/x11/X11Desktop.h"
#include "recognition/WhisperEngine.h"
#include "ui/NoModelMessageBox.h"
#include "ui/TrayIcon.h"
#include "ui/settings/SettingsController.h"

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
    // The microphone chosen in the settings, from the next recording on.
    audioInput.setPreferredDevice(settings.microphoneDevice());
    QObject::connect(&settings, &AppSettings::microphoneDeviceChanged, &app,
                     [&] { audioInput.setPreferredDevice(settings.microphoneDevice()); });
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

    XdgAutostartLoginItem loginItem;
    SettingsController settingsWindow(appState, engine, loginItem, audioInput, timers);
    appState.setOpenSettingsAction([&settingsWindow] { settingsWindow.show(SettingsTab::model); });

    TrayIcon tray(appState);
    tray.show();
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
