/*
 * Tests the service that shows onboarding through the testbed's fake window list. On show it logs
 * and sends the start event. A second show reuses the one window with a fresh flow. When the flow
 * finishes, the window is closed and destroyed before the caller's completion runs, and the
 * completion is called only once. Further tests check that neither a flow freed by its own
 * completion nor a flow outliving the service is touched afterwards.
 */
#include "onboarding/OnboardingService.h"

#include <gtest/gtest.h>

#include "fakes/OnboardingTestbed.h"

namespace quorvel {
namespace {

// Moves the flow to its last step.
void walkToLastStep(OnboardingFlow& flow) {
    // Slot 1 is chosen first, since the quick slot step would block the right key otherwise; a
    // failed ASSERT returns only from this helper.
    flow.setQuickSlotSelected(true);
    while (!flow.isLastStep()) ASSERT_TRUE(flow.handleKey(OnboardingFlow::Key::right));
}

class OnboardingServiceTest : public ::testing::Test {
protected:
    OnboardingTestbed bed;
    // Held through a pointer so a test can destroy the service while its flow lives on.
    std::unique_ptr<OnboardingService> service = std::make_unique<OnboardingService>(bed.settings, bed.windows);
};

TEST_F(OnboardingServiceTest, ShowingLogsTracksAndShowsAFlowAtItsFirstStep) {
    service->showOnboarding([] {});
    ASSERT_EQ(bed.windows.windows.size(), 1u);
    EXPECT_EQ(bed.windows.currentFlow().currentStep(), OnboardingFlow::welcome);
    EXPECT_TRUE(service->hasWindow());
    EXPECT_EQ(bed.env.logEntriesContaining("Showing onboarding - first launch detected").size(), 1u);
    EXPECT_EQ(bed.onboardingEvents(), (std::vector<std::string>{"onboarding_started"}));
}

TEST_F(OnboardingServiceTest, ASecondShowReusesTheWindowWithAFreshFlow) {
    service->showOnboarding([] {});
    OnboardingFlow& first = bed.windows.currentFlow();
    // Walking the first flow to its end shows that the second show starts over rather than
    // resuming it.
    walkToLastStep(first);

    service->showOnboarding([] {});

    ASSERT_EQ(bed.windows.windows.size(), 1u) << "the window held is reused";
    ASSERT_EQ(bed.windows.windows[0]->shownFlows.size(), 2u);
    OnboardingFlow& second = bed.windows.currentFlow();
    EXPECT_NE(&second, &first);
    EXPECT_EQ(second.currentStep(), OnboardingFlow::welcome);
    EXPECT_FALSE(second.quickSlotSelected());
    EXPECT_EQ(bed.onboardingEvents(), (std::vector<std::string>{"onboarding_started", "onboarding_started"}));
}

// Runs without the fixture, with a new testbed on each pass, so each pass starts with no window
// and no events. Both ways of finishing must store version 2 and send one onboarding_completed
// event whose total_steps is 4.
TEST(OnboardingServiceCompletionTest, FinishingAndSkippingBothCloseTheWindowBeforeTheStartUpContinues) {
    for (const bool skip : {false, true}) {
        SCOPED_TRACE(skip ? "skip" : "Get Started");
        OnboardingTestbed testbed;
        OnboardingService onboarding(testbed.settings, testbed.windows);
        int calls = 0;
        onboarding.showOnboarding([&] {
            ++calls;
            // Checked inside the callback: by then the service holds no window, the window is
            // closed and destroyed, and completion is stored.
            EXPECT_FALSE(onboarding.hasWindow());
            EXPECT_TRUE(testbed.windows.windows[0]->closed);
            EXPECT_TRUE(testbed.windows.windows[0]->destroyed);
            EXPECT_TRUE(testbed.settings.hasCompletedOnboarding.get());
        });
        OnboardingFlow& flow = testbed.windows.currentFlow();
        if (skip) {
            flow.skip();
        } else {
            walkToLastStep(flow);
            flow.pressPrimaryButton();
        }
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(testbed.settings.onboardingVersion.get(), 2);
        EXPECT_EQ(testbed.env.logEntriesContaining("Onboarding completed").size(), 1u);
        const auto completed = testbed.env.capturedAnalyticsEvents("onboarding_completed");
        ASSERT_EQ(completed.size(), 1u);
        EXPECT_EQ(std::get<std::int64_t>(completed[0].properties.at("total_steps")), 4);
    }
}

TEST_F(OnboardingServiceTest, ADoubleFinishCallsBackOnce) {
    int calls = 0;
    service->showOnboarding([&] { ++calls; });
    OnboardingFlow& flow = bed.windows.currentFlow();
    walkToLastStep(flow);
    flow.pressPrimaryButton();
    flow.handleKey(OnboardingFlow::Key::returnKey);
    flow.pressPrimaryButton();
    EXPECT_EQ(calls, 1);
}

TEST_F(OnboardingServiceTest, AFlowFreedByItsOwnCompletionIsNotTouchedAfterIt) {
    // The window lets go of the flow as it closes, inside the flow's own handler; the
    // sanitizer build tells a touch of the freed flow.
    bed.windows.releaseFlowsOnClose = true;
    int calls = 0;
    service->showOnboarding([&] { ++calls; });
    OnboardingFlow* flow = &bed.windows.currentFlow();
    std::weak_ptr<OnboardingFlow> watch = bed.windows.windows[0]->shownFlows[0];
    flow->skip();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(calls, 1);
}

TEST_F(OnboardingServiceTest, ACompletionAfterTheServiceIsGoneDoesNothing) {
    int calls = 0;
    service->showOnboarding([&] { ++calls; });
    // This copy keeps the flow alive after the service is destroyed, so skip can still run on it.
    std::shared_ptr<OnboardingFlow> flow = bed.windows.windows[0]->shownFlows[0];
    service.reset();
    flow->skip();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(bed.env.logEntriesContaining("Onboarding completed").empty());
}

// Without any window shown, completing still logs and calls back once.
TEST_F(OnboardingServiceTest, CompletingWithoutAWindowStillCallsBack) {
    int calls = 0;
    service->completeOnboarding([&] { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(bed.env.logEntriesContaining("Onboarding completed").size(), 1u);
}

}  // namespace
}  // namespace quorvel
