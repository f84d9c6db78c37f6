#include "PortalKeyBindingGuide.h"

#include "os/portal/GlobalShortcutsPortal.h"
#include "os/portal/PortalKeyboardMonitor.h"

PortalKeyBindingGuide::PortalKeyBindingGuide(GlobalShortcutsPortal& portal, QObject* parent)
    : QObject(parent)
    , m_portal(portal)
{
    connect(&m_portal, &GlobalShortcutsPortal::triggersChanged, this, &PortalKeyBindingGuide::tell);
    connect(&m_portal, &GlobalShortcutsPortal::failed, this, &PortalKeyBindingGuide::tell);
}

KeyBindingGuide::Guide PortalKeyBindingGuide::guide(std::optional<HotkeyConfiguration> key) const
{
    // Without the portal (GNOME before 48) the toggle shortcut's offer
    // says what to do.
    if (!key || !m_portal.isBound())
        return {};
    if (!m_portal.isAssigned(PortalKeyboardMonitor::dictationId))
        return {.explanation = unboundExplanation(), .lines = {}};
    const QString trigger = m_portal.triggerDescription(PortalKeyboardMonitor::dictationId);
    if (trigger.isEmpty())
        return {.explanation = QStringLiteral("Dein Desktop hat Talvinko noch kein Tastenkürzel zugewiesen; "
                                              "bestätige es im Dialog des Desktops."),
                .lines = {}};
    return {.explanation = QStringLiteral("Dein Desktop hat Talvinko das Tastenkürzel „%1“ zugewiesen: halte es "
                                          "beim Diktieren. Ändern kannst du es in den Tastatur-Einstellungen des "
                                          "Desktops.")
                               .arg(trigger),
            .lines = {}};
}

QString PortalKeyBindingGuide::unboundExplanation()
{
    return QStringLiteral("Dein Desktop hat das Tastenkürzel für Talvinko nicht angenommen: die Diktiertaste löst "
                          "nichts aus. Lege in den Tastatur-Einstellungen des Desktops ein eigenes Tastenkürzel an, "
                          "das „talvinko --toggle“ ausführt, und diktiere mit zwei Drücken: der erste beginnt, der "
                          "zweite beendet das Diktat.");
}

KeyBindingGuide::Subscription PortalKeyBindingGuide::observe(std::function<void()> changed) const
{
    auto observer = std::make_shared<std::function<void()>>(std::move(changed));
    m_observers.push_back(observer);
    return observer;
}

void PortalKeyBindingGuide::tell() const
{
    m_observers.remove_if([](const std::weak_ptr<std::function<void()>>& observer) { return observer.expired(); });
    // A copy: an observer may subscribe or unsubscribe while it is told.
    const auto observers = m_observers;
    for (const auto& weak : observers) {
        if (const auto observer = weak.lock())
            (*observer)();
    }
}
