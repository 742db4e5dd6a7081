/*
 * Tests the shared PermissionManager singleton, configured with fake trust, workspace, alerts and
 * main loop. The tests cover the check at configuration, polling, checks on app activation,
 * explicit requests and the alert. Changes show up through the hasAccessibilityPermission value,
 * through callbacks called in registration order, and through log entries and analytics events.
 * The fixture sets the fake trust before configuring, because configuration checks trust at once.
 */
#include "shell/PermissionManager.h"

#include <gtest/gtest.h>

#include "fakes/FakeAccessibilityTrust.h"
#include "fakes/FakeAlerts.h"
#include "fakes/FakeWorkspace.h"
#include "fakes/TestEnvironment.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;

class PermissionManagerTest : public ::testing::Test {
protected:
    // Clears the singleton's ports before the fixture's fakes are destroyed, so the shared
    // instance keeps no pointers to them between tests.
    ~PermissionManagerTest() override { PermissionManager::configure(nullptr, nullptr, nullptr, nullptr); }

    PermissionManager& manager(bool trustedAtLaunch) {
        trust.trusted = trustedAtLaunch;
        // Trust is set just before configuring, because the first check happens here. A trusted
        // launch is already logged as a change at this point, with 0 callbacks registered.
        PermissionManager::configure(&trust, &workspace, &alerts, &env.loop);
        return PermissionManager::shared();
    }

    std::size_t events(std::string_view name) { return env.capturedAnalyticsEvents(name).size(); }

    TestEnvironment env;
    FakeAccessibilityTrust trust;
    FakeWorkspace workspace;
    FakeAlerts alerts;
};

// Even with no callbacks, a trusted launch counts as a change from not granted, so it is logged
// and sends permission_granted with type "accessibility".
TEST_F(PermissionManagerTest, AProcessTrustedAtLaunchAnnouncesTheGrantToAnEmptyCallbackList) {
    PermissionManager& permissions = manager(true);
    EXPECT_TRUE(permissions.hasAccessibilityPermission.get());
    EXPECT_EQ(env.logEntriesContaining("Accessibility permission changed: granted").size(), 1u);
    EXPECT_EQ(env.logEntriesContaining("Notifying 0 callbacks of permission change").size(), 1u);
    const auto granted = env.capturedAnalyticsEvents("permission_granted");
    ASSERT_EQ(granted.size(), 1u);
    EXPECT_EQ(std::get<std::string>(granted[0].properties.at("type")), "accessibility");
    EXPECT_EQ(&PermissionManager::shared(), &permissions) << "one shared instance";
}

// The starting value is already false, so an untrusted launch is no change and produces no log
// entry or permission_denied event.
TEST_F(PermissionManagerTest, AProcessNotTrustedAtLaunchAnnouncesNothing) {
    PermissionManager& permissions = manager(false);
    EXPECT_FALSE(permissions.hasAccessibilityPermission.get());
    EXPECT_TRUE(env.logEntriesContaining("Accessibility permission changed").empty());
    EXPECT_EQ(events("permission_denied"), 0u);
}

TEST_F(PermissionManagerTest, ThePollSeesGrantAndRevocationAndCallsEveryCallbackInOrder) {
    PermissionManager& permissions = manager(false);
    std::vector<std::string> calls;
    permissions.addPermissionChangeCallback([&](bool granted) { calls.push_back(granted ? "a:true" : "a:false"); });
    permissions.addPermissionChangeCallback([&](bool granted) { calls.push_back(granted ? "b:true" : "b:false"); });
    permissions.startMonitoringPermissions();
    EXPECT_EQ(env.logEntriesContaining("Starting permission monitoring").size(), 1u);

    // Nothing changes in the first 1500 ms. After trust turns on, the poll reports it within the
    // next second, once to each callback.
    env.loop.advance(1500ms);
    EXPECT_TRUE(calls.empty());
    trust.trusted = true;
    env.loop.advance(1000ms);
    // Callbacks run in the order they were added.
    EXPECT_EQ(calls, (std::vector<std::string>{"a:true", "b:true"}));
    EXPECT_EQ(env.logEntriesContaining("Notifying 2 callbacks of permission change").size(), 1u);
    EXPECT_EQ(events("permission_granted"), 1u);

    trust.trusted = false;
    // Revocation is reported the same way, as a separate "revoked" log entry and a
    // permission_denied event.
    env.loop.advance(1000ms);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:true", "b:true", "a:false", "b:false"}));
    EXPECT_EQ(env.logEntriesContaining("Accessibility permission changed: revoked").size(), 1u);
    EXPECT_EQ(events("permission_denied"), 1u);
}

TEST_F(PermissionManagerTest, TheSecondStartDoesNothingAndAStoppedPollChecksOnlyOnActivation) {
    PermissionManager& permissions = manager(false);
    // A second start while monitoring neither logs nor starts another poll, but each stop call
    // logs, even when already stopped.
    permissions.startMonitoringPermissions();
    permissions.startMonitoringPermissions();
    EXPECT_EQ(env.logEntriesContaining("Starting permission monitoring").size(), 1u);
    permissions.stopMonitoring();
    permissions.stopMonitoring();
    EXPECT_EQ(env.logEntriesContaining("Stopping permission monitoring").size(), 2u);
    EXPECT_FALSE(permissions.isMonitoring());

    trust.trusted = true;
    // With polling stopped, five seconds of granted trust go unseen.
    env.loop.advance(5s);
    EXPECT_FALSE(permissions.hasAccessibilityPermission.get());

    // Activation only queues the check, so the stored value changes after the loop runs.
    workspace.didBecomeActive.emit();
    EXPECT_FALSE(permissions.hasAccessibilityPermission.get()) << "the check runs in a queued task";
    env.loop.runUntilIdle();
    EXPECT_TRUE(permissions.hasAccessibilityPermission.get());
    EXPECT_EQ(env.logEntriesContaining("App became active, checking permissions").size(), 1u);
    EXPECT_EQ(env.logEntriesContaining("Accessibility permission changed: granted").size(), 1u);
}

TEST_F(PermissionManagerTest, ARequestStoresTheAnswerSilentlyAndPointsToTheSettingsWhenNotTrusted) {
    PermissionManager& permissions = manager(false);
    std::vector<bool> calls;
    permissions.addPermissionChangeCallback([&](bool granted) { calls.push_back(granted); });

    // An untrusted request prompts once, tries the settings pane URL, logs that no pane exists and
    // returns false.
    EXPECT_FALSE(permissions.requestAccessibilityPermission());
    EXPECT_EQ(trust.promptCount, 1);
    EXPECT_EQ(trust.openedSettings, std::vector<std::string>{PermissionManager::kAccessibilityPaneUrl});
    EXPECT_EQ(env.logEntriesContaining("No Accessibility settings pane on this system").size(), 1u);

    trust.trusted = true;
    // A trusted request returns true and stores it without opening settings. Because the stored
    // value is already true, the later check finds no change, so there is no callback, log entry
    // or event.
    EXPECT_TRUE(permissions.requestAccessibilityPermission());
    EXPECT_TRUE(permissions.hasAccessibilityPermission.get());
    EXPECT_EQ(trust.openedSettings.size(), 1u) << "a trusted process opens nothing";
    permissions.checkAccessibilityPermission();
    EXPECT_TRUE(calls.empty()) << "the request's answer is never announced, and the check then sees no change";
    EXPECT_TRUE(env.logEntriesContaining("Accessibility permission changed").empty());
    EXPECT_EQ(events("permission_granted"), 0u);
}

// No settings page grants the permission on Linux: the alert says what it depends on
// and opens nothing, whichever way it is closed.
TEST_F(PermissionManagerTest, ThePermissionAlertSaysWhatTheSessionNeedsAndOpensNothing) {
    PermissionManager& permissions = manager(false);
    // Answer 0 picks the first button, and an empty answer closes the alert without a choice. Both
    // must open nothing.
    for (const std::optional<std::size_t> answer : {std::optional<std::size_t>{0}, std::optional<std::size_t>{}}) {
        alerts.answer = answer;
        permissions.showPermissionAlert();
    }

    // One alert per call. Both have the same content, so only the first is examined.
    ASSERT_EQ(alerts.shown.size(), 2u);
    const Alert& alert = alerts.shown[0];
    EXPECT_EQ(alert.style, AlertStyle::informational);
    EXPECT_EQ(alert.messageText, "Accessibility Permission Required");
    EXPECT_EQ(alert.informativeText,
              "Quorvel needs an X11 session with the XTEST and XInput 2 extensions to:\n"
              "\xE2\x80\xA2 Insert text into other applications\n"
              "\xE2\x80\xA2 Detect the active application\n"
              "\xE2\x80\xA2 Position text at your cursor\n"
              "\n"
              "This session does not offer them (a Wayland session, or an X server without XTEST), and no "
              "setting can grant them. Log in to an X11 session (often named \"on Xorg\" or \"X11\" at the "
              "login screen) and start Quorvel again.");
    EXPECT_EQ(alert.buttonTitles, std::vector<std::string>{"OK"});
    EXPECT_TRUE(trust.openedSettings.empty());
    // The alert does not go through the settings-pane path, so that path's log entry never
    // appears.
    EXPECT_TRUE(env.logEntriesContaining("No Accessibility settings pane on this system").empty());
}

TEST_F(PermissionManagerTest, ThePermissionAlertNeitherChecksNorStoresThePermission) {
    PermissionManager& permissions = manager(false);
    std::vector<bool> calls;
    permissions.addPermissionChangeCallback([&](bool granted) { calls.push_back(granted); });
    // Trust is granted before the alerts, to show that neither showing nor answering them reads
    // it.
    trust.trusted = true;
    // Answer 1 lies past the single OK button, and the result is still unchanged.
    for (const std::optional<std::size_t> answer : {std::optional<std::size_t>{0}, std::optional<std::size_t>{1}}) {
        alerts.answer = answer;
        permissions.showPermissionAlert();
        env.loop.runUntilIdle();
    }
    // The stored value stays false even after the queued tasks have run, and no prompt was made.
    EXPECT_FALSE(permissions.hasAccessibilityPermission.get());
    EXPECT_EQ(trust.promptCount, 0);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(env.logEntriesContaining("Accessibility permission changed").empty());
}

}  // namespace
}  // namespace quorvel
