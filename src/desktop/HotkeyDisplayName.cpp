#include "HotkeyDisplayName.h"

#include "core/HotkeyConfiguration.h"
#include "os/KeyEvent.h"

#include <QHash>

namespace {

using NameTable = QHash<std::uint16_t, QString>;

void addRun(NameTable& table, std::uint16_t firstCode, std::initializer_list<const char*> names)
{
    std::uint16_t code = firstCode;
    for (const char* name : names)
        table.insert(code++, QString::fromUtf8(name));
}

void addCodes(NameTable& table, std::initializer_list<std::uint16_t> codes, std::initializer_list<const char*> names)
{
    auto name = names.begin();
    for (std::uint16_t code : codes)
        table.insert(code, QString::fromUtf8(*name++));
}

constexpr std::initializer_list<std::uint16_t> functionKeyCodes{122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111};

void addFunctionKeys(NameTable& table)
{
    int number = 1;
    for (std::uint16_t code : functionKeyCodes)
        table.insert(code, QStringLiteral("F%1").arg(number++));
}

NameTable makeSettingsTable()
{
    NameTable t;
    addRun(t, 0, {"A", "S", "D", "F", "H", "G", "Z", "X", "C", "V"});
    addRun(t, 11, {"B", "Q", "W", "E", "R", "Y", "T"});
    addRun(t, 18, {"1", "2", "3", "4", "6", "5", "=", "9", "7", "-", "8", "0"});
    addRun(t, 30, {"]", "O", "U", "[", "I", "P"});
    addCodes(t, {36, 37, 38, 40}, {"↩", "L", "J", "K"});
    addCodes(t, {44, 45, 46}, {"/", "N", "M"});
    addCodes(t, {48, 49, 51, 53}, {"⇥", "␣", "⌫", "⎋"});
    addCodes(t, {55, 56, 58, 59}, {"⌘", "⇧", "⌥", "⌃"});
    t.insert(HotkeyConfiguration::fnKeyCode, QStringLiteral("Fn"));
    addFunctionKeys(t);
    addCodes(t, {123, 124, 125, 126}, {"←", "→", "↓", "↑"});
    return t;
}

NameTable makeOnboardingTable()
{
    const NameTable settings = makeSettingsTable();
    NameTable t;
    for (auto it = settings.begin(); it != settings.end(); ++it) {
        const QString& name = it.value();
        if (name.size() == 1 && name.at(0).isLetter() && name.at(0).unicode() < 0x80)
            t.insert(it.key(), name);
    }
    t.insert(49, QStringLiteral("Leertaste"));
    t.insert(53, QStringLiteral("Esc"));
    t.insert(HotkeyConfiguration::fnKeyCode, QStringLiteral("Fn"));
    addFunctionKeys(t);
    return t;
}

const NameTable& nameTable(KeyNameTable which)
{
    static const NameTable settings = makeSettingsTable();
    static const NameTable onboarding = makeOnboardingTable();
    return which == KeyNameTable::settings ? settings : onboarding;
}

} // namespace

QString hotkeyDisplayName(std::uint16_t keyCode, std::uint64_t modifiers, KeyNameTable table)
{
    if (keyCode == HotkeyConfiguration::fnKeyCode && modifiers == 0)
        return QStringLiteral("Fn");
    QString label;
    if (modifiers & KeyFlags::control)
        label += QStringLiteral("⌃");
    if (modifiers & KeyFlags::option)
        label += QStringLiteral("⌥");
    if (modifiers & KeyFlags::shift)
        label += QStringLiteral("⇧");
    if (modifiers & KeyFlags::command)
        label += QStringLiteral("⌘");
    const NameTable& names = nameTable(table);
    const auto it = names.constFind(keyCode);
    label += it != names.constEnd() ? it.value() : QStringLiteral("Taste %1").arg(keyCode);
    return label;
}
