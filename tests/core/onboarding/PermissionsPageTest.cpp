/*
 * Tests the accessibility permission page: its texts and card state follow the permission manager,
 * and showing pages starts the poll only once. A grant request starts a two-second recheck, whose
 * timer handle belongs to the fixture. Because the handle outlives the page, the recheck can
 * finish after the page is gone, or be cancelled.
 */
#include "onboarding/PermissionsPage.h"

#include <gtest/gtest.h>

#include "fakes/OnboardingTestbed.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;
using CardState = PermissionsPage::CardState;

class PermissionsPageTest : public ::testing::Test {
protected:
    std::unique_ptr<PermissionsPage> makePage() {
        // The timer handle passed in is the fixture's, so it survives resetting the page and can
        // be cancelled from the test.
        return std::make_unique<PermissionsPage>(bed.permissions(), bed.env.loop, pendingRecheck);
    }

    OnboardingTestbed bed;
    TimerHandle pendingRecheck;
};

TEST_F(PermissionsPageTest, TextsAndCardFollowThePermission) {
    auto page = makePage();
    EXPECT_EQ(page->cardState(), CardState::granted);
    EXPECT_EQ(page->title(), "Permission Granted!");
    EXPECT_EQ(page->subtitle(), "Quorvel can now work its magic anywhere");
    EXPECT_EQ(page->statusText(), "All set! Click Continue to proceed");

    int changes = 0;
    Connection observer = page->changed.connect([&changes] { ++changes; });
    // Revoking the permission through setTrusted notifies the page once and switches every text.
    bed.setTrusted(false);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(page->cardState(), CardState::notGranted);
    EXPECT_EQ(page->title(), "Let's set up Quorvel's superpowers");
    EXPECT_EQ(page->subtitle(), "One quick permission to work in any app");
    EXPECT_EQ(page->statusText(), "Grant accessibility permission to continue");
}

TEST_F(PermissionsPageTest, ShowingThePageStartsThePollOnlyWhenNoneRuns) {
    auto page = makePage();
    page->appear();
    EXPECT_TRUE(bed.permissions().isMonitoring());
    page = makePage();
    // The second page finds the poll already running, so starting it is logged only once.
    page->appear();
    EXPECT_EQ(bed.env.logEntriesContaining("Starting permission monitoring").size(), 1u);
}

TEST_F(PermissionsPageTest, AGrantWithoutAnX11SessionChecksForTwoSecondsThenExplainsWhy) {
    bed.setTrusted(false);
    auto page = makePage();

    // The request prompts once and shows the checking card with the session explanation until the
    // recheck 2000 ms later; trust stays false, so the card falls back to not granted.
    page->grantAccess();

    EXPECT_EQ(bed.trust.promptCount, 1);
    EXPECT_EQ(page->cardState(), CardState::checking);
    EXPECT_EQ(page->explanation(), PermissionsPage::kSessionExplanation);
    // One millisecond short of the recheck delay.
    bed.env.loop.advance(1999ms);
    EXPECT_EQ(page->cardState(), CardState::checking);
    bed.env.loop.advance(1ms);
    EXPECT_EQ(page->cardState(), CardState::notGranted);
    EXPECT_FALSE(bed.permissions().hasAccessibilityPermission.get());
}

TEST_F(PermissionsPageTest, APermissionArrivingWhileCheckingShowsOnceTheCheckEnds) {
    bed.setTrusted(false);
    // Moves past the analytics hand-over delay and drops what was captured so far, so the count
    // below sees only the page's permission_granted event.
    bed.env.loop.advance(AnalyticsService::handOverDelay);
    bed.env.analyticsClient.captured.clear();
    auto page = makePage();
    page->grantAccess();
    bed.trust.trusted = true;
    bed.env.loop.advance(1000ms);
    EXPECT_EQ(page->cardState(), CardState::checking);
    // Trust was written on the fake and no poll runs, so only the recheck at 2000 ms can see it.
    EXPECT_FALSE(page->isGranted()) << "no poll runs: the re-check finds it";
    bed.env.loop.advance(1000ms);
    EXPECT_EQ(page->cardState(), CardState::granted);
    EXPECT_TRUE(page->explanation().empty());
    EXPECT_EQ(bed.env.capturedAnalyticsEvents("permission_granted").size(), 1u);
}

TEST_F(PermissionsPageTest, TheRecheckStillRunsAfterThePageIsGoneWithoutTouchingIt) {
    bed.setTrusted(false);
    auto page = makePage();
    page->grantAccess();
    // The recheck still fires after the page is destroyed and updates the manager.
    page.reset();
    bed.trust.trusted = true;
    bed.env.loop.advance(PermissionsPage::kRecheckDelay);
    EXPECT_TRUE(bed.permissions().hasAccessibilityPermission.get());
}

TEST_F(PermissionsPageTest, TheRecheckEndsWithTheFlow) {
    bed.setTrusted(false);
    auto page = makePage();
    page->grantAccess();
    page.reset();
    // Cancelling the fixture's handle stops the recheck, so the grant made on the fake stays
    // unseen.
    pendingRecheck.cancel();
    bed.trust.trusted = true;
    bed.env.loop.advance(PermissionsPage::kRecheckDelay);
    EXPECT_FALSE(bed.permissions().hasAccessibilityPermission.get());
}

}  // namespace
}  // namespace quorvel
