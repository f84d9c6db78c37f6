#include "WindowShell.h"
#include "ui/about/AboutInfo.h"

#include "app/AppState.h"
#include "core/Logging.h"
#include "platform/InstanceChannel.h"
#include "ui/about/AboutWindowView.h"
#include "ui/correction/CorrectionWindowController.h"
#include "ui/help/HelpWindowView.h"
#include "ui/menu/MenuBarModel.h"
#include "ui/menu/MenuBarView.h"
#include "ui/menu/TrayIcon.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QSystemTrayIcon>

namespace {

void present(QMessageBox* box)
{
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
    box->raise();
    box->activateWindow();
}

} // namespace

WindowShell::WindowShell(AppState& appState, Pasteboard& pasteboard, PermissionProbe& permissions,
                         TimerSource& timers, QObject* parent)
    : QObject(parent)
    , m_appState(appState)
    , m_model(std::make_unique<MenuBarModel>(pasteboard, permissions))
    , m_updater(std::make_unique<UpdaterController>(UpdaterController::configuredFeed(),
                                                    QApplication::applicationVersion(), timers,
                                                    UpdaterController::standardLastCheckFile()))
    , m_correction(std::make_unique<CorrectionWindowController>(appState.correctionDetector()))
{
    m_model->setActions(MenuBarModel::Actions{
        .correct = [this](const QString& text) { m_correction->show(text); },
        .openSettings = {},
        .openHelp = [this] { openHelp(); },
        .openAbout = [this] { openAbout(); },
        .checkForUpdates = [this] { m_updater->checkForUpdates(); },
        .quit = [] { QCoreApplication::quit(); },
    });
    m_model->setRecordingState(m_appState.recordingState());
    m_model->setModelLoading(m_appState.isModelLoading());
    m_model->setLastTranscription(m_appState.lastTranscription());
    m_model->setCanCheckForUpdates(m_updater->canCheckForUpdates());
    connect(&m_appState, &AppState::recordingStateChanged, m_model.get(),
            [this] { m_model->setRecordingState(m_appState.recordingState()); });
    connect(&m_appState, &AppState::isModelLoadingChanged, m_model.get(),
            [this] { m_model->setModelLoading(m_appState.isModelLoading()); });
    connect(&m_appState, &AppState::lastTranscriptionChanged, m_model.get(),
            [this] { m_model->setLastTranscription(m_appState.lastTranscription()); });
    connect(m_updater.get(), &UpdaterController::canCheckForUpdatesChanged, m_model.get(),
            &MenuBarModel::setCanCheckForUpdates);
    connect(m_updater.get(), &UpdaterController::checkFinished, this, &WindowShell::showUpdateResult);
    connect(m_updater.get(), &UpdaterController::updateAvailable, this, &WindowShell::showUpdateResult);

    m_tray = std::make_unique<TrayIcon>(m_appState, *m_model);
    connect(m_tray.get(), &TrayIcon::panelRequested, this, [this](const QRect& geometry) { showPanel(geometry); });
}

void WindowShell::setSecondPressEnds(bool secondPressEnds)
{
    m_model->setSecondPressEnds(secondPressEnds);
}

WindowShell::~WindowShell()
{
    delete m_panel;
    delete m_help;
    delete m_about;
}

void WindowShell::start()
{
    m_tray->show();
    m_updater->startAutomaticChecks();
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        tellAboutMissingTray();
}

void WindowShell::tellAboutTheHotkey() { m_tray->showHotkeyNotice(); }

bool WindowShell::listenForSecondStarts(const QString& socketPath)
{
    m_channel = std::make_unique<InstanceChannel>(socketPath);
    connect(m_channel.get(), &InstanceChannel::showRequested, this, [this] {
        panel().present();
        qCInfo(lcDesktop, "[Talvinko] Started a second time: the panel is shown");
    });
    connect(m_channel.get(), &InstanceChannel::commandReceived, this, &WindowShell::commandReceived);
    return m_channel->listen();
}

void WindowShell::openPrivacyStatement()
{
    openAbout();
    for (const AboutInfo::LegalDocument& document : AboutInfo::legalDocuments())
        m_about->openDocument(document.title, document.resource);
}

void WindowShell::setTrayStatusNote(const QString& note) { m_tray->setStatusNote(note); }

void WindowShell::setRecognitionNote(const QString& note) { m_model->setRecognitionNote(note); }

void WindowShell::showWarning(const QString& title, const QString& text) { m_tray->showWarning(title, text); }

void WindowShell::setOpenSettingsAction(std::function<void()> action)
{
    m_model->setOpenSettingsAction(std::move(action));
}

void WindowShell::showPanel(const QRect& trayGeometry) { panel().popup(trayGeometry); }

MenuBarView& WindowShell::panel()
{
    if (!m_panel) {
        m_panel = new MenuBarView(*m_model);
        connect(m_panel, &MenuBarView::panelShown, this, &WindowShell::panelShown);
    }
    return *m_panel;
}

void WindowShell::openHelp()
{
    // Rebuilt on every opening, so it names the push-to-talk key of now.
    delete m_help;
    m_help = new HelpWindowView(m_appState.settings());
    m_help->setAttribute(Qt::WA_DeleteOnClose);
    m_help->present();
}

void WindowShell::openAbout()
{
    delete m_about;
    m_about = new AboutWindowView;
    m_about->setAttribute(Qt::WA_DeleteOnClose);
    m_about->present();
}

void WindowShell::showUpdateResult(const UpdaterController::Result& result)
{
    auto* box = new QMessageBox;
    box->setWindowTitle(QStringLiteral("Talvinko"));
    switch (result.kind) {
    case UpdaterController::Result::Kind::newer: {
        box->setIcon(QMessageBox::Information);
        box->setText(QStringLiteral("Eine neue Version ist verfügbar"));
        box->setInformativeText(result.message);
        box->setDetailedText(result.notes);
        QPushButton* open = box->addButton(QStringLiteral("Download-Seite öffnen"), QMessageBox::AcceptRole);
        box->addButton(QStringLiteral("Später"), QMessageBox::RejectRole);
        const QUrl page = result.downloadPage;
        connect(open, &QPushButton::clicked, box, [page] { QDesktopServices::openUrl(page); });
        break;
    }
    case UpdaterController::Result::Kind::current:
        box->setIcon(QMessageBox::Information);
        box->setText(QStringLiteral("Talvinko ist aktuell"));
        box->setInformativeText(result.message);
        break;
    case UpdaterController::Result::Kind::failed:
        box->setIcon(QMessageBox::Warning);
        box->setText(QStringLiteral("Die Suche nach Updates ist fehlgeschlagen"));
        box->setInformativeText(result.message);
        break;
    }
    present(box);
}

void WindowShell::tellAboutMissingTray()
{
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Talvinko"),
                                QStringLiteral("Talvinko läuft, aber diese Arbeitsumgebung zeigt keine "
                                               "Systemleiste an."));
    box->setInformativeText(QStringLiteral(
        "Diktieren funktioniert trotzdem: Halte die Diktiertaste gedrückt und sprich. Um das Menü von Talvinko "
        "zu öffnen, starte Talvinko einfach noch einmal aus dem Anwendungsmenü; das laufende Talvinko zeigt "
        "es dann an."));
    present(box);
}
