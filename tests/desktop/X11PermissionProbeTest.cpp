// What the permissions mean on the test desktop: XTest and XInput2 are there,
// and the sound server's default microphone opens.
#include "os/linux/QtAudioInput.h"
#include "os/x11/X11PermissionProbe.h"

#include <gtest/gtest.h>

TEST(X11PermissionProbe, TestDesktopGrantsEverything)
{
    QtAudioInput microphone;
    int helpShown = 0;
    X11PermissionProbe probe(microphone, [&] { ++helpShown; });
    EXPECT_TRUE(probe.isProcessTrusted());
    EXPECT_TRUE(probe.inputMonitoringGranted());
    EXPECT_TRUE(probe.microphoneAuthorized());
    probe.promptForAccessibility();
    EXPECT_EQ(helpShown, 0);
    probe.openAccessibilitySettings();
    EXPECT_EQ(helpShown, 1);
}
