// GNOME's custom shortcut, and the toggle shortcut built on it, against a
// private GSettings store (the keyfile backend in a temporary folder), read
// back by GNOME's own gsettings tool.
#include "os/gnome/GnomeCustomShortcut.h"
#include "os/gnome/GnomeToggleShortcut.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <array>

#include <gtest/gtest.h>

// GLib names a struct member "signals", which Qt defines as a keyword.
#undef signals
#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>

namespace {

constexpr std::uint16_t f9KeyCode = 101;
constexpr std::uint16_t aKeyCode = 0;
constexpr std::uint16_t f5KeyCode = 96;

const QString listSchema = QStringLiteral("org.gnome.settings-daemon.plugins.media-keys");
const QString userShortcut = QStringLiteral("/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0/");

class GnomeCustomShortcutTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // One store for the whole process, set before its first GSettings
        // call: GSettings keeps the backend it found first.
        static const QTemporaryDir store;
        qputenv("GSETTINGS_BACKEND", "keyfile");
        qputenv("XDG_CONFIG_HOME", store.path().toUtf8());
        // The keyfile backend reloads its file whenever its monitor reports a
        // change, on the main loop and without the lock its writes take: a
        // reload that read the file just before the worker thread's next
        // write throws that write away (GNOME's own backend, dconf, has no
        // such reload). Made under a main context that nobody runs, the
        // backend never reloads; the tests write only through it, and the
        // gsettings tool only reads.
        static GMainContext* const unrun = g_main_context_new();
        g_main_context_push_thread_default(unrun);
        static GSettingsBackend* const backend = g_settings_backend_get_default();
        g_main_context_pop_thread_default(unrun);
        ASSERT_NE(backend, nullptr);
    }

    void SetUp() override
    {
        ASSERT_TRUE(GnomeCustomShortcut::isAvailable()) << "GNOME's shortcut schemas are missing";
        // The user has a shortcut of their own already.
        GSettings* list = g_settings_new(listSchema.toUtf8().constData());
        const QByteArray user = userShortcut.toUtf8();
        const std::array<const gchar*, 2> paths{user.constData(), nullptr};
        g_settings_set_strv(list, "custom-keybindings", paths.data());
        g_settings_sync();
        g_object_unref(list);
    }

    // GNOME's command-line tool on the same store.
    static QString gsettings(const QStringList& arguments)
    {
        QProcess process;
        process.start(QStringLiteral("gsettings"), arguments);
        process.waitForFinished(10000);
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

    static QString listed() { return gsettings({QStringLiteral("get"), listSchema, QStringLiteral("custom-keybindings")}); }
};

TEST_F(GnomeCustomShortcutTest, CreatedChangedAndRemovedBesideTheUsersOwn)
{
    const GnomeCustomShortcut::Entry entry{.name = QStringLiteral("Talvinko: Diktat starten/beenden"),
                                           .command = QStringLiteral("talvinko --toggle"),
                                           .binding = QStringLiteral("F9")};
    ASSERT_TRUE(GnomeCustomShortcut::save(entry));
    EXPECT_EQ(GnomeCustomShortcut::current(), entry);
    EXPECT_EQ(listed(), QStringLiteral("['%1', '%2']").arg(userShortcut, GnomeCustomShortcut::path));
    const QString entrySchema = QStringLiteral("org.gnome.settings-daemon.plugins.media-keys.custom-keybinding:")
        + GnomeCustomShortcut::path;
    EXPECT_EQ(gsettings({QStringLiteral("get"), entrySchema, QStringLiteral("command")}),
              QStringLiteral("'talvinko --toggle'"));

    GnomeCustomShortcut::Entry changed = entry;
    changed.binding = QStringLiteral("<Control>F9");
    ASSERT_TRUE(GnomeCustomShortcut::save(changed));
    EXPECT_EQ(GnomeCustomShortcut::current(), changed);
    EXPECT_EQ(gsettings({QStringLiteral("get"), entrySchema, QStringLiteral("binding")}),
              QStringLiteral("'<Control>F9'"));
    EXPECT_EQ(listed(), QStringLiteral("['%1', '%2']").arg(userShortcut, GnomeCustomShortcut::path));

    ASSERT_TRUE(GnomeCustomShortcut::remove());
    EXPECT_EQ(GnomeCustomShortcut::current(), std::nullopt);
    EXPECT_EQ(listed(), QStringLiteral("['%1']").arg(userShortcut));
    EXPECT_EQ(gsettings({QStringLiteral("get"), entrySchema, QStringLiteral("command")}), QStringLiteral("''"));
}

TEST_F(GnomeCustomShortcutTest, NothingIsListedUntilCreated)
{
    EXPECT_EQ(GnomeCustomShortcut::current(), std::nullopt);
    EXPECT_TRUE(GnomeCustomShortcut::remove());
    EXPECT_EQ(listed(), QStringLiteral("['%1']").arg(userShortcut));
}

TEST(GnomeBinding, NamesKeysInGnomesNotation)
{
    struct Case {
        KeyEvent key;
        const char* binding;
    };
    for (const Case& c : {Case{{f9KeyCode, 0}, "F9"},
                          Case{{f9KeyCode, KeyFlags::control | KeyFlags::shift}, "<Control><Shift>F9"},
                          Case{{aKeyCode, KeyFlags::command | KeyFlags::option}, "<Alt><Super>a"},
                          Case{{999, 0}, ""}}) {
        EXPECT_EQ(GnomeCustomShortcut::bindingFor(c.key), QString::fromLatin1(c.binding)) << c.binding;
    }
}

// The toggle shortcut on top, as the set-up's offer uses it; a change is
// written on a worker thread.
class GnomeToggleShortcutTest : public GnomeCustomShortcutTest {
protected:
    void SetUp() override
    {
        GnomeCustomShortcutTest::SetUp();
        ASSERT_TRUE(GnomeCustomShortcut::remove());
    }

    static QString gnomeValue(const char* key)
    {
        const QString entrySchema = QStringLiteral("org.gnome.settings-daemon.plugins.media-keys.custom-keybinding:")
            + GnomeCustomShortcut::path;
        return gsettings({QStringLiteral("get"), entrySchema, QString::fromLatin1(key)});
    }

    // Counts the change handler's calls; waits for a change to be written.
    struct Watched {
        explicit Watched(const QString& program)
            : shortcut(program)
        {
            shortcut.setChangeHandler([this] { ++changes; });
        }
        bool settle()
        {
            return QTest::qWaitFor([this] { return !shortcut.isBusy(); }, 10000);
        }
        GnomeToggleShortcut shortcut;
        int changes = 0;
    };
};

TEST_F(GnomeToggleShortcutTest, CreatedForTheKeyMovedWithItAndRemoved)
{
    Watched watched(QStringLiteral("/usr/bin/talvinko"));
    watched.shortcut.setNeeded(true);
    EXPECT_FALSE(watched.shortcut.exists());

    watched.shortcut.bind(HotkeyConfiguration{f9KeyCode, KeyFlags::control});
    EXPECT_TRUE(watched.shortcut.isBusy());
    ASSERT_TRUE(watched.settle());
    EXPECT_TRUE(watched.shortcut.exists());
    EXPECT_TRUE(watched.shortcut.isBoundTo(HotkeyConfiguration{f9KeyCode, KeyFlags::control}));
    EXPECT_FALSE(watched.shortcut.isBoundTo(HotkeyConfiguration{f9KeyCode, 0}));
    EXPECT_EQ(watched.shortcut.problem(), QString());
    EXPECT_EQ(gnomeValue("binding"), QStringLiteral("'<Control>F9'"));
    EXPECT_EQ(gnomeValue("command"), QStringLiteral("'/usr/bin/talvinko --toggle'"));
    EXPECT_EQ(gnomeValue("name"), QStringLiteral("'%1'").arg(GnomeToggleShortcut::entryName));

    // A second change asked for while the first is written runs after it.
    watched.shortcut.bind(HotkeyConfiguration{f5KeyCode, 0});
    watched.shortcut.bind(HotkeyConfiguration{f9KeyCode, 0});
    ASSERT_TRUE(watched.settle());
    EXPECT_TRUE(watched.shortcut.isBoundTo(HotkeyConfiguration{f9KeyCode, 0}));
    EXPECT_EQ(gnomeValue("binding"), QStringLiteral("'F9'"));

    // A later start finds it again.
    EXPECT_TRUE(GnomeToggleShortcut(QStringLiteral("/usr/bin/talvinko")).isBoundTo(HotkeyConfiguration{f9KeyCode, 0}));
    // Moved elsewhere, Talvinko's shortcut still runs the old path.
    EXPECT_FALSE(GnomeToggleShortcut(QStringLiteral("/opt/talvinko")).isBoundTo(HotkeyConfiguration{f9KeyCode, 0}));

    const int changesBefore = watched.changes;
    watched.shortcut.remove();
    ASSERT_TRUE(watched.settle());
    EXPECT_FALSE(watched.shortcut.exists());
    EXPECT_EQ(GnomeCustomShortcut::current(), std::nullopt);
    EXPECT_GT(watched.changes, changesBefore);
}

TEST_F(GnomeToggleShortcutTest, AKeyGnomeCannotBindIsAProblemAndWritesNothing)
{
    for (const std::uint16_t keyCode : {HotkeyConfiguration::fnKeyCode, std::uint16_t(999)}) {
        Watched watched(QStringLiteral("/usr/bin/talvinko"));
        watched.shortcut.bind(HotkeyConfiguration{keyCode, 0});
        EXPECT_FALSE(watched.shortcut.isBusy()) << keyCode;
        EXPECT_FALSE(watched.shortcut.problem().isEmpty()) << keyCode;
        EXPECT_EQ(watched.changes, 1) << keyCode;
        EXPECT_EQ(GnomeCustomShortcut::current(), std::nullopt) << keyCode;
    }
}

TEST_F(GnomeToggleShortcutTest, ReleasesReportedAfterAllRemoveTheShortcut)
{
    Watched watched(QStringLiteral("/usr/bin/talvinko"));
    watched.shortcut.setNeeded(true);
    watched.shortcut.bind(HotkeyConfiguration{f9KeyCode, 0});
    ASSERT_TRUE(watched.settle());
    ASSERT_TRUE(watched.shortcut.exists());

    watched.shortcut.setNeeded(false);
    ASSERT_TRUE(watched.settle());
    EXPECT_FALSE(watched.shortcut.exists());
    EXPECT_EQ(GnomeCustomShortcut::current(), std::nullopt);
}

TEST(GnomeToggleCommand, QuotesAPathOnlyWhereGnomeWouldSplitIt)
{
    struct Case {
        const char* program;
        const char* command;
    };
    for (const Case& c : {Case{"/usr/bin/talvinko", "/usr/bin/talvinko --toggle"},
                          Case{"/home/anna/Meine Programme/talvinko", "'/home/anna/Meine Programme/talvinko' --toggle"},
                          Case{"/home/o'neil/talvinko", "'/home/o'\\''neil/talvinko' --toggle"}}) {
        EXPECT_EQ(GnomeToggleShortcut::commandFor(QString::fromUtf8(c.program)), QString::fromUtf8(c.command))
            << c.program;
    }
}

} // namespace
