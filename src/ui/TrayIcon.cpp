#include "TrayIcon.h"

#include "app/AppState.h"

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

    QAction* quit = m_menu->addAction(QStringLiteral("Beenden"), qApp, &QCoreApplication::quit);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    m_tray->setContextMenu(m_menu);

    connect(&m_appState, &AppState::recordingStateChanged, this, &TrayIcon::updateIcon);
    connect(&m_appState, &AppState::processingPulseChanged, this, &TrayIcon::updateIcon);
    updateIcon();
}

TrayIcon::~TrayIcon()
{
    delete m_menu;
}

void TrayIcon::show()
{
    m_tray->show();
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
