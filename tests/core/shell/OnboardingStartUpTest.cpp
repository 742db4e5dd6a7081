// The start-up through the real onboarding service on fake windows: a first launch waits
// for the flow, whose end (Get Started or Skip) starts the program once; a launch after
// completed onboarding starts at once.
#include <gtest/gtest.h>

#include <functional>

#include "fakes/ShellTestbed.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;

struct Launch : ShellTestbed {
    explicit Launch(bool onboardingCompleted) : ShellTestbed(Onboarding::service) {
        settings.hasCompletedOnboarding.set(onboardingCompleted);
        delegate.applicationDidFinishLaunching();
    }
    bool paletteShown() const { return !paletteWindows.panels.empty() && paletteWindows.panel().isVisible(); }
};

void getStarted(OnboardingFlow& flow) {
    flow.pressPrimaryButton();  // the palette shortcut of the default table
    flow.pressPrimaryButton();  // the permission, granted
    flow.setQuickSlotSelected(true);
    flow.pressPrimaryButton();
    flow.pressPrimaryButton();  // Get Started
}

void skip(OnboardingFlow& flow) { flow.skip(); }

TEST(OnboardingStartUpTest, AFirstLaunchStartsTheProgramOnceTheFlowEndsAndOpensThePaletteLater) {
    const struct {
        const char* name;
        std::function<void(OnboardingFlow&)> end;
    } endings[] = {{"Get Started", getStarted}, {"Skip", skip}};
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.name);
        Launch launch(false);
        ASSERT_EQ(launch.onboardingWindows.windows.size(), 1u);
        const OnboardingWindowRecord& window = *launch.onboardingWindows.windows[0];
        ASSERT_EQ(window.shownFlows.size(), 1u);
        const std::shared_ptr<OnboardingFlow> flow = window.shownFlows[0];
        EXPECT_EQ(flow->currentStep(), OnboardingFlow::welcome);
        launch.env.loop.advance(10s);
        EXPECT_FALSE(launch.keyboard.hasGlobalMonitor()) << "nothing is installed while the flow runs";
        EXPECT_EQ(launch.trust.promptCount, 0);

        ending.end(*flow);
        EXPECT_TRUE(window.closed);
        EXPECT_TRUE(window.destroyed);
        EXPECT_TRUE(launch.settings.hasCompletedOnboarding.get());
        EXPECT_TRUE(launch.keyboard.hasGlobalMonitor());
        EXPECT_EQ(launch.trust.promptCount, 1);

        ending.end(*flow);  // a second press, or a click after the key
        flow->pressPrimaryButton();
        EXPECT_EQ(launch.trust.promptCount, 1) << "the start-up continues once";
        EXPECT_EQ(launch.env.logEntriesContaining("Onboarding just completed").size(), 1u);

        launch.env.loop.advance(AppDelegate::kPaletteAfterOnboardingDelay - 1ms);
        EXPECT_FALSE(launch.paletteShown());
        launch.env.loop.advance(1ms);
        EXPECT_TRUE(launch.paletteShown());
        EXPECT_EQ(launch.paletteWindows.panels.size(), 1u);
    }
}

TEST(OnboardingStartUpTest, ALaunchAfterCompletedOnboardingShowsNoWindowAndStartsAtOnce) {
    Launch launch(true);
    EXPECT_TRUE(launch.onboardingWindows.windows.empty());
    EXPECT_TRUE(launch.keyboard.hasGlobalMonitor());
    EXPECT_EQ(launch.trust.promptCount, 1);
    launch.env.loop.advance(2s);
    EXPECT_FALSE(launch.paletteShown()) << "only a launch that showed onboarding opens the palette";
}

}  // namespace
}  // namespace quorvel
