#include "CompositorKeyBindingGuide.h"

#include "os/KeyEvent.h"
#include "os/x11/X11KeyTable.h"

#include <QStringList>

#include <xkbcommon/xkbcommon.h>

#include <array>

namespace {

struct ModifierName {
    std::uint64_t flag;
    const char* sway;
    const char* hyprland;
};

constexpr std::array kModifiers{
    ModifierName{KeyFlags::command, "Mod4", "SUPER"},
    ModifierName{KeyFlags::control, "Ctrl", "CTRL"},
    ModifierName{KeyFlags::option, "Mod1", "ALT"},
    ModifierName{KeyFlags::shift, "Shift", "SHIFT"},
};

// Right Command (54) to Fn (63): the modifier keys of the key code table.
bool isModifierKey(std::uint16_t keyCode)
{
    return keyCode >= 54 && keyCode <= HotkeyConfiguration::fnKeyCode;
}

QString swayChord(std::uint64_t modifiers, const QString& key)
{
    QStringList parts;
    for (const ModifierName& modifier : kModifiers) {
        if (modifiers & modifier.flag)
            parts.append(QString::fromLatin1(modifier.sway));
    }
    parts.append(key);
    return parts.join(QLatin1Char('+'));
}

QString hyprlandModifiers(std::uint64_t modifiers)
{
    QStringList parts;
    for (const ModifierName& modifier : kModifiers) {
        if (modifiers & modifier.flag)
            parts.append(QString::fromLatin1(modifier.hyprland));
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

CompositorKeyBindingGuide::CompositorKeyBindingGuide(Compositor compositor, QString programPath)
    : m_compositor(compositor)
    , m_program(std::move(programPath))
{
}

QString CompositorKeyBindingGuide::keysymName(std::uint16_t macKeyCode)
{
    if (isModifierKey(macKeyCode))
        return {};
    const unsigned long keysym = X11KeyTable::keysym(macKeyCode);
    if (keysym == 0)
        return {};
    char name[64];
    if (xkb_keysym_get_name(xkb_keysym_t(keysym), name, sizeof(name)) <= 0)
        return {};
    return QString::fromLatin1(name);
}

KeyBindingGuide::Guide CompositorKeyBindingGuide::guide(std::optional<HotkeyConfiguration> key) const
{
    const QString name = key ? keysymName(key->keyCode) : QString();
    if (name.isEmpty()) {
        return {.explanation = QStringLiteral("Unter Wayland belegt der Desktop die Diktiertaste, und Fn oder "
                                              "eine "
                                              "Umschalttaste allein lässt sich dort nicht belegen. Wähle eine "
                                              "gewöhnliche Taste, zum Beispiel F9, Rollen oder Pause."),
                .lines = {}};
    }
    // Modifiers other than Shift stay part of the key; Shift is ours to
    // read at the release (no Return after the text).
    const std::uint64_t modifiers
        = key->modifiers & (KeyFlags::command | KeyFlags::control | KeyFlags::option | KeyFlags::shift);
    const bool shiftInKey = (modifiers & KeyFlags::shift) != 0;
    const QString press = m_program + QStringLiteral(" --press");
    const QString release = m_program + QStringLiteral(" --release");
    const QString releaseNoReturn = release + QStringLiteral(" --no-return");

    switch (m_compositor) {
    case Compositor::sway: {
        const QString chord = swayChord(modifiers, name);
        QStringList lines{
            QStringLiteral("bindsym --no-repeat %1 exec %2").arg(chord, press),
            QStringLiteral("bindsym --release %1 exec %2").arg(chord, release),
        };
        if (!shiftInKey) {
            const QString shifted = swayChord(modifiers | KeyFlags::shift, name);
            lines << QStringLiteral("bindsym --no-repeat %1 exec %2").arg(shifted, press)
                  << QStringLiteral("bindsym --release %1 exec %2").arg(shifted, releaseNoReturn);
        }
        return {.explanation = QStringLiteral("sway belegt die Diktiertaste: füge diese Zeilen in "
                                              "~/.config/sway/config ein und "
                                              "lade die Konfiguration neu (swaymsg reload). Ohne "
                                              "Zeilenumbruch diktierst du, "
                                              "indem du Shift vor der Taste drückst; Shift erst während des "
                                              "Haltens kennt sway "
                                              "nicht, dann beendet der nächste Tastendruck das Diktat."),
                .lines = lines.join(QLatin1Char('\n')) + QLatin1Char('\n')};
    }
    case Compositor::hyprland: {
        const QString mods = hyprlandModifiers(modifiers);
        QStringList lines{
            QStringLiteral("bind = %1, %2, exec, %3").arg(mods, name, press),
            QStringLiteral("bindr = %1, %2, exec, %3").arg(mods, name, release),
        };
        if (!shiftInKey) {
            const QString shifted = hyprlandModifiers(modifiers | KeyFlags::shift);
            lines << QStringLiteral("bind = %1, %2, exec, %3").arg(shifted, name, press)
                  << QStringLiteral("bindr = %1, %2, exec, %3").arg(shifted, name, releaseNoReturn);
        }
        return {.explanation = QStringLiteral("Hyprland belegt die Diktiertaste: füge diese Zeilen in "
                                              "~/.config/hypr/hyprland.conf ein. Mit Shift vor der Taste "
                                              "folgt dem Text kein Zeilenumbruch."),
                .lines = lines.join(QLatin1Char('\n')) + QLatin1Char('\n')};
    }
    case Compositor::other:
        break;
    }
    return {.explanation = QStringLiteral("Dein Desktop belegt die Diktiertaste "
                                          "(%1): lass ihn beim Drücken der "
                                          "Taste den ersten Befehl ausführen und "
                                          "beim Loslassen den zweiten. Kennt "
                                          "er nur das Drücken, diktiere mit dem "
                                          "dritten: einmal drücken beginnt, "
                                          "noch einmal drücken beendet.")
                               .arg(swayChord(modifiers, name)),
            .lines = QStringList{press, release, m_program + QStringLiteral(" --toggle")}.join(QLatin1Char('\n'))
                + QLatin1Char('\n')};
}
