#include "foundation/DiagnosticService.h"

#include <gtest/gtest.h>

#include "fakes/FakeAccessibilityTrust.h"
#include "fakes/FakeWorkspace.h"
#include "fakes/TestEnvironment.h"
#include "shell/PermissionManager.h"

namespace quorvel {
namespace {

TEST(DiagnosticServiceTest, StartsEmptyAndKeepsWhatIsRegistered) {
    TestEnvironment env;
    FakeAccessibilityTrust trust;
    FakeWorkspace workspace;
    PermissionManager::configure(&trust, &workspace, &env.loop);

    DiagnosticService diagnostics;
    EXPECT_EQ(diagnostics.keyboardController(), nullptr);
    EXPECT_EQ(diagnostics.permissionService(), nullptr);
    const auto created = env.logEntriesContaining("DiagnosticService initialized");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].level, LogLevel::info);
    EXPECT_EQ(created[0].category, "App");

    diagnostics.registerServices(nullptr, &PermissionManager::shared());
    EXPECT_EQ(diagnostics.permissionService(), &PermissionManager::shared());
    EXPECT_EQ(diagnostics.keyboardController(), nullptr);
    const auto registered = env.logEntriesContaining("Services registered with DiagnosticService");
    ASSERT_EQ(registered.size(), 1u);
    EXPECT_EQ(registered[0].category, "App");

    PermissionManager::configure(nullptr, nullptr, nullptr);
}

}  // namespace
}  // namespace quorvel
