// The window the accessibility bus reports active, against real Qt programs
// on the test desktop: on GNOME and KDE it is the only word on native
// Wayland programs, whose windows the X server never sees. Qt under X11
// tells a deactivation only some 400 ms late, which the check's quick switch
// back runs into.
#include "BusActiveWindowCheck.h"

#include "os/x11/X11Workspace.h"

TEST(AtspiSessionTest, FollowsTheActiveWindowFromProgramToProgram)
{
    X11Workspace x11;
    checkThatTheBusFollowsTheActiveWindow(x11);
}
