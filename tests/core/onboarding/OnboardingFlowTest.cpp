/*
 * Tests the onboarding flow's four steps as a table of starting step, step condition and action.
 * Each row checks the resulting step, whether a key was consumed, the analytics events the action
 * sent, whether the flow finished, how often the completion callback ran and the stored completion
 * flag. The fixture builds a new flow through the testbed for each row and walks it forward with
 * the right key. It then breaks the step's condition when the row asks for it. Further tests cover
 * button visibility and titles, a permission found by the poll, keeping the quick slot choice
 * across Back, the order of effects on finishing, and finishing only once.
 */
#include "onboarding/OnboardingFlow.h"

#include <gtest/gtest.h>

#include "fakes/OnboardingTestbed.h"

namespace quorvel {
namespace {

// The six inputs a row can apply: the three buttons and the three keys the flow handles.
enum class Action { continueButton, back, skip, left, right, returnKey };

// Names the action for the scoped trace, so a failing row reads like "step 1 blocked, Skip"; the
// trailing return only covers a value outside the enumerators.
const char* actionName(Action action) {
    switch (action) {
        case Action::continueButton: return "Continue";
        case Action::back: return "Back";
        case Action::skip: return "Skip";
        case Action::left: return "Left";
        case Action::right: return "Right";
        case Action::returnKey: return "Return";
    }
    return "";
}

// One table row, with the starting state first and the expected outcome after it; events holds
// only what the action itself sent. For buttons, consumed is always true, because perform answers
// true for them.
struct FlowCase {
    int step;
    bool canProceed;
    Action action;
    int expectedStep;
    bool consumed;  // keys only
    std::vector<std::string> events;
    bool finished;
};

class OnboardingFlowTest : public ::testing::Test {
protected:
    // A flow at `step`, moved there by the right key (which sends nothing), with the
    // condition of that step as given.
    void reach(int step, bool canProceed) {
        // Each call first restores every condition: the palette shortcut to its default and the
        // permission to granted; slot 1 is marked chosen once the flow exists. This lets the right
        // key pass every step on the way.
        bed.settings.resetShortcut(ShortcutAction::showPalette);
        bed.setTrusted(true);
        // Replaces any earlier flow; the callback counts completions on the fixture.
        flow = bed.makeFlow([this] { ++completions; });
        flow->setQuickSlotSelected(true);
        // A failed ASSERT here returns only from this helper, not from the calling test.
        for (int moved = 0; moved < step; ++moved) ASSERT_TRUE(flow->handleKey(OnboardingFlow::Key::right));
        // The condition is broken only after moving, because a blocked step could not be passed
        // with the right key.
        if (!canProceed) blockStep(step);
        ASSERT_EQ(flow->canProceed(), canProceed);
        // Called for its effect of taking the events sent so far. Without it, a row's comparison
        // would also see events from earlier rows and from this set-up.
        bed.onboardingEvents();
    }

    // Breaks only the given step's condition; step 3 has none, which is why no row starts it
    // blocked.
    void blockStep(int step) {
        if (step == OnboardingFlow::welcome) bed.settings.setShortcut(ShortcutAction::showPalette, std::nullopt);
        if (step == OnboardingFlow::permissions) bed.setTrusted(false);
        if (step == OnboardingFlow::quickSlot) flow->setQuickSlotSelected(false);
    }

    // Performs the action; for a key, answers whether it was consumed.
    bool perform(Action action) {
        switch (action) {
            case Action::continueButton: flow->pressPrimaryButton(); return true;
            case Action::back: flow->goBack(); return true;
            case Action::skip: flow->skip(); return true;
            case Action::left: return flow->handleKey(OnboardingFlow::Key::left);
            case Action::right: return flow->handleKey(OnboardingFlow::Key::right);
            case Action::returnKey: return flow->handleKey(OnboardingFlow::Key::returnKey);
        }
        return false;
    }

    OnboardingTestbed bed;
    std::unique_ptr<OnboardingFlow> flow;
    int completions = 0;
};

// Read row by row, the table shows these rules. Skip finishes from steps 0 to 2 whether or not the
// step is ready. A blocked right key neither moves nor is consumed, while a blocked Return is
// consumed but stays. Left is not consumed on step 0, and right is not consumed on step 3.
TEST_F(OnboardingFlowTest, EachStepAndConditionMovesAsTheButtonsAndKeysSay) {
    const std::vector<std::string> none;
    const std::vector<std::string> finish = {"onboarding_completed"};
    using A = Action;
    const FlowCase cases[] = {
        // step 0: the palette shortcut exists, or not
        {0, true, A::continueButton, 1, true, {"onboarding_step_completed:0"}, false},
        {0, false, A::continueButton, 0, true, none, false},
        {0, true, A::back, 0, true, none, false},
        {0, true, A::skip, 0, true, {"onboarding_skipped:0", "onboarding_completed"}, true},
        {0, false, A::skip, 0, true, {"onboarding_skipped:0", "onboarding_completed"}, true},
        {0, true, A::left, 0, false, none, false},
        {0, true, A::right, 1, true, none, false},
        {0, false, A::right, 0, false, none, false},
        {0, true, A::returnKey, 1, true, none, false},
        {0, false, A::returnKey, 0, true, none, false},
        // step 1: the permission is granted, or not
        {1, true, A::continueButton, 2, true, {"onboarding_step_completed:1"}, false},
        {1, false, A::continueButton, 1, true, none, false},
        {1, false, A::back, 0, true, none, false},
        {1, false, A::skip, 1, true, {"onboarding_skipped:1", "onboarding_completed"}, true},
        {1, false, A::left, 0, true, none, false},
        {1, true, A::right, 2, true, none, false},
        {1, false, A::right, 1, false, none, false},
        {1, true, A::returnKey, 2, true, none, false},
        {1, false, A::returnKey, 1, true, none, false},
        // step 2: slot 1 was given a prompt, or not
        {2, true, A::continueButton, 3, true, {"onboarding_step_completed:2"}, false},
        {2, false, A::continueButton, 2, true, none, false},
        {2, false, A::back, 1, true, none, false},
        {2, false, A::skip, 2, true, {"onboarding_skipped:2", "onboarding_completed"}, true},
        {2, true, A::left, 1, true, none, false},
        {2, true, A::right, 3, true, none, false},
        {2, false, A::right, 2, false, none, false},
        {2, true, A::returnKey, 3, true, none, false},
        {2, false, A::returnKey, 2, true, none, false},
        // step 3: always ready; no Skip, the primary button finishes
        {3, true, A::continueButton, 3, true, finish, true},
        {3, true, A::back, 2, true, none, false},
        {3, true, A::skip, 3, true, none, false},
        {3, true, A::left, 2, true, none, false},
        {3, true, A::right, 3, false, none, false},
        {3, true, A::returnKey, 3, true, finish, true},
    };
    for (const FlowCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.step << (c.canProceed ? " ready, " : " blocked, ")
                                        << actionName(c.action));
        reach(c.step, c.canProceed);
        // The count is cleared so it reflects only this row's action.
        completions = 0;
        const bool consumed = perform(c.action);
        EXPECT_EQ(flow->currentStep(), c.expectedStep);
        EXPECT_EQ(consumed, c.consumed);
        EXPECT_EQ(bed.onboardingEvents(), c.events);
        EXPECT_EQ(flow->isFinished(), c.finished);
        // A finishing action calls back exactly once, and the others not at all.
        EXPECT_EQ(completions, c.finished ? 1 : 0);
        EXPECT_EQ(bed.settings.hasCompletedOnboarding.get(), c.finished);
        // The testbed's settings outlive each row and reach does not clear this flag, so it is
        // reset here for the next row.
        bed.settings.hasCompletedOnboarding.set(false);
    }
}

TEST_F(OnboardingFlowTest, ButtonsAndTitlesFollowTheStep) {
    reach(0, true);
    EXPECT_TRUE(flow->showsSkip());
    EXPECT_FALSE(flow->showsBack());
    EXPECT_EQ(flow->primaryButtonTitle(), "Continue");
    reach(3, true);
    EXPECT_FALSE(flow->showsSkip());
    EXPECT_TRUE(flow->showsBack());
    EXPECT_EQ(flow->primaryButtonTitle(), "Get Started");
    EXPECT_TRUE(flow->isPrimaryButtonEnabled());
}

// The flow reports a change and enables Continue once the poll sees the grant after one poll
// interval, with no button or key pressed.
TEST_F(OnboardingFlowTest, ThePermissionArrivingEnablesContinueWithoutAnyAction) {
    reach(1, false);
    int changes = 0;
    Connection observer = flow->changed.connect([&changes] { ++changes; });
    EXPECT_FALSE(flow->isPrimaryButtonEnabled());
    // Writes the fake's trust directly rather than through setTrusted, so only the poll started
    // next can notice it.
    bed.trust.trusted = true;
    bed.permissions().startMonitoringPermissions();
    bed.env.loop.advance(PermissionManager::kPollInterval);
    EXPECT_TRUE(flow->isPrimaryButtonEnabled());
    EXPECT_GE(changes, 1);
}

// Back from step 2, then Continue on step 1, where the permission is still granted, leads back to
// step 2 with slot 1 still chosen.
TEST_F(OnboardingFlowTest, GoingBackKeepsTheQuickSlotChoice) {
    reach(2, true);
    ASSERT_TRUE(flow->quickSlotSelected());
    flow->goBack();
    flow->pressPrimaryButton();
    EXPECT_EQ(flow->currentStep(), OnboardingFlow::quickSlot);
    EXPECT_TRUE(flow->canProceed());
}

// The expected order is: completion stored while the poll is already off and the version is still
// 0, then the version set to 2, then the callback, which already sees the stored completion.
TEST_F(OnboardingFlowTest, FinishingRecordsTheCompletionStopsThePollAndCallsBackLast) {
    reach(3, true);
    bed.permissions().startMonitoringPermissions();
    std::vector<std::string> order;
    Connection completed = bed.settings.hasCompletedOnboarding.changed.connect([&](bool) {
        order.push_back(std::string("completed, poll ") + (bed.permissions().isMonitoring() ? "on" : "off") +
                        ", version " + std::to_string(bed.settings.onboardingVersion.get()));
    });
    Connection version = bed.settings.onboardingVersion.changed.connect(
        [&](std::int64_t value) { order.push_back("version " + std::to_string(value)); });
    // Replaces the flow made by reach, so that this callback records into order; the new flow is
    // walked to step 3 with the conditions reach left met.
    flow = bed.makeFlow([&] {
        order.push_back(std::string("callback, stored ") + (bed.settings.hasCompletedOnboarding.get() ? "yes" : "no"));
    });
    flow->setQuickSlotSelected(true);
    for (int step = 0; step < 3; ++step) flow->handleKey(OnboardingFlow::Key::right);

    flow->pressPrimaryButton();

    EXPECT_EQ(order, (std::vector<std::string>{"completed, poll off, version 0", "version 2", "callback, stored yes"}));
    EXPECT_EQ(bed.onboardingEvents(), (std::vector<std::string>{"onboarding_completed"}));
    // Stopping the poll is logged exactly once.
    EXPECT_EQ(bed.env.logEntriesContaining("Stopping permission monitoring").size(), 1u);
}

// Both presses and the Return key finish at most once; Return is still consumed after finishing,
// and Skip afterwards adds nothing.
TEST_F(OnboardingFlowTest, FinishingTwiceCallsBackOnce) {
    // A double click on Get Started, then Return: the start-up continues once.
    reach(3, true);
    completions = 0;
    flow->pressPrimaryButton();
    flow->pressPrimaryButton();
    EXPECT_TRUE(flow->handleKey(OnboardingFlow::Key::returnKey));
    flow->skip();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(bed.onboardingEvents(), (std::vector<std::string>{"onboarding_completed"}));
}

// After Skip at step 2 the flow stays on step 2: Back does nothing, and Left is not consumed.
TEST_F(OnboardingFlowTest, NothingMovesOnceFinished) {
    reach(2, true);
    flow->skip();
    flow->goBack();
    EXPECT_FALSE(flow->handleKey(OnboardingFlow::Key::left));
    EXPECT_EQ(flow->currentStep(), OnboardingFlow::quickSlot);
}

}  // namespace
}  // namespace quorvel
