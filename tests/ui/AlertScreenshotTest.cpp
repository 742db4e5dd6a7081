// Renders alerts offscreen to PNG files under the build tree's screenshots/, light and
// dark: a long explanation, a path to open by hand, and a question whose first button resets.
#include <gtest/gtest.h>

#include "QtAlerts.h"
#include "Screenshot.h"
#include "fakes/FakeAlerts.h"
#include "shell/OpeningLocations.h"
#include "shell/PermissionManager.h"

namespace quorvel {
namespace {

void saveAlertScreenshots(const QString& name, const Alert& alert) {
    EXPECT_EQ(saveScreenshots(name, [&] { return QtAlerts::makeBox(alert); }).size(), 2);
}

TEST(AlertScreenshotTest, PermissionAlert) {
    saveAlertScreenshots("alert-permission", {AlertStyle::informational,
                                              PermissionManager::kAlertMessageText,
                                              PermissionManager::kAlertInformativeText,
                                              {PermissionManager::kAlertOkButton}});
}

TEST(AlertScreenshotTest, ALocationNothingCouldOpen) {
    FakeAlerts alerts;
    showUnopenedLocation(alerts, "Could Not Open the Debug Logs",
                         "/run/user/1000/quorvel/debug-logs/quorvel_debug_logs_1765729812.5.txt");
    ASSERT_EQ(alerts.shown.size(), 1u);
    saveAlertScreenshots("alert-unopened-location", alerts.shown[0]);
}

TEST(AlertScreenshotTest, AQuestion) {
    saveAlertScreenshots("alert-question", {AlertStyle::informational,
                                            "Reset Keyboard Shortcuts",
                                            "This will re-register the global keyboard shortcut monitors.",
                                            {"Reset", "Cancel"}});
}

}  // namespace
}  // namespace quorvel
