// The tray panel in each state, the correction popup, help and about.
#include "ManualTimerSource.h"
#include "ScreenRenderer.h"
#include "core/AppSettings.h"
#include "fakes/FakePasteboard.h"
#include "fakes/FakePermissionProbe.h"
#include "learning/CorrectionDetector.h"
#include "os/KeyEvent.h"
#include "core/MemoryDefaultsDomain.h"
#include "ui/about/AboutWindowView.h"
#include "ui/correction/CorrectionWindowController.h"
#include "ui/help/HelpWindowView.h"
#include "ui/menu/MenuBarModel.h"
#include "ui/menu/MenuBarView.h"
#include "ui/menu/TrayIcon.h"

#include <QImage>
#include <QPainter>
#include <QTextBrowser>

namespace {

const QString dictation = QStringLiteral(
    "Heute besprechen wir die Architektur des neuen Dienstes, der die Bestellungen aus dem Webshop annimmt, "
    "prüft und an das Lager weitergibt. Danach klären wir, wer die Tests schreibt und wann wir das Ganze in "
    "Kubernetes ausrollen.");

} // namespace

TALVINKO_SCREENS(Menu)
{
    FakePasteboard pasteboard;
    FakePermissionProbe permissions;
    permissions.trusted = true;
    MenuBarModel model(pasteboard, permissions);
    model.setActions(MenuBarModel::Actions{
        .correct = [](const QString&) {},
        .openSettings = [] {},
        .openHelp = [] {},
        .openAbout = [] {},
        .openHistory = [] {},
        .pasteLast = [] {},
        .checkForUpdates = [] {},
        .quit = [] {},
    });
    model.setCanCheckForUpdates(true);
    MenuBarView panel(model);

    panel.adjustSize();
    renderer.save(panel, QStringLiteral("menu-idle-first-start"));
    model.setLastTranscription(QStringLiteral("Ich nutze kubernetis für das Deployment."));
    panel.adjustSize();
    renderer.save(panel, QStringLiteral("menu-idle"));
    model.setRecordingState(RecordingState::recording);
    renderer.save(panel, QStringLiteral("menu-recording"));
    model.setRecordingState(RecordingState::processing);
    renderer.save(panel, QStringLiteral("menu-processing"));
    model.setRecordingState(RecordingState::idle);
    model.setRecognitionNote(QStringLiteral("Server nicht erreichbar – lokal erkannt"));
    renderer.save(panel, QStringLiteral("menu-server-fallback"));
    model.setRecognitionNote(QString());

    model.setRecordingState(RecordingState::idle);
    model.setLastTranscription(dictation);
    model.setCanCheckForUpdates(false);
    permissions.trusted = false;
    model.refresh();
    panel.adjustSize();
    renderer.save(panel, QStringLiteral("menu-warning-long-text"));
}

TALVINKO_SCREENS(Correction)
{
    FakePasteboard pasteboard;
    ManualTimerSource timers;
    CorrectionDetector detector(pasteboard, timers);
    CorrectionWindowController controller(detector);
    controller.show(QStringLiteral("Ich nutze kubernetis für das Deployment."));
    renderer.save(*controller.window(), QStringLiteral("correction-popup"));
    controller.close();
}

TALVINKO_SCREENS(Help)
{
    MemoryDefaultsDomain defaults;
    defaults.setObject(QStringLiteral("hotkeyCode"), qlonglong(40));
    defaults.setObject(QStringLiteral("hotkeyModifiers"), qlonglong(KeyFlags::control | KeyFlags::shift));
    AppSettings settings(defaults);
    HelpWindowView help(settings);
    renderer.save(help, QStringLiteral("help"));
}

TALVINKO_SCREENS(About)
{
    AboutWindowView about;
    renderer.save(about, QStringLiteral("about"));
    about.openDocument(QStringLiteral("Datenschutz"), QStringLiteral(":/legal/datenschutz.md"));
    renderer.save(*about.documentView(), QStringLiteral("about-privacy"));
}

// The tray pictures at twice their size on a light and a dark panel: the
// rest picture must read on both.
TALVINKO_SCREENS(TrayIcons)
{
    const QList<QIcon> icons{TrayIcon::loadIdleIcon(QStringLiteral(":/icons/menubar_icon.svg")),
                             QIcon(QStringLiteral(":/icons/mic.svg")), QIcon(QStringLiteral(":/icons/brain.svg"))};
    const QSize icon(44, 36);
    QImage strip(QSize(icon.width() * 3 + 16 * 4, (icon.height() + 16) * 2), QImage::Format_ARGB32);
    QPainter painter(&strip);
    const QList<QColor> panels{QColor(0xf2, 0xf2, 0xf2), QColor(0x2b, 0x2b, 0x2b)};
    for (int row = 0; row < panels.size(); ++row) {
        const int top = row * (icon.height() + 16);
        painter.fillRect(QRect(0, top, strip.width(), icon.height() + 16), panels.at(row));
        for (int i = 0; i < icons.size(); ++i)
            painter.drawPixmap(16 + i * (icon.width() + 16), top + 8, icons.at(i).pixmap(icon));
    }
    painter.end();
    renderer.save(strip, QStringLiteral("tray-icons-light-and-dark"));
}
