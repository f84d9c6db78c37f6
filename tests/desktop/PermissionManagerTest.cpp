#include "DesktopFakes.h"

#include "desktop/PermissionManager.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

TEST(PermissionManagerTest, ChecksAllThreeInCaseOrder)
{
    FakePermissionProbe probe;
    PermissionManager manager(probe, nullptr);
    EXPECT_EQ(manager.checkAllPermissions(),
              (PermissionStatusList{{Permission::microphone, false},
                                    {Permission::accessibility, false},
                                    {Permission::inputMonitoring, false}}));
    probe.trusted = true;
    probe.inputMonitoring = true;
    EXPECT_EQ(manager.checkAllPermissions(),
              (PermissionStatusList{{Permission::microphone, false},
                                    {Permission::accessibility, true},
                                    {Permission::inputMonitoring, true}}));
}

TEST(PermissionManagerTest, MicrophoneRequestRunsAsALaterTask)
{
    FakePermissionProbe probe;
    int requests = 0;
    PermissionManager manager(probe, [&] { ++requests; });
    manager.requestAccess(Permission::microphone);
    EXPECT_EQ(requests, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(requests, 1);
}

TEST(PermissionManagerTest, InputPermissionRequestsGoToTheProbe)
{
    FakePermissionProbe probe;
    PermissionManager manager(probe, nullptr);
    manager.requestAccess(Permission::accessibility);
    manager.requestAccess(Permission::inputMonitoring);
    manager.openAccessibilitySettings();
    QCoreApplication::processEvents();
    EXPECT_EQ(probe.accessibilityPrompts, 1);
    EXPECT_EQ(probe.inputMonitoringRequests, 1);
    EXPECT_EQ(probe.settingsOpened, 1);
}

TEST(PermissionTest, NamesAndReasons)
{
    EXPECT_EQ(Permissions::rawValue(Permission::inputMonitoring), QStringLiteral("Eingabeüberwachung"));
    EXPECT_EQ(Permissions::reasonText(Permission::microphone),
              QStringLiteral("Wird benötigt, um deine Stimme für das Diktat aufzunehmen."));
}

} // namespace
