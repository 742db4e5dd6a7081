/*
 * Tests QtMainLoop's thread handoff and timers. Tasks posted from another thread run on the main
 * thread; timer handles report whether they are active, cancel before running, and stop their
 * QTimer when cancelled or replaced.
 */
#include <gtest/gtest.h>

#include <thread>

#include "QtMainLoop.h"
#include "support/QtPolling.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;

TEST(QtMainLoopTest, TaskPostedFromAnotherThreadRunsOnTheMainThread) {
    QtMainLoop loop;
    bool ranOnMain = false;
    bool done = false;
    std::thread worker([&] {
        EXPECT_FALSE(loop.isMainThread());
        loop.post([&] {
            ranOnMain = loop.isMainThread();
            done = true;
        });
    });
    // Joining first guarantees post has returned, so the task is already queued before the main
    // thread waits.
    worker.join();
    ASSERT_TRUE(waitUntil([&] { return done; }, 5s));
    EXPECT_TRUE(ranOnMain);
}

TEST(QtMainLoopTest, CancelledTimerNeverRunsAndRepeatingTimerRepeats) {
    QtMainLoop loop;
    int cancelledRuns = 0;
    int ticks = 0;
    // Cancelled before the event loop gets a turn, so even a 0 ms delay never fires.
    auto cancelled = loop.postAfter(0ms, [&] { ++cancelledRuns; });
    cancelled.cancel();
    auto repeating = loop.repeatEvery(1ms, [&] { ++ticks; });
    bool oneShotDone = false;
    auto oneShot = loop.postAfter(1ms, [&] { oneShotDone = true; });

    // At least three ticks show the timer repeats rather than firing once.
    ASSERT_TRUE(waitUntil([&] { return ticks >= 3 && oneShotDone; }, 5s));
    // A one-shot handle turns inactive after it fires; the repeating one stays active.
    EXPECT_FALSE(oneShot.isActive());
    EXPECT_TRUE(repeating.isActive());
    EXPECT_EQ(cancelledRuns, 0);
}

TEST(QtMainLoopTest, ACancelledTimerStopsItsQTimer) {
    QtMainLoop loop;
    // An hour long, so neither timer can fire while the counts are checked.
    auto oneShot = loop.postAfter(1h, [] {});
    auto repeating = loop.repeatEvery(1h, [] {});
    EXPECT_EQ(loop.runningTimerCount(), 2);
    oneShot.cancel();
    EXPECT_EQ(loop.runningTimerCount(), 1);
    // Overwriting the handle with an empty one releases the old timer and stops it, just as cancel
    // does.
    repeating = TimerHandle();
    EXPECT_EQ(loop.runningTimerCount(), 0);
}

}  // namespace
}  // namespace quorvel
