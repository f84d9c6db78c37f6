#include "os/KeyEvent.h"
#include "os/wayland/CompositorKeyBindingGuide.h"

#include <gtest/gtest.h>

namespace {

using Compositor = CompositorKeyBindingGuide::Compositor;

constexpr std::uint16_t f9 = 101;
constexpr std::uint16_t space = 49;

struct GuideCase {
    const char* name;
    Compositor compositor;
    std::optional<HotkeyConfiguration> key;
    const char* lines; // exactly; empty when the key cannot be bound
};

class GuideTable : public ::testing::TestWithParam<GuideCase> { };

TEST_P(GuideTable, GivesTheLinesForTheKey)
{
    const GuideCase& c = GetParam();
    const CompositorKeyBindingGuide guide(c.compositor, QStringLiteral("/usr/bin/talvinko"));
    const KeyBindingGuide::Guide result = guide.guide(c.key);
    EXPECT_EQ(result.lines.toStdString(), std::string(c.lines));
    EXPECT_FALSE(result.explanation.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, GuideTable,
    ::testing::Values(
        GuideCase{"swayF9", Compositor::sway, HotkeyConfiguration{f9, 0},
                  "bindsym --no-repeat F9 exec /usr/bin/talvinko --press\n"
                  "bindsym --release F9 exec /usr/bin/talvinko --release\n"
                  "bindsym --no-repeat Shift+F9 exec /usr/bin/talvinko --press\n"
                  "bindsym --release Shift+F9 exec /usr/bin/talvinko --release --no-return\n"},
        GuideCase{"swayControlOptionSpace", Compositor::sway,
                  HotkeyConfiguration{space, KeyFlags::control | KeyFlags::option | KeyFlags::deviceLeftControl},
                  "bindsym --no-repeat Ctrl+Mod1+space exec /usr/bin/talvinko --press\n"
                  "bindsym --release Ctrl+Mod1+space exec /usr/bin/talvinko --release\n"
                  "bindsym --no-repeat Ctrl+Mod1+Shift+space exec /usr/bin/talvinko --press\n"
                  "bindsym --release Ctrl+Mod1+Shift+space exec /usr/bin/talvinko --release --no-return\n"},
        // Shift belongs to the key: no line without Return.
        GuideCase{"swayShiftInTheKey", Compositor::sway, HotkeyConfiguration{f9, KeyFlags::shift},
                  "bindsym --no-repeat Shift+F9 exec /usr/bin/talvinko --press\n"
                  "bindsym --release Shift+F9 exec /usr/bin/talvinko --release\n"},
        GuideCase{"hyprlandF9", Compositor::hyprland, HotkeyConfiguration{f9, KeyFlags::command},
                  "bind = SUPER, F9, exec, /usr/bin/talvinko --press\n"
                  "bindr = SUPER, F9, exec, /usr/bin/talvinko --release\n"
                  "bind = SUPER SHIFT, F9, exec, /usr/bin/talvinko --press\n"
                  "bindr = SUPER SHIFT, F9, exec, /usr/bin/talvinko --release --no-return\n"},
        GuideCase{"otherF9", Compositor::other, HotkeyConfiguration{f9, 0},
                  "/usr/bin/talvinko --press\n/usr/bin/talvinko --release\n/usr/bin/talvinko --toggle\n"},
        GuideCase{"fnCannotBeBound", Compositor::sway, std::nullopt, ""},
        GuideCase{"modifierAloneCannotBeBound", Compositor::sway, HotkeyConfiguration{61, 0}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
