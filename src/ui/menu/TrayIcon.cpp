#include "TrayIcon.h"

#include "MenuBarModel.h"
#include "app/AppState.h"
#include "core/AppSettings.h"
#include "desktop/HotkeyDisplayName.h"
#include "desktop/HotkeyManager.h"

#include <QApplication>
#include <QImageReader>
#include <QKeySequence>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace {

constexpr QSize kIconSize(22, 18);

// The SVG symbol drawn in one colour, as the menu bar's palette rendering.
QIcon tintedIcon(const QString& resource, const QColor& color)
{
    QPixmap pixmap = QIcon(resource).pixmap(kIconSize * 2);
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), color);
    painter.end();
    return QIcon(pixmap);
}

QIcon withOpacity(const QIcon& icon, double opacity)
{
    const QPixmap source = icon.pixmap(kIconSize * 2);
    QPixmap faded(source.size());
    faded.fill(Qt::transparent);
    QPainter painter(&faded);
    painter.setOpacity(opacity);
    painter.drawPixmap(0, 0, source);
    painter.end();
    return QIcon(faded);
}

} // namespace

TrayIcon::TrayIcon(AppState& appState, MenuBarModel& model, QObject* parent)
    : QObject(parent)
    , m_appState(appState)
    , m_model(model)
    , m_menu(new QMenu)
    , m_tray(new QSystemTrayIcon(this))
{
    m_idleIcon = loadIdleIcon(QStringLiteral(":/icons/menubar_icon.svg"));
    m_recordingIcon = tintedIcon(QStringLiteral(":/icons/mic.svg"), QColor(0x30, 0xb0, 0xc7));
    m_processingIcon = tintedIcon(QStringLiteral(":/icons/brain.svg"), QColor(0xff, 0x95, 0x00));

    m_state = m_menu->addAction(QString());
    m_state->setEnabled(false);
    m_warning = m_menu->addAction(QStringLiteral("Bedienungshilfen nicht aktiviert – Beheben"), &m_model,
                                  &MenuBarModel::fixAccessibility);
    m_menu->addSeparator();
    m_correct = m_menu->addAction(QStringLiteral("Korrigieren"), &m_model, &MenuBarModel::correct);
    m_copy = m_menu->addAction(QStringLiteral("Kopieren"), &m_model, &MenuBarModel::copyLastTranscription);
    m_menu->addSeparator();
    m_history = m_menu->addAction(QStringLiteral("Verlauf…"), &m_model, &MenuBarModel::openHistory);
    m_pasteLast = m_menu->addAction(QStringLiteral("Letztes Diktat einfügen"), &m_model, &MenuBarModel::pasteLast);
    m_settings = m_menu->addAction(QStringLiteral("Einstellungen…"), &m_model, &MenuBarModel::openSettings);
    m_menu->addAction(QStringLiteral("Hilfe"), &m_model, &MenuBarModel::openHelp);
    m_menu->addAction(QStringLiteral("Info"), &m_model, &MenuBarModel::openAbout);
    m_updates = m_menu->addAction(QStringLiteral("Auf Updates prüfen…"), &m_model, &MenuBarModel::checkForUpdates);
    m_menu->addSeparator();
    m_hotkeyLabel = m_menu->addAction(QString());
    m_hotkeyLabel->setEnabled(false);
    m_menu->addAction(QStringLiteral("Diktiertaste aufnehmen…"), this, [this] {
        m_appState.recordHotkey();
        m_tray->showMessage(QStringLiteral("Diktiertaste aufnehmen"),
                            QStringLiteral("Drücke jetzt die Taste, die du zum Diktieren halten willst, "
                                           "zum Beispiel Rollen (Scroll Lock), Pause oder F13."));
    });
    m_menu->addSeparator();
    QAction* quit = m_menu->addAction(QStringLiteral("Beenden"), &m_model, &MenuBarModel::quit);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    m_menu->setToolTipsVisible(true);
    m_tray->setContextMenu(m_menu);
    // The permission is read when the menu is built, as for the panel.
    connect(m_menu, &QMenu::aboutToShow, &m_model, &MenuBarModel::refresh);

    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            emit panelRequested(m_tray->geometry());
    });
    connect(&m_appState, &AppState::recordingStateChanged, this, &TrayIcon::updateIcon);
    connect(&m_appState, &AppState::processingPulseChanged, this, &TrayIcon::updateIcon);
    connect(&m_appState, &AppState::isModelLoadingChanged, this, &TrayIcon::updateIcon);
    connect(&m_appState, &AppState::hotkeyChanged, this, [this] {
        updateHotkeyLabel();
        if (m_appState.hotkeyManager().isKeyHeldElsewhere())
            showHotkeyHeldElsewhere();
        else
            m_tray->showMessage(QStringLiteral("Talvinko"), m_hotkeyLabel->text());
    });
    connect(&m_model, &MenuBarModel::changed, this, &TrayIcon::updateMenu);
    updateIcon();
    updateHotkeyLabel();
    updateMenu();
}

TrayIcon::~TrayIcon()
{
    delete m_menu;
}

QIcon TrayIcon::loadIdleIcon(const QString& resource)
{
    QImageReader reader(resource);
    reader.setScaledSize(kIconSize * 2);
    const QImage image = reader.read();
    if (image.isNull())
        return QIcon(QStringLiteral(":/icons/mouth.svg"));
    return QIcon(QPixmap::fromImage(image));
}

void TrayIcon::show() { m_tray->show(); }

void TrayIcon::showHotkeyNotice()
{
    if (m_appState.isHotkeyUnusable())
        m_tray->showMessage(QStringLiteral("Fn-Taste nicht erkannt"),
                            QStringLiteral("Diese Tastatur meldet die Fn-Taste nicht. Wähle im Menü von Talvinko "
                                           "„Diktiertaste aufnehmen…“ und drücke die Taste, die du stattdessen "
                                           "halten willst."),
                            QSystemTrayIcon::Warning, 15000);
    else if (m_appState.hotkeyManager().isKeyHeldElsewhere())
        showHotkeyHeldElsewhere();
}

void TrayIcon::showWarning(const QString& title, const QString& text)
{
    m_tray->showMessage(title, text, QSystemTrayIcon::Warning, 15000);
}

void TrayIcon::showHotkeyHeldElsewhere()
{
    m_tray->showMessage(QStringLiteral("Diktiertaste belegt"),
                        QStringLiteral("Ein anderes Programm belegt die Diktiertaste, Talvinko kann sie nicht "
                                       "nutzen. Wähle im Menü von Talvinko „Diktiertaste aufnehmen…“ und drücke "
                                       "eine andere Taste."),
                        QSystemTrayIcon::Warning, 15000);
}

QIcon TrayIcon::currentIcon() const { return m_tray->icon(); }

QString TrayIcon::toolTip() const { return m_tray->toolTip(); }

void TrayIcon::setStatusNote(const QString& note)
{
    m_statusNote = note;
    updateIcon();
}

void TrayIcon::updateHotkeyLabel()
{
    const AppSettings& settings = m_appState.settings();
    QString label = QStringLiteral("Diktiertaste: ")
        + hotkeyDisplayName(settings.hotkeyCode(), settings.hotkeyModifiers());
    if (m_appState.isHotkeyUnusable())
        label += QStringLiteral(" – auf dieser Tastatur nicht erkannt");
    else if (m_appState.hotkeyManager().isKeyHeldElsewhere())
        label += QStringLiteral(" – von einem anderen Programm belegt");
    m_hotkeyLabel->setText(label);
}

void TrayIcon::updateMenu()
{
    m_state->setText(QStringLiteral("Talvinko – ") + m_model.stateText());
    m_warning->setVisible(m_model.showsAccessibilityWarning());
    m_correct->setVisible(m_model.showsLastTranscription());
    m_copy->setVisible(m_model.showsLastTranscription());
    m_settings->setEnabled(m_model.canOpenSettings());
    m_history->setVisible(m_model.canOpenHistory());
    m_pasteLast->setVisible(m_model.canPasteLast());
    m_settings->setToolTip(m_model.settingsToolTip());
    m_updates->setEnabled(m_model.canCheckForUpdates());
}

void TrayIcon::updateIcon()
{
    const RecordingState state = m_appState.recordingState();
    switch (state) {
    case RecordingState::idle:
        m_tray->setIcon(m_idleIcon);
        break;
    case RecordingState::recording:
        m_tray->setIcon(m_recordingIcon);
        break;
    case RecordingState::processing:
        m_tray->setIcon(withOpacity(m_processingIcon, m_appState.processingPulse()));
        break;
    }
    QString tip = QStringLiteral("Talvinko – ") + MenuBarModel::stateText(state, m_appState.isModelLoading());
    if (!m_statusNote.isEmpty())
        tip += QLatin1Char('\n') + m_statusNote;
    m_tray->setToolTip(tip);
}
