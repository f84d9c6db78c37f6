// The glowing edge and the caret badge on sway's layer shell
// (tests/desktop-env/sway-env.sh): drawn above the window in front, which
// keeps the focus and gets every click on them and every key; and the
// caret, which an application tells relative to its window, placed on the
// desktop. The feedback's own clock is virtual; only the compositor runs in
// real time.
#include "ManualTimerSource.h"
#include "TextFieldProcess.h"
#include "VirtualPointer.h"

#include "core/QtTimerSource.h"
#include "desktop/TextInjector.h"
#include "fakes/FakeAudioInput.h"
#include "fakes/FakeCaretLocator.h"
#include "os/Workspace.h"
#include "os/wayland/SwayCaretLocator.h"
#include "os/wayland/SwayIpc.h"
#include "os/wayland/SwayWorkspace.h"
#include "os/wayland/WlrootsDesktop.h"
#include "ui/badge/BadgePlacement.h"
#include "ui/badge/CursorBadgeModel.h"
#include "ui/badge/CursorBadgeSurface.h"
#include "ui/overlay/RecordingOverlayModel.h"
#include "ui/overlay/RecordingOverlaySurface.h"

#include <QImage>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace std::chrono_literals;

namespace {

// The screen as sway shows it now.
QImage screenshot()
{
    QProcess grim;
    grim.start(QStringLiteral("grim"), {QStringLiteral("-t"), QStringLiteral("ppm"), QStringLiteral("-")});
    if (!grim.waitForFinished(5000) || grim.exitCode() != 0)
        return {};
    return QImage::fromData(grim.readAllStandardOutput(), "PPM").convertToFormat(QImage::Format_RGB32);
}

// One kind of feedback as the test drives it.
struct Feedback {
    std::shared_ptr<QObject> object;
    std::function<void()> show;
    std::function<void()> hide;
    std::chrono::milliseconds fadeIn;
    std::chrono::milliseconds fadeOut;
    // A point the feedback covers, and whether its colour there shows.
    QPoint covered;
    std::function<bool(QRgb shown, QRgb before)> looksCovered;
};

struct Case {
    const char* name;
    std::function<Feedback(ManualTimerSource&, FakeCaretLocator&, const PassiveSurfaceFactory&)> make;
};

void PrintTo(const Case& feedbackCase, std::ostream* out)
{
    *out << feedbackCase.name;
}

const QPoint caretBeside{300, 500};

const Case cases[] = {
    {"Overlay",
     [](ManualTimerSource& timers, FakeCaretLocator&, const PassiveSurfaceFactory& surfaces) {
         auto overlay = std::make_shared<RecordingOverlaySurface>(timers, surfaces);
         return Feedback{
             .object = overlay,
             .show = [overlay] { overlay->show(); },
             .hide = [overlay] { overlay->hide(); },
             .fadeIn = RecordingOverlayModel::fadeIn,
             .fadeOut = RecordingOverlayModel::fadeOut,
             // The glow's teal, 3 px inside the bottom edge.
             .covered = QPoint(640, 796),
             .looksCovered
             = [](QRgb shown,
                  QRgb before) { return qRed(shown) + 40 < qRed(before) && qGreen(shown) > qRed(shown) + 40; },
         };
     }},
    {"Badge",
     [](ManualTimerSource& timers, FakeCaretLocator& caret, const PassiveSurfaceFactory& surfaces) {
         caret.caret = QRect(caretBeside, QSize(1, 20));
         auto badge = std::make_shared<CursorBadgeSurface>(timers, caret, surfaces);
         const QPoint origin = BadgePlacement::originForCaret(*caret.caret);
         return Feedback{
             .object = badge,
             .show = [badge] { badge->show(); },
             .hide = [badge] { badge->hide(); },
             .fadeIn = CursorBadgeModel::fade,
             .fadeOut = CursorBadgeModel::fade,
             // The dark circle above the symbol.
             .covered = origin + QPoint(BadgePlacement::badgeSize / 2, 2),
             .looksCovered = [](QRgb shown, QRgb before) { return qGray(shown) + 60 < qGray(before); },
         };
     }},
};

class WaylandFeedbackTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(desktop.showsRecordingFeedback()) << "sway offers no layer shell";
        ASSERT_TRUE(desktop.passiveSurfaceFactory());
        ASSERT_TRUE(pointer.isAvailable()) << "sway offers no virtual pointer";
        ASSERT_TRUE(field.start());
        front = desktop.workspace().frontmostApplication();
        ASSERT_TRUE(front && front->processIdentifier == field.pid());
    }

    static WlrootsDesktop::Session session()
    {
        return {.compositor = CompositorKeyBindingGuide::Compositor::sway,
                .swaySocket = QProcessEnvironment::systemEnvironment().value(QStringLiteral("SWAYSOCK")),
                .programPath = QStringLiteral("talvinko")};
    }

    // Takes screenshots until `condition` holds for one.
    bool screenUntil(const std::function<bool(const QImage&)>& condition)
    {
        QImage shot;
        const bool held = TextFieldProcess::pollUntil(
            [&] {
                shot = screenshot();
                return !shot.isNull() && condition(shot);
            },
            5s);
        last = shot;
        return held;
    }

    bool stillInFront()
    {
        const std::optional<RunningApplication> now = desktop.workspace().frontmostApplication();
        return now && now->window == front->window && field.isActive();
    }

    ManualTimerSource timers;
    QtTimerSource realTimers;
    FakeAudioInput microphone;
    FakeCaretLocator caret;
    VirtualPointer pointer;
    WlrootsDesktop desktop{session(), microphone, [] {}};
    TextInjector injector{desktop.eventPoster(), desktop.pasteboard(), desktop.workspace(), realTimers};
    TextFieldProcess field;
    QImage before;
    QImage last;
    std::optional<RunningApplication> front;
};

TEST_P(WaylandFeedbackTest, ShowsOnTopWhileTheWindowBelowKeepsFocusClicksAndKeys)
{
    const Feedback feedback = GetParam().make(timers, caret, desktop.passiveSurfaceFactory());
    const QPoint at = feedback.covered;
    // Away from the field in the middle, whose caret blinks.
    const QList<QPoint> untouched{QPoint(640, 200), QPoint(200, 650), QPoint(1100, 120)};
    // The picture to compare with once the field's window is drawn all over
    // the screen (sway shows it a little after it has the focus): every
    // point looked at shows the window's plain background, and the field in
    // the middle is another colour, unlike the empty desktop.
    const QPoint inField(640, 400);
    ASSERT_TRUE(screenUntil([&](const QImage& shot) {
        return shot.pixel(inField) != shot.pixel(at)
            && std::all_of(untouched.begin(), untouched.end(),
                           [&](QPoint point) { return shot.pixel(point) == shot.pixel(at); });
    })) << "the field's window does not fill the screen";
    before = last;
    const QPoint parked(900, 650);

    feedback.show();
    timers.advance(feedback.fadeIn);
    EXPECT_TRUE(screenUntil([&](const QImage& shot) {
        return feedback.looksCovered(shot.pixel(at), before.pixel(at));
    })) << std::hex
        << "before " << before.pixel(at) << ", shown " << last.pixel(at);
    for (const QPoint& point : untouched)
        EXPECT_EQ(last.pixel(point), before.pixel(point)) << point.x() << "," << point.y();
    EXPECT_TRUE(stillInFront());

    // A click right on the feedback reaches the window below.
    pointer.moveTo(at, before.size());
    pointer.click();
    EXPECT_EQ(field.waitForLine(QStringLiteral("CLICK")), QStringLiteral("CLICK %1 %2").arg(at.x()).arg(at.y()));
    injector.typeText(QStringLiteral("Grüße"));
    EXPECT_TRUE(field.waitForText(QStringLiteral("Grüße"))) << field.text().toStdString();
    EXPECT_TRUE(stillInFront());

    // The headless sway draws the pointer into the picture: out of the way.
    pointer.moveTo(parked, before.size());
    feedback.hide();
    timers.advance(feedback.fadeOut);
    EXPECT_TRUE(screenUntil([&](const QImage& shot) { return shot.pixel(at) == before.pixel(at); }))
        << std::hex << "before " << before.pixel(at) << ", hidden " << last.pixel(at);
}

TEST(SwayCaretLocator, CaretInTheFocusedWindowIsPlacedWhereTheWindowIs)
{
    TextFieldProcess field;
    ASSERT_TRUE(field.start());
    const SwayIpc ipc(QProcessEnvironment::systemEnvironment().value(QStringLiteral("SWAYSOCK")));
    ipc.request(
        SwayIpc::Message::runCommand,
        QStringLiteral("[pid=%1] floating enable, border none, move position 100 150").arg(field.pid()).toUtf8());
    ASSERT_TRUE(TextFieldProcess::pollUntil(
        [&] {
            const std::optional<QJsonDocument> tree = ipc.request(SwayIpc::Message::getTree);
            const std::optional<QRect> window
                = tree ? SwayWorkspace::focusedWindowContent(tree->object()) : std::nullopt;
            return window && window->topLeft() == QPoint(100, 150);
        },
        5s));

    FakeCaretLocator inWindow;
    SwayCaretLocator locator(inWindow, ipc);
    bool answered = false;
    std::optional<QRect> onDesktop;
    const auto ask = [&] {
        answered = false;
        locator.requestCaret([&](std::optional<QRect> caret) {
            answered = true;
            onDesktop = caret;
        });
        return TextFieldProcess::pollUntil([&] { return answered; }, 5s);
    };
    inWindow.caret = QRect(10, 20, 1, 15);
    ASSERT_TRUE(ask());
    EXPECT_EQ(onDesktop, QRect(110, 170, 1, 15));
    inWindow.caret.reset();
    ASSERT_TRUE(ask());
    EXPECT_FALSE(onDesktop);
}

INSTANTIATE_TEST_SUITE_P(Sway, WaylandFeedbackTest, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
