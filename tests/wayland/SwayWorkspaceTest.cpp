#include "os/wayland/SwayIpc.h"
#include "os/wayland/SwayWorkspace.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// A get_tree answer cut down to what the workspace reads: a tiled Wayland
// window, a floating XWayland window, a container between them.
const char* kTree = R"({"id": 1, "type": "root", "focused": false, "nodes": [
  {"id": 3, "type": "output", "focused": false, "nodes": [
    {"id": 4, "type": "workspace", "focused": false, "nodes": [
      {"id": 8, "type": "con", "focused": false, "nodes": [
        {"id": 5, "type": "con", "app_id": "foot", "pid": 100, "focused": %1, "nodes": [],
         "rect": {"x": 0, "y": 0, "width": 640, "height": 800},
         "window_rect": {"x": 2, "y": 24, "width": 636, "height": 774}}]}],
     "floating_nodes": [
      {"id": 7, "type": "floating_con", "app_id": null, "pid": 200, "focused": %2,
       "window_properties": {"class": "Firefox"}, "nodes": [],
       "rect": {"x": 1380, "y": 150, "width": 400, "height": 300},
       "window_rect": {"x": 0, "y": 0, "width": 400, "height": 300}}]}]}]})";

QJsonObject tree(bool footFocused, bool firefoxFocused)
{
    return QJsonDocument::fromJson(QString::fromLatin1(kTree)
                                       .arg(footFocused ? "true" : "false", firefoxFocused ? "true" : "false")
                                       .toUtf8())
        .object();
}

TEST(SwayWorkspace, FocusedWindowIsFoundTiledAndFloating)
{
    const auto foot = SwayWorkspace::focusedWindow(tree(true, false));
    ASSERT_TRUE(foot);
    EXPECT_EQ(*foot, (RunningApplication{.window = 5, .processIdentifier = 100, .bundleIdentifier = "foot"}));
    const auto firefox = SwayWorkspace::focusedWindow(tree(false, true));
    ASSERT_TRUE(firefox);
    EXPECT_EQ(*firefox, (RunningApplication{.window = 7, .processIdentifier = 200, .bundleIdentifier = "Firefox"}));
    // Focus on an empty workspace: no window in front.
    EXPECT_FALSE(SwayWorkspace::focusedWindow(tree(false, false)));
}

TEST(SwayWorkspace, FocusedWindowContentIsItsRectMovedByItsWindowRect)
{
    EXPECT_EQ(SwayWorkspace::focusedWindowContent(tree(true, false)), QRect(2, 24, 636, 774));
    EXPECT_EQ(SwayWorkspace::focusedWindowContent(tree(false, true)), QRect(1380, 150, 400, 300));
    EXPECT_FALSE(SwayWorkspace::focusedWindowContent(tree(false, false)));
}

TEST(SwayWorkspace, OnlyWindowsCountAsPresent)
{
    EXPECT_TRUE(SwayWorkspace::containsWindow(tree(false, false), 5));
    EXPECT_TRUE(SwayWorkspace::containsWindow(tree(false, false), 7));
    EXPECT_FALSE(SwayWorkspace::containsWindow(tree(false, false), 8)); // a container
    EXPECT_FALSE(SwayWorkspace::containsWindow(tree(false, false), 9));
}

TEST(SwayWorkspace, UnreachableSwayKnowsNothingAndMovesNothing)
{
    SwayWorkspace workspace(SwayIpc(QStringLiteral("/nonexistent/sway-ipc.sock")));
    const RunningApplication app{.window = 5, .processIdentifier = 100, .bundleIdentifier = "foot"};
    EXPECT_FALSE(workspace.frontmostApplication());
    EXPECT_FALSE(workspace.isActive(app));
    EXPECT_FALSE(workspace.isTerminated(app));
    workspace.activate(app);
}

TEST(SwayIpc, FrameCarriesMagicLengthAndType)
{
    const QByteArray frame = SwayIpc::frame(SwayIpc::Message::runCommand, "focus");
    ASSERT_EQ(frame.size(), 6 + 8 + 5);
    EXPECT_TRUE(frame.startsWith("i3-ipc"));
    EXPECT_EQ(frame.mid(6, 4), QByteArray("\x05\0\0\0", 4));
    EXPECT_EQ(frame.mid(10, 4), QByteArray("\0\0\0\0", 4));
    EXPECT_TRUE(frame.endsWith("focus"));
}

} // namespace
