#include "PasteShortcut.h"

#include <QLatin1StringView>

#include <algorithm>
#include <iterator>

namespace {

// WM_CLASS classes, and the executables' names of programs known from the
// accessibility bus, lower case.
constexpr QLatin1StringView controlShiftV[] = {
    // VTE terminals
    QLatin1StringView("gnome-terminal"),
    QLatin1StringView("gnome-terminal-server"),
    QLatin1StringView("mate-terminal"),
    QLatin1StringView("xfce4-terminal"),
    QLatin1StringView("terminator"),
    QLatin1StringView("tilix"),
    QLatin1StringView("guake"),
    QLatin1StringView("tilda"),
    QLatin1StringView("sakura"),
    QLatin1StringView("lxterminal"),
    QLatin1StringView("roxterm"),
    QLatin1StringView("kgx"),
    QLatin1StringView("org.gnome.console"),
    QLatin1StringView("org.gnome.ptyxis"),
    QLatin1StringView("deepin-terminal"),
    // Qt terminals
    QLatin1StringView("konsole"),
    QLatin1StringView("yakuake"),
    QLatin1StringView("qterminal"),
    QLatin1StringView("cool-retro-term"),
    // terminals of their own
    QLatin1StringView("kitty"),
    QLatin1StringView("alacritty"),
    QLatin1StringView("org.wezfurlong.wezterm"),
    QLatin1StringView("wezterm-gui"),
    QLatin1StringView("ptyxis"),
    QLatin1StringView("com.mitchellh.ghostty"),
    QLatin1StringView("st"),
    QLatin1StringView("st-256color"),
    QLatin1StringView("terminology"),
    QLatin1StringView("foot"),
    QLatin1StringView("footclient"),
    QLatin1StringView("contour"),
    QLatin1StringView("tabby"),
    QLatin1StringView("hyper"),
};

constexpr QLatin1StringView typeInstead[] = {
    QLatin1StringView("xterm"), QLatin1StringView("uxterm"), QLatin1StringView("urxvt"), QLatin1StringView("rxvt"),
};

bool listed(const QLatin1StringView* begin, const QLatin1StringView* end, const QString& windowClass)
{
    return std::any_of(begin, end, [&](QLatin1StringView name) {
        return windowClass.compare(name, Qt::CaseInsensitive) == 0;
    });
}

} // namespace

PasteShortcut pasteShortcutFor(const QString& windowClass)
{
    if (listed(std::begin(controlShiftV), std::end(controlShiftV), windowClass))
        return PasteShortcut::controlShiftV;
    if (listed(std::begin(typeInstead), std::end(typeInstead), windowClass))
        return PasteShortcut::typeInstead;
    return PasteShortcut::controlV;
}
