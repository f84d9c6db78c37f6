// GNOME's custom shortcut against a private GSettings store (the keyfile
// backend in a temporary folder), read back by GNOME's own gsettings tool.
#include "os/gnome/GnomeCustomShortcut.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr std::uint16_t f9KeyCode = 101;
constexpr std::uint16_t aKeyCode = 0;

const QString listSchema = QStringLiteral("org.gnome.settings-daemon.plugins.media-keys");
const QString userShortcut = QStringLiteral("/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0/");

class GnomeCustomShortcutTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Before the first GSettings call of this process: it keeps the
        // backend it found first.
        store = new QTemporaryDir;
        qputenv("GSETTINGS_BACKEND", "keyfile");
        qputenv("XDG_CONFIG_HOME", store->path().toUtf8());
    }
    static void TearDownTestSuite()
    {
        delete store;
        store = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(GnomeCustomShortcut::isAvailable()) << "GNOME's shortcut schemas are missing";
        // The user has a shortcut of their own already.
        gsettings({QStringLiteral("set"), listSchema, QStringLiteral("custom-keybindings"),
                   QStringLiteral("['%1']").arg(userShortcut)});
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

    static inline QTemporaryDir* store = nullptr;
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

} // namespace
