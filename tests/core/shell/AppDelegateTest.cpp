/*
 * Tests AppDelegate's launch, onboarding hand-off, crash reporter start, app activation,
 * termination and menu-bar prompt selection against the ShellTestbed fakes. Results are read from
 * fake monitors, the trust prompt count, settings, captured analytics calls and the order of log
 * entries. The helpers advance or drain the fake event loop before reading, because much of the
 * delegate's work is queued or delayed.
 */
#include "shell/AppDelegate.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/NotificationCenter.h"
#include "fakes/ShellTestbed.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;

class AppDelegateTest : public ::testing::Test, protected ShellTestbed {
protected:
    // Launches with onboarding completed earlier, unless the test says otherwise.
    void launch(bool onboardingCompleted = true) {
        // The delegate reads this flag during launch, so it has to be set before the call below.
        settings.hasCompletedOnboarding.set(onboardingCompleted);
        delegate.applicationDidFinishLaunching();
    }

    std::vector<std::string> eventNames() {
        // Analytics events are handed to the client only after this delay. Each call therefore
        // moves the fake clock forward as a side effect.
        env.loop.advance(AnalyticsService::handOverDelay);
        std::vector<std::string> names;
        for (const auto& each : env.analyticsClient.captured) names.push_back(each.event);
        return names;
    }
    bool sent(const std::string& event) {
        const auto names = eventNames();
        return std::find(names.begin(), names.end(), event) != names.end();
    }
    // Position of the first log entry containing each text, in the order logged.
    std::vector<std::size_t> logPositions(const std::vector<std::string>& texts) {
        // Queued log writes land only once the loop is idle.
        env.loop.runUntilIdle();
        const auto& logs = LogService::shared().logs();
        std::vector<std::size_t> positions;
        for (const auto& text : texts) {
            const auto found = std::find_if(logs.begin(), logs.end(), [&](const LogEntry& entry) {
                return entry.message.find(text) != std::string::npos;
            });
            // Text that is never logged gets position logs.size() and a failure, so an is_sorted
            // check over these positions proves the logging order.
            positions.push_back(static_cast<std::size_t>(found - logs.begin()));
            EXPECT_NE(found, logs.end()) << text;
        }
        return positions;
    }
    // Checks that a panel exists first, so panel() is only called when there is one.
    bool paletteShown() const { return !paletteWindows.panels.empty() && paletteWindows.panel().isVisible(); }

    std::string addSlotPrompt(const std::string& title, std::int64_t slot) {
        Prompt prompt(env.uuids, env.uuids.newUuid(), title, title + " text", {}, std::nullopt,
                      Enhancement::standard(PlacementMode::cursor), false, false, slot, env.clock.now(),
                      env.clock.now(), 0, {}, 0);
        // Goes through the store's normal add path, unlike the raw list edits in other tests, and
        // expects it to be accepted.
        EXPECT_TRUE(store.addPrompt(prompt).accepted());
        return prompt.id();
    }
};

TEST_F(AppDelegateTest, ALaunchAfterOnboardingWiresEverythingAndInstallsTheMonitorsAtOnce) {
    launch();

    EXPECT_TRUE(keyboard.hasGlobalMonitor());
    EXPECT_TRUE(keyboard.hasLocalMonitor());
    EXPECT_EQ(onboarding.shownCount, 0);
    // The launch counter goes from its starting value of 0 to 1, and that first count is what
    // produces "first_launch" below.
    EXPECT_EQ(settings.launchCount.get(), 1);
    EXPECT_EQ(trust.promptCount, 1) << "the permission is asked for once";
    EXPECT_TRUE(PermissionManager::shared().isMonitoring());
    EXPECT_EQ(diagnostics.keyboardController(), &keyboard);
    EXPECT_EQ(diagnostics.permissionService(), &PermissionManager::shared());
    const auto positions =
        logPositions({"Application launched", "Controllers registered with ServiceCoordinator",
                      "Services registered with ServiceCoordinator", "Services registered with DiagnosticService",
                      "Service coordination setup completed", "Starting application setup",
                      "Onboarding already completed", "Application setup completed successfully"});
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));

    // Two seconds passing without a palette shows that an ordinary launch never opens it on its
    // own.
    env.loop.advance(2s);
    EXPECT_FALSE(paletteShown()) << "only a launch that showed onboarding opens the palette";
    const auto names = eventNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "first_launch"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "session_started"), names.end());
}

TEST_F(AppDelegateTest, EveryLaterLaunchIsAnAppLaunch) {
    // One earlier launch makes this the second, so it is reported as "app_launched".
    settings.launchCount.set(1);
    launch();
    EXPECT_EQ(settings.launchCount.get(), 2);
    EXPECT_TRUE(sent("app_launched"));
    EXPECT_FALSE(sent("first_launch"));
}

TEST_F(AppDelegateTest, AFirstLaunchWaitsForOnboardingThenInstallsTheMonitorsAndOpensThePaletteLater) {
    launch(false);

    ASSERT_TRUE(onboarding.isShown());
    // The launch is counted before onboarding is shown, but both the monitors and the permission
    // prompt wait until onboarding is finished.
    EXPECT_EQ(settings.launchCount.get(), 1) << "counted before the onboarding window opens";
    EXPECT_FALSE(keyboard.hasGlobalMonitor());
    EXPECT_EQ(trust.promptCount, 0);
    EXPECT_FALSE(sent("first_launch"));

    // Time spent in onboarding must not count toward the palette delay, which starts from
    // onboarding's end.
    env.loop.advance(10s);
    settings.hasCompletedOnboarding.set(true);
    onboarding.finish();
    EXPECT_TRUE(keyboard.hasGlobalMonitor());
    EXPECT_EQ(trust.promptCount, 1);
    EXPECT_TRUE(setup.justCompletedOnboarding());

    // Boundary check: the palette is still hidden 1 ms before the delay ends and visible exactly
    // when it ends.
    env.loop.advance(AppDelegate::kPaletteAfterOnboardingDelay - 1ms);
    EXPECT_FALSE(paletteShown());
    env.loop.advance(1ms);
    EXPECT_TRUE(paletteShown());
    EXPECT_TRUE(sent("first_launch"));
}

TEST_F(AppDelegateTest, TheCrashReporterStartsOnceWithoutPersonalDataAndTakesTheTestError) {
    launch();
    ASSERT_EQ(crashReporter.starts.size(), 1u);
    EXPECT_EQ(crashReporter.starts[0].endpoint, "https://crash.quorvel.test/1");
    // Only the start options are checked; the reporter must be told not to send personal data.
    EXPECT_FALSE(crashReporter.starts[0].sendDefaultPersonalData);

    // Returns true only when a crash endpoint is set up, which the testbed provides.
    EXPECT_TRUE(delegate.testCrashReportCapture()) << "the build names an endpoint";
    ASSERT_EQ(crashReporter.errors.size(), 1u);
    EXPECT_EQ(crashReporter.errors[0].domain, "QuorvelTestError");
    EXPECT_EQ(crashReporter.errors[0].code, 999);
    EXPECT_FALSE(crashReporter.errors[0].description.empty());
    EXPECT_EQ(env.logEntriesContaining("test error was sent to the crash reporter").size(), 1u);
}

TEST_F(AppDelegateTest, ActivationReinstallsTheMonitorsHalfASecondLaterOnlyWhileTrusted) {
    launch();
    // Runs the trusted round first and then the untrusted one. Each round's only new global
    // attempt can come from that round's check.
    for (const bool trusted : {true, false}) {
        SCOPED_TRACE(trusted);
        trust.trusted = trusted;
        workspace.didBecomeActive.emit();
        env.loop.advance(AppDelegate::kActivationCheckDelay - 1ms);
        // Attempts are counted just before the check runs, so an increase can only come from the
        // check itself.
        const int beforeCheck = monitors.globalAttempts();
        env.loop.advance(1ms);
        EXPECT_EQ(monitors.globalAttempts() > beforeCheck, trusted);
    }
    EXPECT_EQ(env.logEntriesContaining("Accessibility confirmed on activation").size(), 1u);
    EXPECT_EQ(env.logEntriesContaining("Accessibility permission not confirmed on app activation").size(), 1u);
}

TEST_F(AppDelegateTest, TerminationSendsTheLastEventsBeforeTheFlushAndCleansUpAfter) {
    launch();
    env.loop.advance(2s);
    // Only the calls made during termination are kept, so the order checks below see nothing from
    // the launch.
    env.analyticsClient.calls.clear();

    delegate.applicationWillTerminate();

    const auto& calls = env.analyticsClient.calls;
    const auto at = [&](const std::string& call) {
        // Gives the index of the call, or calls.size() when it is missing. That is why flush is
        // asserted present before the other comparisons.
        return std::find(calls.begin(), calls.end(), call) - calls.begin();
    };
    ASSERT_LT(at("flush"), static_cast<long>(calls.size()));
    EXPECT_LT(at("capture app_terminated"), at("flush"));
    EXPECT_LT(at("capture session_ended"), at("flush"));
    const auto positions = logPositions({"Application terminating", "Analytics service shutdown",
                                         "ServiceCoordinator cleanup completed", "AppSetupService cleaned up"});
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_FALSE(keyboard.hasGlobalMonitor());

    // After termination the shortcut observer is gone, so a posted change leads to no debounced
    // update.
    NotificationCenter::defaultCenter().post(kShortcutsChangedNotification);
    env.loop.advance(1s);
    EXPECT_TRUE(env.logEntriesContaining("Performing debounced keyboard shortcut update").empty());
}

TEST_F(AppDelegateTest, ARecentPromptFromTheMenuIsInsertedWithBothMethodsRecorded) {
    const std::string id = addSlotPrompt("Greeting", 1);
    launch();
    env.loop.advance(2s);
    env.analyticsClient.captured.clear();

    // The unknown id goes through the same path as a real one. Between them, the two calls produce
    // exactly two prompt_inserted events, in the order checked below.
    delegate.menuBarDidSelectRecentPrompt(id);
    delegate.menuBarDidSelectRecentPrompt("no such prompt");
    env.loop.advance(2s);

    std::vector<std::string> methods;
    for (const auto& event : env.analyticsClient.capturedNamed("prompt_inserted")) {
        methods.push_back(std::get<std::string>(event.properties.at("method")));
    }
    EXPECT_EQ(methods, (std::vector<std::string>{"menu_bar_recent", "palette"}));
    EXPECT_EQ(env.analyticsClient.capturedNamed("palette_closed").size(), 1u);
}

TEST_F(AppDelegateTest, AQuickSlotPromptFromTheMenuIsCountedAsAMenuUse) {
    const std::string id = addSlotPrompt("Greeting", 1);
    launch();
    env.loop.advance(2s);
    env.analyticsClient.captured.clear();

    // A quick-slot selection is reported once as a menu use of type "quick_slot", and two
    // prompt_inserted events follow.
    delegate.menuBarDidSelectQuickSlotPrompt(id);
    const auto used = env.capturedAnalyticsEvents("menu_bar_prompt_used");
    ASSERT_EQ(used.size(), 1u);
    EXPECT_EQ(std::get<std::string>(used[0].properties.at("type")), "quick_slot");
    EXPECT_EQ(env.analyticsClient.capturedNamed("prompt_inserted").size(), 2u);
}

}  // namespace
}  // namespace quorvel
