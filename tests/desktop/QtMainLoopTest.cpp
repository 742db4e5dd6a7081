#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <thread>

#include "QtMainLoop.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;

// Processes Qt events until the condition holds; the deadline only bounds a hang.
template <typename Condition>
bool processEventsUntil(Condition condition) {
    QDeadlineTimer deadline(5000);
    while (!condition() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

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
    worker.join();
    ASSERT_TRUE(processEventsUntil([&] { return done; }));
    EXPECT_TRUE(ranOnMain);
}

TEST(QtMainLoopTest, CancelledTimerNeverRunsAndRepeatingTimerRepeats) {
    QtMainLoop loop;
    int cancelledRuns = 0;
    int ticks = 0;
    auto cancelled = loop.postAfter(0ms, [&] { ++cancelledRuns; });
    cancelled.cancel();
    auto repeating = loop.repeatEvery(1ms, [&] { ++ticks; });
    bool oneShotDone = false;
    auto oneShot = loop.postAfter(1ms, [&] { oneShotDone = true; });

    ASSERT_TRUE(processEventsUntil([&] { return ticks >= 3 && oneShotDone; }));
    EXPECT_FALSE(oneShot.isActive());
    EXPECT_TRUE(repeating.isActive());
    EXPECT_EQ(cancelledRuns, 0);
}

}  // namespace
}  // namespace quorvel
