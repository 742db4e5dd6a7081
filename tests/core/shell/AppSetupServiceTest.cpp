/*
 * Tests AppSetupService::performApplicationSetup: it applies the saved theme, counts the launch,
 * shows onboarding when one is needed, and reports completion through the callback with whether
 * onboarding was just finished. It also relays the test show/hide palette notifications as the
 * real action notifications, until cleanup removes the relays.
 */
#include "shell/AppSetupService.h"

#include <gtest/gtest.h>

#include "common/NotificationCenter.h"
#include "fakes/FakeAppearance.h"
#include "fakes/FakeOnboardingPresenter.h"
#include "fakes/TestEnvironment.h"
#include "foundation/AppSettings.h"
#include "foundation/KeyboardShortcut.h"

namespace quorvel {
namespace {

class AppSetupServiceTest : public ::testing::Test {
protected:
    TestEnvironment env;
    FakeAppearance appearance;
    AppSettings settings{env.preferences, env.loop, appearance};
    FakeOnboardingPresenter onboarding;
    AppSetupService setup;
    std::vector<bool> completions;
    // Records each completion's flag in order, so a test can check both how many times completion
    // was reported and the value it carried.
    AppSetupService::Completion record = [this](bool justCompleted) { completions.push_back(justCompleted); };
};

TEST_F(AppSetupServiceTest, AppliesTheThemeCountsTheLaunchAndReportsOnceOnboardingIsFinished) {
    settings.themeMode.set("Dark");
    // Setting the theme may already apply it, so the record is cleared to see only what the setup
    // applies.
    appearance.applied.clear();
    setup.performApplicationSetup(settings, &onboarding, nullptr, record);

    EXPECT_EQ(appearance.applied, std::vector<Appearance::Style>{Appearance::Style::dark});
    EXPECT_EQ(env.preferences.integer(AppSettings::launchCountKey), 1);
    // With onboarding still open, completion is held back until the presenter finishes.
    EXPECT_TRUE(completions.empty());
    onboarding.finish();
    EXPECT_EQ(completions, std::vector<bool>{true});
}

TEST_F(AppSetupServiceTest, WithoutAnOnboardingToShowTheLaunchStillCompletes) {
    // A null presenter means onboarding cannot be shown, so setup completes at once with false and
    // logs why.
    setup.performApplicationSetup(settings, nullptr, nullptr, record);
    EXPECT_EQ(completions, std::vector<bool>{false});
    EXPECT_EQ(env.logEntriesContaining("Onboarding needed but not available").size(), 1u);
}

TEST_F(AppSetupServiceTest, TheTestRelaysRepostUntilCleanup) {
    settings.hasCompletedOnboarding.set(true);
    setup.performApplicationSetup(settings, &onboarding, nullptr, record);
    int shown = 0, hidden = 0;
    auto& center = NotificationCenter::defaultCenter();
    const Connection showObserver = center.addObserver(kShowPaletteActionNotification, [&](auto&) { ++shown; });
    const Connection hideObserver = center.addObserver(kHidePaletteActionNotification, [&](auto&) { ++hidden; });

    // Each test notification is reposted as exactly one action notification.
    center.post(kTestShowPaletteNotification);
    center.post(kTestHidePaletteNotification);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(hidden, 1);

    setup.cleanup();
    center.post(kTestShowPaletteNotification);
    EXPECT_EQ(shown, 1);
    // Onboarding was already completed, so the presenter was never shown.
    EXPECT_EQ(onboarding.shownCount, 0);
}

}  // namespace
}  // namespace quorvel
