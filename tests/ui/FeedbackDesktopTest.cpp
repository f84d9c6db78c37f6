// The overlay and the badge on the test desktop: the window in front keeps
// the focus and receives the typing and the clicks while both are shown; the
// overlay leaves the middle of the screen as it was and tints the edges,
// with and without a compositing manager; the badge stands beside the caret
// of an accessible Qt text field, or below the pointer when there is none.
#include "FakeUserKeyboard.h"
#include "TextFieldProcess.h"
#include "core/QtTimerSource.h"
#include "os/linux/AtspiCaretLocator.h"
#include "os/x11/X11CompositingProbe.h"
#include "ui/badge/BadgePlacement.h"
#include "ui/badge/CursorBadge.h"
#include "ui/badge/CursorBadgeView.h"
#include "ui/overlay/RecordingOverlayView.h"
#include "ui/overlay/RecordingOverlayWindow.h"

#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>

#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, ...) break its templates.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>

using namespace std::chrono_literals;

namespace {

// The test's own look at the X server.
class XServer {
public:
    XServer()
        : m_display(XOpenDisplay(nullptr))
    {
    }
    ~XServer()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    unsigned long activeWindow() const
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        unsigned long window = 0;
        if (XGetWindowProperty(m_display, DefaultRootWindow(m_display),
                               XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False), 0, 1, False, XA_WINDOW, &type,
                               &format, &count, &after, &data) == Success &&
            data) {
            if (count == 1)
                window = *reinterpret_cast<unsigned long*>(data);
            XFree(data);
        }
        return window;
    }

    // How many rectangles the window's input shape has (0 = no input at all).
    int inputShapeRectangles(unsigned long window) const
    {
        int count = -1;
        int ordering = 0;
        XRectangle* rectangles = XShapeGetRectangles(m_display, window, ShapeInput, &count, &ordering);
        if (rectangles)
            XFree(rectangles);
        return count;
    }

    QPoint windowPosition(unsigned long window) const
    {
        int x = 0;
        int y = 0;
        Window child = 0;
        XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
        return {x, y};
    }

    QImage grab(QRect area) const
    {
        XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), area.x(), area.y(),
                                  static_cast<unsigned>(area.width()), static_cast<unsigned>(area.height()), AllPlanes,
                                  ZPixmap);
        QImage result(area.size(), QImage::Format_RGB32);
        if (!image)
            return {};
        for (int y = 0; y < area.height(); ++y) {
            for (int x = 0; x < area.width(); ++x)
                result.setPixel(x, y, static_cast<QRgb>(XGetPixel(image, x, y)) | 0xff000000U);
        }
        XDestroyImage(image);
        return result;
    }

    void click(QPoint at)
    {
        XTestFakeMotionEvent(m_display, -1, at.x(), at.y(), CurrentTime);
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
        XSync(m_display, False);
    }

    void movePointer(QPoint to)
    {
        XTestFakeMotionEvent(m_display, -1, to.x(), to.y(), CurrentTime);
        XSync(m_display, False);
    }

private:
    Display* m_display;
};

void runFor(std::chrono::milliseconds time)
{
    TextFieldProcess::pollUntil([] { return false; }, time);
}

bool tinted(QRgb pixel)
{
    // Teal: green and blue well above red.
    return qGreen(pixel) > qRed(pixel) + 30 && qBlue(pixel) > qRed(pixel) + 30;
}

// Runs the test with or without a compositing manager of its own.
class FeedbackDesktopTest : public testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        const bool wanted = GetParam();
        if (wanted && !compositing.isCompositing()) {
            const QString xcompmgr = QStandardPaths::findExecutable(QStringLiteral("xcompmgr"));
            if (xcompmgr.isEmpty())
                GTEST_SKIP() << "xcompmgr is not installed";
            compositor.start(xcompmgr, {QStringLiteral("-n")});
            ASSERT_TRUE(TextFieldProcess::pollUntil([&] { return compositing.isCompositing(); }, 5s));
        }
        if (!wanted && compositing.isCompositing())
            GTEST_SKIP() << "the test desktop runs a compositing manager";
        ASSERT_TRUE(field.start());
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        middle = screen.center();
        // The field's window across the middle of the screen.
        field.send(QStringLiteral("place %1 %2 1000 80").arg(middle.x() - 500).arg(middle.y() - 40));
        field.send(QStringLiteral("activate"));
        runFor(400ms);
        ASSERT_TRUE(field.waitForActive());
    }

    void TearDown() override
    {
        field.stop();
        if (compositor.state() != QProcess::NotRunning) {
            compositor.terminate();
            compositor.waitForFinished(3000);
            TextFieldProcess::pollUntil([&] { return !compositing.isCompositing(); }, 3s);
        }
    }

    X11CompositingProbe compositing;
    QProcess compositor;
    TextFieldProcess field;
    QtTimerSource timers;
    XServer x;
    QPoint middle;
};

TEST_P(FeedbackDesktopTest, TheFieldKeepsTheFocusTypingAndClicks)
{
    AtspiCaretLocator caret;
    RecordingOverlayWindow overlay(timers, compositing);
    CursorBadge badge(timers, caret, compositing);
    overlay.show();
    badge.show();
    runFor(500ms);
    ASSERT_TRUE(overlay.view() && overlay.view()->isVisible());
    ASSERT_TRUE(badge.view() && badge.view()->isVisible());
    EXPECT_EQ(overlay.view()->isTranslucent(), GetParam());

    // Neither window takes a key or a mouse event.
    EXPECT_EQ(x.inputShapeRectangles(overlay.view()->winId()), 0);
    EXPECT_EQ(x.inputShapeRectangles(badge.view()->winId()), 0);
    EXPECT_TRUE(field.isActive());
    EXPECT_EQ(x.activeWindow(), field.window());

    FakeUserKeyboard keyboard;
    keyboard.tap(XK_a);
    keyboard.tap(XK_b);
    EXPECT_TRUE(field.waitForText(QStringLiteral("ab")));
    x.click(middle);
    const QString click = field.waitForLine(QStringLiteral("CLICK "));
    EXPECT_FALSE(click.isEmpty()) << "the click in the middle of the screen did not reach the field";

    overlay.showProcessing();
    badge.showProcessing();
    runFor(400ms);
    keyboard.tap(XK_c);
    EXPECT_TRUE(field.waitForText(QStringLiteral("abc")));
    EXPECT_TRUE(field.isActive());
    EXPECT_EQ(x.activeWindow(), field.window());

    overlay.hide();
    badge.hide();
    EXPECT_TRUE(TextFieldProcess::pollUntil([&] { return !overlay.view()->isVisible(); }, 2s));
    EXPECT_TRUE(TextFieldProcess::pollUntil([&] { return !badge.view()->isVisible(); }, 3s));
    EXPECT_TRUE(field.isActive());
}

TEST_P(FeedbackDesktopTest, TheMiddleStaysAsItWasAndTheEdgesAreTinted)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect centre(middle - QPoint(150, 100), QSize(300, 200));
    const QPoint top(screen.center().x(), 1);
    const QPoint left(1, screen.center().y() + 100);
    const QImage middleBefore = x.grab(centre);
    const QRgb topBefore = x.grab(QRect(top, QSize(1, 1))).pixel(0, 0);

    RecordingOverlayWindow overlay(timers, compositing);
    overlay.show();
    runFor(700ms);
    EXPECT_EQ(x.grab(centre), middleBefore);
    const QRgb topNow = x.grab(QRect(top, QSize(1, 1))).pixel(0, 0);
    const QRgb leftNow = x.grab(QRect(left, QSize(1, 1))).pixel(0, 0);
    EXPECT_NE(topNow, topBefore);
    EXPECT_TRUE(tinted(topNow)) << std::hex << topNow;
    EXPECT_TRUE(tinted(leftNow)) << std::hex << leftNow;

    overlay.showProcessing();
    runFor(600ms);
    EXPECT_EQ(x.grab(centre), middleBefore);
    overlay.hide();
    runFor(400ms);
    EXPECT_EQ(x.grab(QRect(top, QSize(1, 1))).pixel(0, 0), topBefore);
}

INSTANTIATE_TEST_SUITE_P(Compositing, FeedbackDesktopTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("WithCompositor") : std::string("WithoutCompositor");
                         });

// The badge beside the caret of an accessible Qt field.
TEST(BadgeDesktopTest, StandsRightOfTheCaretOrBelowThePointer)
{
    // The field's process exposes its caret on the accessibility bus.
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    AtspiCaretLocator caret;
    X11CompositingProbe compositing;
    QtTimerSource timers;
    XServer x;
    TextFieldProcess field;
    ASSERT_TRUE(field.start());
    FakeUserKeyboard keyboard;
    for (unsigned long key : {XK_h, XK_a, XK_l, XK_l, XK_o})
        keyboard.tap(key);
    ASSERT_TRUE(field.waitForText(QStringLiteral("hallo")));
    field.send(QStringLiteral("caret"));
    const QStringList reported = field.waitForLine(QStringLiteral("CARET ")).split(' ');
    ASSERT_EQ(reported.size(), 5);
    const QRect caretRect(reported[1].toInt(), reported[2].toInt(), reported[3].toInt(), reported[4].toInt());
    // Qt reports the area it repaints for the caret: 5 px either side of
    // the caret's line and a little taller than the text. The badge stands
    // 4 px right of the line, its bottom within the caret's height.
    const int caretLine = caretRect.center().x() + 1;
    CursorBadge badge(timers, caret, compositing);
    badge.show();
    QPoint at;
    const bool near = TextFieldProcess::pollUntil(
        [&] {
            at = x.windowPosition(badge.view()->winId());
            const int bottom = at.y() + BadgePlacement::badgeSize;
            return std::abs(at.x() - (caretLine + BadgePlacement::caretGap)) <= 5 && bottom > caretRect.top() + 4 &&
                   bottom <= caretRect.bottom() + 1;
        },
        5s);
    EXPECT_TRUE(near) << "badge at " << at.x() << "," << at.y() << ", caret " << caretRect.x() << ","
                      << caretRect.y() << " " << caretRect.width() << "x" << caretRect.height();
    badge.hide();
    runFor(300ms);

    // No caret: the focus is on the window itself.
    field.send(QStringLiteral("blur"));
    runFor(300ms);
    x.movePointer(QPoint(300, 300));
    badge.show();
    const QPoint pointerPlace = BadgePlacement::originForPointer(QPoint(300, 300));
    EXPECT_TRUE(TextFieldProcess::pollUntil([&] { return x.windowPosition(badge.view()->winId()) == pointerPlace; }, 3s));
    runFor(300ms);
    EXPECT_EQ(x.windowPosition(badge.view()->winId()), pointerPlace);
    EXPECT_TRUE(field.isActive());
}

} // namespace
