#include "TempHome.h"
#include "os/linux/XdgAutostartLoginItem.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

void writeFile(const QString& path, const QByteArray& contents)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class XdgAutostartLoginItemTest : public ::testing::Test {
protected:
    TempHome home;
    XdgAutostartLoginItem item{QStringLiteral("/opt/Talvinko Test/bin/talvinko"),
                               XdgAutostartLoginItem::defaultAutostartFolder()};
};

TEST_F(XdgAutostartLoginItemTest, TheEntryLivesInTheAutostartFolderOfTheConfigHome)
{
    EXPECT_EQ(item.entryPath(), home.configHome() + QStringLiteral("/autostart/talvinko.desktop"));
}

TEST_F(XdgAutostartLoginItemTest, OnWritesAnEntryThatStartsTheProgramAndOffRemovesIt)
{
    EXPECT_FALSE(item.isEnabled());
    EXPECT_EQ(item.enable(), std::nullopt);
    EXPECT_TRUE(item.isEnabled());
    const QByteArray entry = readFile(item.entryPath());
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(entry.contains("\nType=Application\n"));
    EXPECT_TRUE(entry.contains("\nExec=\"/opt/Talvinko Test/bin/talvinko\"\n")) << entry.constData();

    // Registering twice is harmless.
    EXPECT_EQ(item.enable(), std::nullopt);
    EXPECT_TRUE(item.isEnabled());

    EXPECT_EQ(item.disable(), std::nullopt);
    EXPECT_FALSE(item.isEnabled());
    EXPECT_FALSE(QFile::exists(item.entryPath()));
    EXPECT_EQ(item.disable(), std::nullopt);
}

TEST_F(XdgAutostartLoginItemTest, ExecQuotesCharactersTheShellWouldRead)
{
    XdgAutostartLoginItem odd(QStringLiteral("/home/a\"b/$x\\y"), home.path());
    EXPECT_TRUE(odd.entry().contains("\nExec=\"/home/a\\\\\"b/\\\\$x\\\\\\\\y\"\n")) << odd.entry().constData();
}

TEST_F(XdgAutostartLoginItemTest, AFolderThatCannotBeMadeIsReportedAndNothingIsRegistered)
{
    // A file where the folder should be: mkpath fails even for root.
    writeFile(home.configHome() + QStringLiteral("/autostart"), "no folder");
    const auto error = item.enable();
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->contains(QStringLiteral("Autostart-Ordner"))) << qPrintable(*error);
    EXPECT_FALSE(item.isEnabled());
}

TEST_F(XdgAutostartLoginItemTest, AnEntryRemovedOrHiddenBehindOurBackCountsAsOff)
{
    ASSERT_EQ(item.enable(), std::nullopt);
    QFile::remove(item.entryPath());
    EXPECT_FALSE(item.isEnabled());

    ASSERT_EQ(item.enable(), std::nullopt);
    writeFile(item.entryPath(), readFile(item.entryPath()) + "Hidden=true\n");
    EXPECT_FALSE(item.isEnabled());
    // Switching on again writes a visible entry; off removes the hidden one.
    ASSERT_EQ(item.enable(), std::nullopt);
    EXPECT_TRUE(item.isEnabled());
    writeFile(item.entryPath(), readFile(item.entryPath()) + "Hidden=true\n");
    EXPECT_EQ(item.disable(), std::nullopt);
    EXPECT_FALSE(QFile::exists(item.entryPath()));
}

TEST_F(XdgAutostartLoginItemTest, SomebodyElsesEntryIsNeitherOursNorTouched)
{
    const QByteArray foreign = "[Desktop Entry]\nType=Application\nExec=/usr/bin/talvinko --anders\n";
    writeFile(item.entryPath(), foreign);
    EXPECT_FALSE(item.isEnabled());
    const auto error = item.enable();
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->contains(QStringLiteral("fremder Eintrag")));
    EXPECT_EQ(item.disable(), std::nullopt);
    EXPECT_EQ(readFile(item.entryPath()), foreign);
}

} // namespace
