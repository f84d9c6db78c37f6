#include "TrayIcon.h"

#include "core/AppSettings.h"
#include "app/AppState.h"
#include "desktop/HotkeyDisplayName.h"
#include "desktop/HotkeyManager.h"

#include <QApplication>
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

QString stateText(RecordingState state)
{
    switch (state) {
    case RecordingState::idle:
        return QStringLiteral("Bereit");
    case RecordingState::recording:
        return QStringLiteral("Aufnahme...");
    case RecordingState::processing:
        return QStringLiteral("Verarbeitung...");
    }
    return {};
}

} // namespace

TrayIcon::TrayIcon(AppState& appState, QObject* parent)
    : QObject(parent)
    , m_appState(appState)
    , m_menu(new QMenu)
    , m_tray(new QSystemTrayIcon(this))
{
    m_idleIcon = QIcon(QStringLiteral(":/icons/menubar_icon.svg"));
    if (m_idleIcon.isNull())
        m_idleIcon = QIcon(QStringLiteral(":/icons/mouth.svg"));
    m_recordingIcon = tintedIcon(QStringLiteral(":/icons/mic.svg"), QColor(0x30, 0xb0, 0xc7));
    m_processingIcon = tintedIcon(QStringLiteral(":/icons/brain.svg"), QColor(0xff, 0x95, 0x00));

    m_hotkeyLabel = m_menu->addAction(QString());
    m_hotkeyLabel->setEnabled(false);
    m_menu->addAction(QStringLiteral("Diktiertaste aufnehmen…"), this, [this] {
        m_appState.recordHotkey();
        m_tray->showMessage(QStringLiteral("Diktiertaste aufnehmen"),
                            QStringLiteral("Drücke jetzt die Taste, die du zum Diktieren halten willst, "
                                           "zum Beispiel Rollen (Scroll Lock), Pause oder F13."));
    });
    m_menu->addSeparator();
    QAction* quit = m_menu->addAction(QStringLiteral("Beenden"), qApp, &QCoreApplication::quit);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    m_tray->setContextMenu(m_menu);

    connect(&m_appState, &AppState::recordingStateChanged, this, &TrayIcon::updateIcon);
    connect(&m_appState, &AppState::processingPulseChanged, this, &TrayIcon::updateIcon);
    connect(&m_appState, &AppState::hotkeyChanged, this, [this] {
        updateHotkeyLabel();
        if (m_appState.hotkeyManager().isKeyHeldElsewhere())
            showHotkeyHeldElsewhere();
        else
            m_tray->showMessage(QStringLiteral("Talvinko"), m_hotkeyLabel->text());
    });
    updateIcon();
    updateHotkeyLabel();
}

TrayIcon::~TrayIcon()
{
    delete m_menu;
}

void TrayIcon::show()
{
    m_tray->show();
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
    m_tray->setToolTip(QStringLiteral("Talvinko – ") + stateText(state));
}
