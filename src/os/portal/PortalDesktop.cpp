#include "PortalDesktop.h"

#include "core/Logging.h"
#include "os/portal/PortalRegistry.h"
#include "os/x11/X11EventPoster.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

QString tokenPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/talvinko/remote-desktop-token");
}

RemoteDesktopPortal::TokenStore fileTokenStore()
{
    return {.load =
                [] {
                    QFile file(tokenPath());
                    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
                },
            .save =
                [](const QString& token) {
                    QDir().mkpath(QFileInfo(tokenPath()).absolutePath());
                    QSaveFile file(tokenPath());
                    if (file.open(QIODevice::WriteOnly)) {
                        file.write(token.toUtf8());
                        file.commit();
                    }
                }};
}

} // namespace

PortalDesktop::PortalDesktop(QDBusConnection bus, TimerSource& timers, AudioInput& microphone,
                             std::function<void()> showHelp)
    : m_shortcuts(bus)
    , m_remote(bus, fileTokenStore(), timers)
    , m_pasteboard(m_dataControlPasteboard.isAvailable() ? static_cast<Pasteboard&>(m_dataControlPasteboard)
                                                         : m_x11Pasteboard)
    , m_keyboardMonitor(m_shortcuts)
    , m_keyBindingGuide(m_shortcuts)
    , m_eventPoster(
          m_remote, m_pasteboard, timers, [this] { return X11EventPoster::currentKeymap(m_connection); },
          [this] {
              tell(describeTypingFailure(m_typingFailure.value_or(PortalFailure::refused))
                   + QStringLiteral(" Der diktierte Text liegt in der Zwischenablage."));
          })
    , m_permissionProbe(
          microphone, m_remote, [this] { return m_shortcutsUsable; }, std::move(showHelp))
{
    // Before every other portal call; no member has made one yet.
    PortalRegistry::registerApplication(bus);
    qCInfo(lcDesktop).noquote() << "[Talvinko] Clipboard:"
                                << (m_dataControlPasteboard.isAvailable() ? "the compositor's, through data control"
                                                                          : "the selection on XWayland");
    if (GnomeCustomShortcut::isAvailable()) {
        m_toggleShortcut = std::make_unique<GnomeToggleShortcut>(QCoreApplication::applicationFilePath());
        // The Fn key binds nothing, so a new user's desktop is asked now
        // whether it reports releases: the set-up offers the shortcut then.
        m_shortcuts.checkOffered([this](bool offered) {
            if (!offered) {
                qCInfo(lcDesktop).noquote() << "[Talvinko] The desktop offers no GlobalShortcuts portal";
                m_toggleShortcut->setNeeded(true);
            }
        });
    }
    QObject::connect(&m_shortcuts, &GlobalShortcutsPortal::failed, &m_shortcuts, [this](PortalFailure failure) {
        qCWarning(lcDesktop).noquote() << "[Talvinko] GlobalShortcuts portal failed:" << static_cast<int>(failure);
        m_shortcutsUsable = false;
        if (m_toggleShortcut && failure == PortalFailure::missing)
            m_toggleShortcut->setNeeded(true);
        tell(describeShortcutsFailure(failure, m_toggleShortcut != nullptr));
    });
    QObject::connect(&m_shortcuts, &GlobalShortcutsPortal::bound, &m_shortcuts, [this] {
        if (!m_shortcuts.isAssigned(PortalKeyboardMonitor::dictationId)) {
            m_shortcutsUsable = false;
            tell(PortalKeyBindingGuide::unboundExplanation());
            return;
        }
        m_shortcutsUsable = true;
        if (m_toggleShortcut)
            m_toggleShortcut->setNeeded(false);
    });
    QObject::connect(&m_remote, &RemoteDesktopPortal::failed, &m_remote, [this](PortalFailure failure) {
        qCWarning(lcDesktop).noquote() << "[Talvinko] RemoteDesktop portal failed:" << static_cast<int>(failure);
        m_typingFailure = failure;
        // A lost portal was told by the shortcuts already when both went.
        if (failure != PortalFailure::lost || m_shortcutsUsable)
            tell(describeTypingFailure(failure));
    });
    QObject::connect(&m_remote, &RemoteDesktopPortal::started, &m_remote, [this] { m_typingFailure.reset(); });
}

void PortalDesktop::setProblemHandler(std::function<void(const QString&)> handler)
{
    m_problemHandler = std::move(handler);
    if (m_problemHandler && !m_untoldProblem.isEmpty())
        m_problemHandler(std::exchange(m_untoldProblem, QString()));
}

void PortalDesktop::tell(const QString& problem)
{
    if (m_problemHandler)
        m_problemHandler(problem);
    else
        m_untoldProblem = problem;
}

QString PortalDesktop::describeShortcutsFailure(PortalFailure failure, bool canMakeToggleShortcut)
{
    switch (failure) {
    case PortalFailure::missing:
        if (canMakeToggleShortcut)
            return QStringLiteral("Dein Desktop meldet nicht, wann die Diktiertaste losgelassen wird. Diktiere mit "
                                  "zwei Drücken: Talvinko legt dafür in den Einstellungen unter „Hotkey“ ein "
                                  "GNOME-Tastenkürzel an, wenn du es erlaubst.");
        return QStringLiteral("Dein Desktop meldet keine Tastendrücke über das Portal für globale Tastenkürzel; "
                              "lege in den Tastatur-Einstellungen ein eigenes Tastenkürzel an, das "
                              "„talvinko --toggle“ ausführt.");
    case PortalFailure::refused:
        return QStringLiteral("Das Tastenkürzel für Talvinko wurde im Dialog des Desktops abgelehnt; wähle die "
                              "Diktiertaste in den Einstellungen erneut und bestätige den Dialog.");
    case PortalFailure::lost:
        break;
    }
    return QStringLiteral("Das Desktop-Portal ist weggefallen, Talvinko hört die Diktiertaste nicht mehr; "
                          "beende Talvinko und starte es neu.");
}

QString PortalDesktop::describeTypingFailure(PortalFailure failure)
{
    switch (failure) {
    case PortalFailure::missing:
        return QStringLiteral("Dein Desktop bietet kein Portal zur Fernsteuerung, Talvinko kann keinen Text "
                              "eingeben; installiere das Portal deines Desktops (xdg-desktop-portal-gnome oder "
                              "xdg-desktop-portal-kde).");
    case PortalFailure::refused:
        return QStringLiteral("Die Eingabe von Text wurde im Dialog des Desktops nicht erlaubt; starte Talvinko "
                              "neu und erlaube die Fernsteuerung der Tastatur.");
    case PortalFailure::lost:
        break;
    }
    return QStringLiteral("Das Desktop-Portal ist weggefallen, Talvinko kann keinen Text mehr eingeben; "
                          "beende Talvinko und starte es neu.");
}
