#include "core/AppSettings.h"
#include "os/KeyEvent.h"
#include "core/MemoryDefaultsDomain.h"
#include "recognition/ComputeBackend.h"
#include "ui/about/AboutInfo.h"
#include "ui/about/AboutWindowView.h"
#include "ui/help/HelpSections.h"
#include "ui/help/HelpTab.h"
#include "ui/help/HelpWindowView.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QStringList helpItems(const QWidget& window)
{
    QStringList texts;
    for (const QLabel* label : window.findChildren<QLabel*>(QStringLiteral("helpItem")))
        texts << label->text();
    return texts;
}

TEST(Help, SectionsInOrderWithTheirItemCounts)
{
    QStringList titles;
    QList<qsizetype> counts;
    for (const HelpSection& section : helpSections(QStringLiteral("Fn"))) {
        titles << section.title;
        counts << section.items.size();
    }
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Diktieren"), QStringLiteral("Profi-Kniffe"),
                                   QStringLiteral("Während der Aufnahme"), QStringLiteral("Verarbeitung"),
                                   QStringLiteral("Korrekturen"), QStringLiteral("Vokabular")}));
    EXPECT_EQ(counts, (QList<qsizetype>{4, 4, 3, 3, 3, 3}));
}

struct HotkeyCase {
    const char* name;
    int keyCode;
    std::uint64_t modifiers;
    const char* item;
};

class HelpHotkey : public ::testing::TestWithParam<HotkeyCase> {};

TEST_P(HelpHotkey, SecondDictationItemNamesTheConfiguredKey)
{
    MemoryDefaultsDomain defaults;
    defaults.setObject(QStringLiteral("hotkeyCode"), qlonglong(GetParam().keyCode));
    defaults.setObject(QStringLiteral("hotkeyModifiers"), qlonglong(GetParam().modifiers));
    AppSettings settings(defaults);
    HelpWindowView window(settings);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Hilfe"));
    EXPECT_EQ(window.size(), QSize(480, 620));
    const QStringList items = helpItems(window);
    ASSERT_GE(items.size(), 2);
    EXPECT_EQ(items.at(1), QString::fromUtf8(GetParam().item));
}

INSTANTIATE_TEST_SUITE_P(Help, HelpHotkey,
                         ::testing::Values(HotkeyCase{"fn", 63, 0, "Halte die Fn-Taste gedrückt"},
                                           HotkeyCase{"controlShiftK", 40, KeyFlags::control | KeyFlags::shift,
                                                      "Halte die ⌃⇧K-Taste gedrückt"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Help, NoMacWordsRemain)
{
    for (const HelpSection& section : helpSections(QStringLiteral("Fn")))
        for (const QString& item : section.items)
            EXPECT_FALSE(item.contains(QStringLiteral("Mac"))) << item.toStdString();
}

TEST(About, VersionComesFromTheBuild)
{
    EXPECT_EQ(AboutInfo::versionText(), QStringLiteral("Version " TALVINKO_TEST_VERSION));
    AboutWindowView window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Info"));
    // 360 x 480 unless the rows need more: they are never cut.
    EXPECT_EQ(window.width(), 360);
    EXPECT_GE(window.height(), 480);
    EXPECT_GE(window.height(), window.minimumSizeHint().height());
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("versionText"))->text(),
              QStringLiteral("Version " TALVINKO_TEST_VERSION));
    // The compute library this processor runs, named as its file names it.
    const ComputeBackend::Status& backend = ComputeBackend::ensureLoaded();
    ASSERT_TRUE(backend.loaded) << backend.problem.toStdString();
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("computeBackendText"))->text(),
              QStringLiteral("Rechenbibliothek für diesen Prozessor: ") + backend.variant);
}

TEST(About, LicenceRowsNameTheRealLicences)
{
    QMap<QString, QString> licences;
    for (const AboutInfo::Licence& row : AboutInfo::licences())
        licences.insert(row.name, row.licence);
    EXPECT_EQ(licences.value(QStringLiteral("Qt 6")), QStringLiteral("LGPL 3.0"));
    EXPECT_EQ(licences.value(QStringLiteral("SQLite")), QStringLiteral("gemeinfrei"));
    EXPECT_EQ(licences.value(QStringLiteral("libsoxr")), QStringLiteral("LGPL 2.1"));
    EXPECT_EQ(licences.value(QStringLiteral("whisper.cpp und ggml")), QStringLiteral("MIT-Lizenz"));
    AboutWindowView window;
    EXPECT_EQ(window.findChildren<QWidget*>(QStringLiteral("licenceRow")).size(), AboutInfo::licences().size());
}

TEST(About, PrivacyLinkOpensTheShippedStatement)
{
    AboutWindowView window;
    const QList<QPushButton*> links = window.findChildren<QPushButton*>(QStringLiteral("legalLink"));
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links.front()->text(), QStringLiteral("Datenschutz"));
    links.front()->click();
    ASSERT_NE(window.documentView(), nullptr);
    EXPECT_EQ(window.documentView()->windowTitle(), QStringLiteral("Datenschutz"));
    EXPECT_TRUE(window.documentView()->toPlainText().contains(QStringLiteral("Audio")));
    // What the history keeps, where, and for how long.
    for (const QString& part : {QStringLiteral("Verlauf"), QStringLiteral("dictations"),
                                QStringLiteral("Ton wird nie gespeichert"), QStringLiteral("7 Tage")})
        EXPECT_TRUE(window.documentView()->toPlainText().contains(part)) << part.toStdString();
    EXPECT_TRUE(window.documentView()->isVisible());
}

// Escape and Ctrl+W close Info, its document and Help, as any window.
TEST(Windows, EscapeAndCtrlWClose)
{
    MemoryDefaultsDomain defaults;
    AppSettings settings(defaults);
    AboutWindowView about;
    HelpWindowView help(settings);
    about.openDocument(QStringLiteral("Datenschutz"), QStringLiteral(":/legal/datenschutz.md"));
    const QList<QWidget*> windows{&about, about.documentView(), &help};
    for (const QKeyCombination keys : {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::ControlModifier, Qt::Key_W)}) {
        for (QWidget* window : windows) {
            window->show();
            window->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window)) << window->windowTitle().toStdString();
            QTest::keyClick(window, keys.key(), keys.keyboardModifiers());
            EXPECT_FALSE(window->isVisible())
                << window->windowTitle().toStdString() << " " << QKeySequence(keys).toString().toStdString();
        }
    }
}

} // namespace
