// Typing, pasting, Return and the target application against the test
// desktop's X server, into a text field of another process.
#include "ClipboardOwnerLog.h"
#include "FakeUserKeyboard.h"
#include "TerminalProcess.h"
#include "TextFieldProcess.h"

#include "core/QtTimerSource.h"
#include "desktop/TextInjector.h"
#include "fakes/FakeAudioInput.h"
#include "os/x11/X11Desktop.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QProcess>

#include <X11/keysym.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

QString currentLayout()
{
    QProcess query;
    query.start(QStringLiteral("setxkbmap"), {QStringLiteral("-query")});
    query.waitForFinished(5000);
    for (const QString& line : QString::fromUtf8(query.readAllStandardOutput()).split('\n')) {
        if (line.startsWith(QLatin1String("layout:")))
            return line.section(':', 1).trimmed();
    }
    return QStringLiteral("us");
}

bool setLayout(const QString& layout)
{
    return QProcess::execute(QStringLiteral("setxkbmap"), {layout}) == 0;
}

class X11InjectionTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(field.start()); }

    // What the field's program finds on the clipboard, read when a key is
    // pressed there, after every clipboard change made before the key.
    QString clipboardInField()
    {
        FakeUserKeyboard keyboard;
        keyboard.tap(XK_F9);
        return field.waitForLine(QStringLiteral("CLIP"));
    }

    QtTimerSource timers;
    FakeAudioInput microphone;
    X11Desktop desktop{timers, microphone, [] {}};
    TextInjector injector{desktop.eventPoster(), desktop.pasteboard(), desktop.workspace(), timers};
    TextFieldProcess field;
};

struct TypingCase {
    const char* layout;
    const char* text;
};

void PrintTo(const TypingCase& c, std::ostream* os) { *os << c.layout << ": " << c.text; }

class X11TypingTest : public X11InjectionTest, public ::testing::WithParamInterface<TypingCase> {
protected:
    void SetUp() override
    {
        m_previousLayout = currentLayout();
        ASSERT_TRUE(setLayout(QString::fromLatin1(GetParam().layout)));
        X11InjectionTest::SetUp();
    }
    void TearDown() override { setLayout(m_previousLayout); }

private:
    QString m_previousLayout;
};

TEST_P(X11TypingTest, FieldReceivesExactlyTheTextAndTheMappingIsRestored)
{
    FakeUserKeyboard keyboard;
    const auto mappingBefore = keyboard.keyboardMapping();
    const QString text = QString::fromUtf8(GetParam().text);

    injector.typeText(text);
    // An empty text posts nothing; the marker shows the field got no
    // stray keys before it.
    const QString expected = text.isEmpty() ? QStringLiteral("x") : text;
    if (text.isEmpty())
        injector.typeText(QStringLiteral("x"));

    EXPECT_TRUE(field.waitForText(expected)) << "field: " << field.text().toStdString();
    EXPECT_TRUE(TextFieldProcess::pollUntil([&] { return keyboard.keyboardMapping() == mappingBefore; }, 3s));
}

const char* const texts[] = {
    "Hello, World! Testing 123 (ok?) [a-z] {x}",
    "Grüße aus Köln — ß, ½, €",
    "Deploy 🎉 done",
    "Kubernetes-Cluster mit yz und zy, 45 Zeichen.",
    "",
};

std::vector<TypingCase> typingCases()
{
    std::vector<TypingCase> cases;
    for (const char* layout : {"us", "de"}) {
        for (const char* text : texts)
            cases.push_back({layout, text});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Layouts, X11TypingTest, ::testing::ValuesIn(typingCases()));

TEST_F(X11InjectionTest, SurrogatePairAcrossSlicesArrivesWhole)
{
    const QString text = QString(19, u'a') + QString::fromUtf8("🎉 ende");
    injector.typeText(text);
    EXPECT_TRUE(field.waitForText(text)) << "field: " << field.text().toStdString();
}

// A program watching the clipboard sees it change twice, to the text and
// back, and never without an owner: what it reads is the user's content or
// ours, never nothing.
TEST_F(X11InjectionTest, PasteInsertsTextAndRestoresPreviousText)
{
    field.send(QStringLiteral("settext alter Inhalt"));
    ASSERT_TRUE(TextFieldProcess::pollUntil([&] { return desktop.pasteboard().string() == QStringLiteral("alter Inhalt"); }, 5s));
    ClipboardOwnerLog watcher;

    injector.pasteText(QStringLiteral("Eingefügt — über die Zwischenablage"));
    EXPECT_TRUE(field.waitForText(QStringLiteral("Eingefügt — über die Zwischenablage")));
    EXPECT_TRUE(TextFieldProcess::pollUntil([&] { return desktop.pasteboard().string() == QStringLiteral("alter Inhalt"); }, 3s));
    EXPECT_EQ(clipboardInField(), QStringLiteral("CLIPTEXT:alter Inhalt"));
    const std::vector<unsigned long> owners = watcher.owners();
    EXPECT_EQ(owners.size(), 2u);
    EXPECT_THAT(owners, ::testing::Each(::testing::Ne(0ul)));
}

TEST_F(X11InjectionTest, PasteRestoresAnImage)
{
    field.send(QStringLiteral("setimage 7 5"));
    ASSERT_TRUE(TextFieldProcess::pollUntil(
        [&] { return QGuiApplication::clipboard()->mimeData() && QGuiApplication::clipboard()->mimeData()->hasImage(); },
        5s));
    ClipboardOwnerLog watcher;

    injector.pasteText(QStringLiteral("Bild bleibt"));
    EXPECT_TRUE(field.waitForText(QStringLiteral("Bild bleibt")));
    ASSERT_TRUE(TextFieldProcess::pollUntil([&] { return !desktop.pasteboard().string().has_value(); }, 3s));
    EXPECT_EQ(clipboardInField(), QStringLiteral("CLIPIMAGE:7x5"));
    const std::vector<unsigned long> owners = watcher.owners();
    EXPECT_EQ(owners.size(), 2u);
    EXPECT_THAT(owners, ::testing::Each(::testing::Ne(0ul)));
}

TEST_F(X11InjectionTest, ReturnReachesTheField)
{
    injector.typeText(QStringLiteral("abc"));
    ASSERT_TRUE(field.waitForText(QStringLiteral("abc")));
    injector.sendReturnKey();
    EXPECT_EQ(field.waitForLine(QStringLiteral("RETURN")), QStringLiteral("RETURN"));
}

TEST_F(X11InjectionTest, TargetApplicationIsBroughtBack)
{
    const auto target = desktop.workspace().frontmostApplication();
    ASSERT_TRUE(target.has_value());
    EXPECT_EQ(target->window, field.window());
    EXPECT_EQ(target->processIdentifier, field.pid());
    EXPECT_FALSE(target->bundleIdentifier.isEmpty());

    TextFieldProcess other;
    ASSERT_TRUE(other.start(QStringLiteral("Anderes Fenster")));
    ASSERT_TRUE(TextFieldProcess::pollUntil([&] { return !desktop.workspace().isActive(*target); }, 5s));

    bool done = false;
    injector.activateTargetApp(*target, [&] { done = true; });
    EXPECT_FALSE(done);
    EXPECT_TRUE(TextFieldProcess::pollUntil([&] { return done && desktop.workspace().isActive(*target); }, 5s));

    injector.typeText(QStringLiteral("zurück"));
    EXPECT_TRUE(field.waitForText(QStringLiteral("zurück")));

    const auto closed = RunningApplication{other.window(), other.pid(), QString()};
    other.stop();
    EXPECT_TRUE(desktop.workspace().isTerminated(closed));
    done = false;
    injector.activateTargetApp(closed, [&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_TRUE(desktop.workspace().isActive(*target));
}

// Paste mode into xterm, which has no clipboard paste key: the text arrives
// typed, exactly, then the Return, and the clipboard is left alone.
TEST(X11TerminalPasteTest, XtermGetsExactlyTheTextAndTheReturn)
{
    TerminalProcess terminal;
    ASSERT_TRUE(terminal.start());
    QtTimerSource timers;
    FakeAudioInput microphone;
    X11Desktop desktop{timers, microphone, [] {}};
    TextInjector injector{desktop.eventPoster(), desktop.pasteboard(), desktop.workspace(), timers};
    desktop.pasteboard().setString(QStringLiteral("vorher"));
    ASSERT_TRUE(TextFieldProcess::pollUntil([&] { return desktop.pasteboard().string() == QStringLiteral("vorher"); }, 2s));

    const QString text = QStringLiteral("echo Hallo Welt, grüße aus Köln.");
    injector.pasteText(text);
    injector.sendReturnKey();
    EXPECT_TRUE(terminal.waitForReceived(text.toUtf8() + '\r')) << terminal.received().toStdString();
    TextFieldProcess::pollUntil([] { return false; }, 600ms); // past the time of a restore
    EXPECT_EQ(terminal.received(), text.toUtf8() + '\r');
    EXPECT_EQ(desktop.pasteboard().string(), QStringLiteral("vorher"));
}

} // namespace
