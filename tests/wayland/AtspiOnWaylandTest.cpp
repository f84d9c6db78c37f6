// The window the accessibility bus reports active with native Wayland
// programs, as on GNOME and KDE where the X server never sees them: Qt
// fields under the headless sway, the focus moved by sway's IPC.
#include "BusActiveWindowCheck.h"

#include "os/wayland/SwayWorkspace.h"

#include <QProcessEnvironment>

TEST(AtspiOnWayland, FollowsTheActiveWindowOfNativeWaylandPrograms)
{
    SwayWorkspace sway(SwayIpc(QProcessEnvironment::systemEnvironment().value(QStringLiteral("SWAYSOCK"))));
    checkThatTheBusFollowsTheActiveWindow(sway);
}
