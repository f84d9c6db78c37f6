// Pasting, typing, Return, the clipboard and the window in front against a
// real headless sway (tests/desktop-env/sway-env.sh), into a Qt text field
// and a foot terminal of other processes.
#include "TextFieldProcess.h"

#include "core/QtTimerSource.h"
#include "desktop/TextInjector.h"
#include "fakes/FakeAudioInput.h"
#include "os/wayland/DataControlPasteboard.h"
#include "os/wayland/WaylandConnection.h"
#include "os/wayland/WlrootsDesktop.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// A foot terminal whose program writes everything the terminal sends it
// (raw mode, no echo) to a file.
class FootTerminal {
public:
    ~FootTerminal()
    {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
    bool start()
    {
        m_output = m_dir.filePath(QStringLiteral("received"));
        m_process.start(QStringLiteral("foot"),
                        {QStringLiteral("--app-id=foot"), QStringLiteral("sh"), QStringLiteral("-c"),
                         QStringLiteral("stty raw -echo; touch '%1'; exec cat > '%1'").arg(m_output)});
        return m_process.waitForStarted(5000)
            && TextFieldProcess::pollUntil([this] { return QFile::exists(m_output); }, 10s);
    }
    QByteArray received() const
    {
        QFile file(m_output);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    bool waitForReceived(const QByteArray& expected) const
    {
        return TextFieldProcess::pollUntil([&] { return received() == expected; }, 5s);
    }

private:
    QTemporaryDir m_dir;
    QString m_output;
    QProcess m_process;
};

class WaylandInjectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(desktop.isUsable()) << "sway offers no virtual keyboard or data control";
        ASSERT_TRUE(field.start());
    }

    static WlrootsDesktop::Session session()
    {
        return {.compositor = CompositorKeyBindingGuide::Compositor::sway,
                .swaySocket = QProcessEnvironment::systemEnvironment().value(QStringLiteral("SWAYSOCK")),
                .programPath = QStringLiteral("talvinko")};
    }

    // Text and a small picture, as a user's clipboard may hold them.
    static std::unique_ptr<QMimeData> textAndPicture(const QByteArray& text, Qt::GlobalColor colour)
    {
        QImage picture(4, 3, QImage::Format_RGB32);
        picture.fill(colour);
        QByteArray png;
        QBuffer buffer(&png);
        EXPECT_TRUE(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG"));
        auto data = std::make_unique<QMimeData>();
        data->setData(QStringLiteral("text/plain;charset=utf-8"), text);
        data->setData(QStringLiteral("image/png"), png);
        return data;
    }

    QtTimerSource timers;
    FakeAudioInput microphone;
    WlrootsDesktop desktop{session(), microphone, [] {}};
    TextInjector injector{desktop.eventPoster(), desktop.pasteboard(), desktop.workspace(), timers};
    TextFieldProcess field;
};

TEST_F(WaylandInjectionTest, TypedTextArrivesExactlyWhateverTheScript)
{
    const QString text = QStringLiteral("Grüße aus Köln – Ωμέγα, 日本語 😀!");
    injector.typeText(text);
    EXPECT_TRUE(field.waitForText(text)) << field.text().toStdString();
}

TEST_F(WaylandInjectionTest, PasteBringsTheTextAndGivesEveryFormatBack)
{
    const std::unique_ptr<QMimeData> previous = textAndPicture("vorher", Qt::red);
    desktop.pasteboard().restore(*previous);
    const long long changeBefore = desktop.pasteboard().changeCount();

    injector.pasteText(QStringLiteral("Grüße aus Köln"));
    EXPECT_TRUE(field.waitForText(QStringLiteral("Grüße aus Köln"))) << field.text().toStdString();
    EXPECT_GT(desktop.pasteboard().changeCount(), changeBefore);

    injector.finishPendingRestores();
    const std::unique_ptr<QMimeData> after = desktop.pasteboard().snapshot();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->formats(), previous->formats());
    for (const QString& format : previous->formats())
        EXPECT_EQ(after->data(format), previous->data(format)) << format.toStdString();

    // Another program gets it from us (our loop serves the transfer).
    QProcess paste;
    paste.start(QStringLiteral("wl-paste"),
                {QStringLiteral("--no-newline"), QStringLiteral("--type"), QStringLiteral("text/plain;charset=utf-8")});
    ASSERT_TRUE(TextFieldProcess::pollUntil([&] { return paste.state() == QProcess::NotRunning; }, 5s));
    EXPECT_EQ(paste.readAllStandardOutput(), QByteArray("vorher"));
}

TEST_F(WaylandInjectionTest, AClipboardOwnerThatAnswersLateHoldsUpNothingAndGetsItsContentBack)
{
    // The clipboard's owner is served by this very thread, so it can answer
    // only once the main loop runs again, as a busy program answers late.
    // Were the old content read while the main thread waits, the owner could
    // not answer, and every format would come back empty.
    WaylandConnection ownerConnection;
    DataControlPasteboard owner(ownerConnection);
    ASSERT_TRUE(owner.isAvailable());
    const std::unique_ptr<QMimeData> previous = textAndPicture("von nebenan", Qt::blue);
    const long long before = desktop.pasteboard().changeCount();
    owner.restore(*previous);
    ASSERT_TRUE(TextFieldProcess::pollUntil([&] { return desktop.pasteboard().changeCount() > before; }, 5s));

    injector.pasteText(QStringLiteral("Grüße aus Köln"));
    EXPECT_TRUE(field.waitForText(QStringLiteral("Grüße aus Köln"))) << field.text().toStdString();
    std::unique_ptr<QMimeData> after;
    EXPECT_TRUE(TextFieldProcess::pollUntil(
        [&] {
            after = desktop.pasteboard().snapshot();
            return after && after->hasFormat(QStringLiteral("image/png"));
        },
        5s));
    ASSERT_TRUE(after);
    for (const QString& format : previous->formats())
        EXPECT_EQ(after->data(format), previous->data(format)) << format.toStdString();
}

TEST_F(WaylandInjectionTest, CopyElsewhereCountsAsAChangeAndIsRead)
{
    const long long before = desktop.pasteboard().changeCount();
    ASSERT_EQ(QProcess::execute(QStringLiteral("sh"),
                                {QStringLiteral("-c"), QStringLiteral("printf 'von außen' | wl-copy >/dev/null 2>&1")}),
              0);
    EXPECT_TRUE(TextFieldProcess::pollUntil([&] { return desktop.pasteboard().changeCount() > before; }, 5s));
    EXPECT_EQ(desktop.pasteboard().string(), QStringLiteral("von außen"));
}

TEST_F(WaylandInjectionTest, TerminalGetsTheTerminalPasteAndReturn)
{
    FootTerminal terminal;
    ASSERT_TRUE(terminal.start());
    ASSERT_TRUE(TextFieldProcess::pollUntil(
        [&] {
            const auto front = desktop.workspace().frontmostApplication();
            return front && front->bundleIdentifier == QLatin1String("foot");
        },
        5s));
    injector.pasteText(QStringLiteral("echo grüß"));
    injector.sendReturnKey();
    EXPECT_TRUE(terminal.waitForReceived(QByteArray("echo grüß\r"))) << terminal.received().toStdString();
}

TEST_F(WaylandInjectionTest, TheWindowInFrontIsKnownAndBroughtBack)
{
    const std::optional<RunningApplication> fieldWindow = desktop.workspace().frontmostApplication();
    ASSERT_TRUE(fieldWindow);
    EXPECT_EQ(fieldWindow->processIdentifier, field.pid());
    EXPECT_TRUE(desktop.workspace().isActive(*fieldWindow));

    FootTerminal terminal;
    ASSERT_TRUE(terminal.start());
    ASSERT_TRUE(TextFieldProcess::pollUntil([&] { return !desktop.workspace().isActive(*fieldWindow); }, 5s));
    desktop.workspace().activate(*fieldWindow);
    EXPECT_TRUE(TextFieldProcess::pollUntil([&] { return desktop.workspace().isActive(*fieldWindow); }, 5s));
    EXPECT_FALSE(desktop.workspace().isTerminated(*fieldWindow));

    field.stop();
    EXPECT_TRUE(TextFieldProcess::pollUntil([&] { return desktop.workspace().isTerminated(*fieldWindow); }, 5s));
}

} // namespace
