#include "ToggleShortcutOffer.h"

#include "desktop/HotkeyDisplayName.h"
#include "os/ToggleShortcut.h"

ToggleShortcutOffer::ToggleShortcutOffer(ToggleShortcut& shortcut, ConfiguredKey configuredKey, QObject* parent)
    : QObject(parent)
    , m_shortcut(shortcut)
    , m_configuredKey(std::move(configuredKey))
{
    m_shortcut.setChangeHandler([this] {
        // A change that failed is not tried again by itself.
        if (m_shortcut.problem().isEmpty())
            follow();
        emit changed();
    });
    follow();
}

ToggleShortcutOffer::~ToggleShortcutOffer()
{
    m_shortcut.setChangeHandler({});
}

bool ToggleShortcutOffer::isShown() const
{
    return m_shortcut.isNeeded();
}

QString ToggleShortcutOffer::explanation() const
{
    return QStringLiteral("GNOME meldet Talvinko nicht, wann du die Taste loslässt. Diktiere deshalb mit zwei "
                          "Drücken: der erste startet die Aufnahme, der zweite beendet sie. Dafür braucht GNOME ein "
                          "Tastenkürzel, das „talvinko --toggle“ ausführt. Talvinko legt es für dich an, wenn du "
                          "es erlaubst; du kannst es auch selbst in den Tastatur-Einstellungen anlegen.");
}

QString ToggleShortcutOffer::status() const
{
    if (m_shortcut.isBusy())
        return QStringLiteral("Wird in GNOMEs Einstellungen eingetragen…");
    if (!m_shortcut.problem().isEmpty())
        return m_shortcut.problem();
    if (m_shortcut.exists() && m_shortcut.isBoundTo(key()))
        return QStringLiteral("Angelegt: %1 startet ein Diktat, ein zweiter Druck beendet es.").arg(keyName());
    return {};
}

bool ToggleShortcutOffer::isProblem() const
{
    return !m_shortcut.isBusy() && !m_shortcut.problem().isEmpty();
}

QString ToggleShortcutOffer::actionText() const
{
    if (m_shortcut.exists())
        return QStringLiteral("Tastenkürzel entfernen");
    return QStringLiteral("Tastenkürzel für %1 anlegen").arg(keyName());
}

bool ToggleShortcutOffer::isActionEnabled() const
{
    // No desktop binds the Fn key: the key step asks for another one first.
    return !m_shortcut.isBusy() && (m_shortcut.exists() || key().keyCode != HotkeyConfiguration::fnKeyCode);
}

void ToggleShortcutOffer::act()
{
    if (m_shortcut.isBusy())
        return;
    if (m_shortcut.exists())
        m_shortcut.remove();
    else
        m_shortcut.bind(key());
}

void ToggleShortcutOffer::keyChanged()
{
    follow();
    emit changed();
}

HotkeyConfiguration ToggleShortcutOffer::key() const
{
    return m_configuredKey().value_or(HotkeyConfiguration{HotkeyConfiguration::fnKeyCode, 0});
}

QString ToggleShortcutOffer::keyName() const
{
    const HotkeyConfiguration configured = key();
    return hotkeyDisplayName(configured.keyCode, configured.modifiers);
}

void ToggleShortcutOffer::follow()
{
    // The user agreed to the shortcut once; a new key, or Talvinko moved to
    // another path, needs no second consent.
    if (m_shortcut.isNeeded() && m_shortcut.exists() && !m_shortcut.isBusy() && !m_shortcut.isBoundTo(key()))
        m_shortcut.bind(key());
}
