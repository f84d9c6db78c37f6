#include "WindowShell.h"
#include "ui/about/AboutInfo.h"

#include "app/AppState.h"
#include "core/Logging.h"
#include "platform/InstanceChannel.h"
#include "ui/about/AboutWindowView.h"
#include "ui/correction/CorrectionWindowController.h"
#include "app/DictationReplay.h"
#include "learning/DictationHistory.h"
#include "ui/help/HelpWindowView.h"
#include "ui/history/HistoryWindowModel.h"
#include "ui/history/HistoryWindowView.h"
#include "ui/menu/MenuBarModel.h"
#include "ui/menu/MenuBarView.h"
#include "ui/menu/NoTrayNotice.h"
#include "ui/menu/TrayIcon.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QSystemTrayIcon>

namespace {

// `requested`: the user asked for it (a click in the menu). Otherwise it
// appears while the user may be dictating into another window, which must
// keep the focus.
void present(QMessageBox* box, bool requested)
{
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    if (!requested) {
        box->setAttribute(Qt::WA_ShowWithoutActivating);
        box->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    }
    box->show();
    if (requested) {
        box->raise();
        box->activateWindow();
    }
}

} // namespace

WindowShell::WindowShell(AppState& appState, Pasteboard& pasteboard, PermissionProbe& permissions, TimerSource& timers,
                         QObject* parent)
    : QObject(parent)
    , m_appState(appState)
    , m_pasteboard(pasteboard)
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
        .openHistory = {},
        .pasteLast = {},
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
    // A check the user started answers in front; the daily one's news
    // appears without the focus.
    connect(m_updater.get(), &UpdaterController::checkFinished, this,
            [this](const UpdaterController::Result& result) { showUpdateResult(result, true); });
    connect(m_updater.get(), &UpdaterController::updateAvailable, this,
            [this](const UpdaterController::Result& result) { showUpdateResult(result, false); });

    m_tray = std::make_unique<TrayIcon>(m_appState, *m_model);
    connect(m_tray.get(), &TrayIcon::panelRequested, this, [this](const QRect& geometry) { showPanel(geometry); });
}

void WindowShell::setSecondPressEnds(bool secondPressEnds)
{
    m_model->setSecondPressEnds(secondPressEnds);
    if (m_noTray)
        m_noTray->setSecondPressEnds(secondPressEnds);
    m_secondPressEnds = secondPressEnds;
}

WindowShell::~WindowShell()
{
    delete m_panel;
    delete m_help;
    delete m_about;
    delete m_historyView;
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
    // The document alone: the Info window stays as it was.
    if (!m_about) {
        m_about = new AboutWindowView;
        m_about->setAttribute(Qt::WA_DeleteOnClose);
    }
    for (const AboutInfo::LegalDocument& document : AboutInfo::legalDocuments())
        m_about->openDocument(document.title, document.resource);
}

void WindowShell::setTrayStatusNote(const QString& note) { m_tray->setStatusNote(note); }

void WindowShell::setRecognitionNote(const QString& note) { m_model->setRecognitionNote(note); }

void WindowShell::showWarning(const QString& title, const QString& text) { m_tray->showWarning(title, text); }

void WindowShell::setDictationHistory(DictationHistory& history, DictationReplay& replay)
{
    m_history = &history;
    m_replay = &replay;
    m_model->setHistoryActions([this] { openHistory(); }, [this] { m_replay->pasteLast(); });
    connect(&history, &DictationHistory::deliveryDoubtful, this, [this](const DictationRecord& record) {
        // With the history off there is only the last text to offer.
        if (m_history->retention() == HistoryRetention::off) {
            m_tray->showWarning(QStringLiteral("Text vielleicht nicht angekommen"),
                                HistoryWindowModel::deliveryText(record.delivery)
                                    + QStringLiteral(". „Letztes Diktat einfügen“ fügt ihn erneut ein."));
            return;
        }
        m_tray->showWarning(QStringLiteral("Text im Verlauf"),
                            HistoryWindowModel::deliveryText(record.delivery)
                                + QStringLiteral(". Der Text steht im Verlauf und lässt sich von dort erneut "
                                                 "einfügen."));
    });
    connect(&history, &DictationHistory::problem, this,
            [this](const QString& message) { m_tray->showWarning(QStringLiteral("Verlauf"), message); });
    connect(&replay, &DictationReplay::refused, this, [this](const QString& message) {
        m_tray->showWarning(QStringLiteral("Letztes Diktat einfügen"), message);
    });
}

void WindowShell::openHistory()
{
    if (!m_history)
        return;
    if (!m_historyView) {
        auto* model = new HistoryWindowModel(*m_history, m_pasteboard,
                                             HistoryWindowModel::Actions{
                                                 .pasteAgain = [this](const QString& text) { m_replay->paste(text); },
                                                 .correct = [this](const QString& text) { m_correction->show(text); },
                                             });
        m_historyView = new HistoryWindowView(*model);
        // The model lives as long as its window, which goes when closed: no
        // reading of the history while nobody looks.
        model->setParent(m_historyView);
        m_historyView->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_historyView->present();
}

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

void WindowShell::showUpdateResult(const UpdaterController::Result& result, bool requested)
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
    present(box, requested);
}

void WindowShell::tellAboutMissingTray()
{
    m_noTray = std::make_unique<NoTrayNotice>();
    m_noTray->setSecondPressEnds(m_secondPressEnds);
    m_noTray->show();
}
