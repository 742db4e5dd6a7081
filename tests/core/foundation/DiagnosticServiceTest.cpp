/*
 * Checks that a DiagnosticService holds no keyboard controller or permission service until
 * registerServices is called, returns exactly the pointers it was given, and drops both on
 * forgetServices. It logs one info entry under "App" when it is created and one when services are
 * registered. The fakes and settings are built first, in this order, because the keyboard
 * controller and the shared PermissionManager take references to the objects built before them.
 */
#include "foundation/DiagnosticService.h"

#include <gtest/gtest.h>

#include "fakes/FakeAccessibilityTrust.h"
#include "fakes/FakeAlerts.h"
#include "fakes/FakeAppearance.h"
#include "fakes/FakeKeyMonitors.h"
#include "fakes/FakeWorkspace.h"
#include "fakes/TestEnvironment.h"
#include "foundation/AppSettings.h"
#include "shell/KeyboardController.h"
#include "shell/KeystrokeSynthesisFlag.h"
#include "shell/PermissionManager.h"

namespace quorvel {
namespace {

TEST(DiagnosticServiceTest, StartsEmptyAndKeepsWhatIsRegisteredUntilItForgetsIt) {
    TestEnvironment env;
    FakeKeyMonitors monitors;
    FakeWorkspace workspace;
    FakeAccessibilityTrust trust;
    FakeAlerts alerts;
    FakeAppearance appearance;
    KeystrokeSynthesisFlag flag{env.loop};
    AppSettings settings{env.preferences, env.loop, appearance};
    KeyboardController keyboard{nullptr, settings, {monitors, workspace, trust, env.loop, env.clock, flag}};
    PermissionManager::configure(&trust, &workspace, &alerts, &env.loop);

    DiagnosticService diagnostics;
    EXPECT_EQ(diagnostics.keyboardController(), nullptr);
    EXPECT_EQ(diagnostics.permissionService(), nullptr);
    const auto created = env.logEntriesContaining("DiagnosticService initialized");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].level, LogLevel::info);
    EXPECT_EQ(created[0].category, "App");

    diagnostics.registerServices(&keyboard, &PermissionManager::shared());
    EXPECT_EQ(diagnostics.keyboardController(), &keyboard);
    EXPECT_EQ(diagnostics.permissionService(), &PermissionManager::shared());
    const auto registered = env.logEntriesContaining("Services registered with DiagnosticService");
    ASSERT_EQ(registered.size(), 1u);
    EXPECT_EQ(registered[0].level, LogLevel::info);
    EXPECT_EQ(registered[0].category, "App");

    diagnostics.forgetServices();
    EXPECT_EQ(diagnostics.keyboardController(), nullptr);
    EXPECT_EQ(diagnostics.permissionService(), nullptr);
    // The shared PermissionManager still points at this test's fakes, which are destroyed when the
    // test ends, so it is reset to nulls before they go.
    PermissionManager::configure(nullptr, nullptr, nullptr, nullptr);
}

}  // namespace
}  // namespace quorvel
