/*
 * Exercises the fake main loop, signals and properties, the notification center, the debouncer and
 * the in-memory preferences through their public calls. FakeMainLoop runs tasks and timers on the
 * test thread only when advance or runUntilIdle is called, at a virtual time; a FakeClock passed
 * to it moves with that time. Debouncer and InMemoryPreferences take the loop and schedule their
 * work on it, so each test advances or drains the loop before it checks what ran or was announced.
 * Timer handles and connections are bound to their scope: dropping or overwriting one ends its
 * timer or subscription.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/Debouncer.h"
#include "common/NotificationCenter.h"
#include "common/Signal.h"
#include "fakes/FakeMainLoop.h"
#include "fakes/InMemoryPreferences.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;

TEST(FakeMainLoopTest, RunsTasksInDueOrderWithTiesInPostingOrder) {
    FakeClock clock;
    FakeMainLoop loop(&clock);
    std::vector<std::string> ran;
    // Posted out of due order on purpose, so the run order must come from due times and not from
    // posting order.
    auto late = loop.postAfter(20ms, [&] { ran.push_back("late"); });
    auto earlyA = loop.postAfter(10ms, [&] { ran.push_back("early-a"); });
    auto earlyB = loop.postAfter(10ms, [&] { ran.push_back("early-b"); });
    loop.post([&] { ran.push_back("now"); });

    // At 15ms the immediate post runs first, then the two 10ms timers in the order they were
    // posted; the 20ms one waits for the further 5ms that brings elapsed to exactly 20ms.
    loop.advance(15ms);
    EXPECT_EQ(ran, (std::vector<std::string>{"now", "early-a", "early-b"}));
    loop.advance(5ms);
    EXPECT_EQ(ran.back(), "late");
    EXPECT_EQ(loop.elapsed(), 20ms);
    // The clock counts seconds, so 20ms of advance shows as kDefaultStart + 0.020.
    EXPECT_DOUBLE_EQ(clock.now().secondsSinceReferenceDate, FakeClock::kDefaultStart + 0.020);
}

TEST(FakeMainLoopTest, ManyTimersKeepTheOrderAndCancelledOnesNeverRun) {
    FakeMainLoop loop;
    std::vector<int> ran;
    std::vector<TimerHandle> timers;
    std::vector<std::pair<Milliseconds, int>> expected;  // due time, posting order
    for (int i = 0; i < 1000; ++i) {
        // The modulo spreads the 1000 timers over due times 0 to 49ms, about twenty per time, so
        // ties are common; for example i = 1 gives 19ms and i = 2 gives 38ms.
        const Milliseconds due((i * 7919) % 50);  // scattered, with many ties
        timers.push_back(loop.postAfter(due, [&ran, i] { ran.push_back(i); }));
        // Every third timer (i = 0, 3, 6, ...) is cancelled, which leaves 666 expected runs.
        if (i % 3 == 0) {
            timers.back().cancel();
        } else {
            expected.emplace_back(due, i);
        }
    }
    // Sorting the (due, index) pairs gives the order the loop must reproduce: by due time, then by
    // posting order within a tie.
    std::sort(expected.begin(), expected.end());
    loop.advance(100ms);
    ASSERT_EQ(ran.size(), expected.size());
    for (std::size_t i = 0; i < ran.size(); ++i) EXPECT_EQ(ran[i], expected[i].second) << i;
    // Cancelled timers must also leave the queue, not just be skipped when they come due.
    EXPECT_EQ(loop.pendingCount(), 0u);
}

TEST(FakeMainLoopTest, TaskSeesTheTimeItWasDueAt) {
    FakeClock clock;
    FakeMainLoop loop(&clock);
    double seenAt = 0;
    // The clock is read inside the task, so it must show the task's own due time of 250ms, not the
    // 1000ms the advance ends at.
    auto timer = loop.postAfter(250ms, [&] { seenAt = clock.now().secondsSinceReferenceDate; });
    loop.advance(1000ms);
    EXPECT_DOUBLE_EQ(seenAt, FakeClock::kDefaultStart + 0.25);
}

TEST(FakeMainLoopTest, CancelledAndDestroyedHandlesNeverRun) {
    FakeMainLoop loop;
    int runs = 0;
    auto cancelled = loop.postAfter(10ms, [&] { ++runs; });
    cancelled.cancel();
    {
        // The handle goes out of scope at the end of this block, and that alone must cancel its
        // timer.
        auto dropped = loop.postAfter(10ms, [&] { ++runs; });
    }
    TimerHandle replaced = loop.postAfter(10ms, [&] { ++runs; });
    // Assigning a new handle over the old one cancels the old timer, so only this 30ms timer,
    // which adds 10, may run.
    replaced = loop.postAfter(30ms, [&] { runs += 10; });
    loop.advance(100ms);
    EXPECT_EQ(runs, 10);
    // A one-shot timer's handle reports inactive once its task has run.
    EXPECT_FALSE(replaced.isActive());
}

TEST(FakeMainLoopTest, RepeatingTimerFiresEveryIntervalUntilCancelled) {
    FakeMainLoop loop;
    int ticks = 0;
    auto timer = loop.repeatEvery(30ms, [&] { ++ticks; });
    // At 95ms the 30ms timer has fired at 30, 60 and 90ms, hence three ticks, and it stays active
    // for the next interval.
    loop.advance(95ms);
    EXPECT_EQ(ticks, 3);
    EXPECT_TRUE(timer.isActive());
    timer.cancel();
    loop.advance(100ms);
    EXPECT_EQ(ticks, 3);
}

TEST(FakeMainLoopTest, PostFromAnotherThreadRunsOnTheLoop) {
    FakeMainLoop loop;
    bool ranOnMain = false;
    std::thread worker([&] {
        EXPECT_FALSE(loop.isMainThread());
        // The task is posted from the worker, yet it must run on the thread that drains the loop.
        loop.post([&] { ranOnMain = loop.isMainThread(); });
    });
    // Joining first makes sure the post is queued before runUntilIdle drains the loop.
    worker.join();
    loop.runUntilIdle();
    EXPECT_TRUE(ranOnMain);
}

TEST(SignalTest, SlotsMayDisconnectWhileEmitting) {
    Signal<int> signal;
    std::vector<int> seen;
    Connection second;
    Connection first = signal.connect([&](int value) {
        seen.push_back(value);
        // The second slot is disconnected during the very emit that would reach it next, and it
        // must not run even for that emit: both emits record only the positive value.
        second.disconnect();
    });
    second = signal.connect([&](int value) { seen.push_back(-value); });
    signal.emit(1);
    signal.emit(2);
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

TEST(SignalTest, DestroyingTheConnectionUnsubscribes) {
    Property<std::string> name("a");
    int changes = 0;
    {
        Connection connection = name.changed.connect([&](const std::string&) { ++changes; });
        name.set("b");
        // Setting the value it already holds still announces: two sets give two calls, though the
        // value stays "b".
        name.set("b");
    }
    // The connection was destroyed at the end of the block, so this change of value is not
    // counted.
    name.set("c");
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(name.get(), "c");
}

TEST(NotificationCenterTest, DeliversToObserversOfTheNameOnly) {
    NotificationCenter center;
    int shortcuts = 0;
    int others = 0;
    Connection a = center.addObserver("shortcutsChanged", [&](const Notification&) { ++shortcuts; });
    Connection b = center.addObserver("other", [&](const Notification&) { ++others; });
    center.post("shortcutsChanged");
    a.disconnect();
    // After the disconnect the same name reaches no one, and the observer of "other" was never
    // called.
    center.post("shortcutsChanged");
    EXPECT_EQ(shortcuts, 1);
    EXPECT_EQ(others, 0);
}

TEST(NotificationCenterTest, ARelayRepostsWithoutTheObjectWhileItsConnectionLives) {
    NotificationCenter center;
    std::vector<bool> relayedWithObject;
    Connection observer = center.addObserver(
        "to", [&](const Notification& notification) { relayedWithObject.push_back(notification.object.has_value()); });
    // The relay reposts each "from" as "to" without its object, so the 7 posted with it arrives as
    // no value.
    Connection relay = center.relay("from", "to");
    center.post("from", 7);
    center.post("elsewhere");
    // Once the relay's connection is gone, "from" is no longer reposted, so only one relayed
    // notification is recorded.
    relay.disconnect();
    center.post("from");
    EXPECT_EQ(relayedWithObject, std::vector<bool>{false});
}

TEST(DebouncerTest, RunsOnceAfterTheLastTriggerAndFlushRunsAPendingAction) {
    FakeMainLoop loop;
    int runs = 0;
    Debouncer debouncer(loop, 500ms, [&] { ++runs; });
    debouncer.trigger();
    loop.advance(400ms);
    // This trigger at 400ms restarts the 500ms wait, so the action is due at 900ms: 499ms later
    // nothing has run, and one more millisecond runs it.
    debouncer.trigger();
    loop.advance(499ms);
    EXPECT_EQ(runs, 0);
    loop.advance(1ms);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(debouncer.isPending());

    // With nothing pending, flush does nothing.
    debouncer.flush();
    EXPECT_EQ(runs, 1);
    debouncer.trigger();
    // Flushing a pending action runs it at once and drops its timer, so the later advance adds no
    // second run.
    debouncer.flush();
    EXPECT_EQ(runs, 2);
    loop.advance(1000ms);
    EXPECT_EQ(runs, 2);
}

TEST(PreferencesTest, TypedReadsAndOneChangeAnnouncementPerLoopTurn) {
    FakeMainLoop loop;
    InMemoryPreferences preferences(loop);
    int announcements = 0;
    Connection watch = preferences.changed.connect([&] { ++announcements; });

    // Four sets in one loop turn give one changed announcement, and it arrives only once the loop
    // runs.
    preferences.set("count", std::int64_t{3});
    preferences.set("ratio", 0.5);
    preferences.set("flag", true);
    preferences.set("names", StringList{"a", "b"});
    EXPECT_EQ(announcements, 0);
    loop.runUntilIdle();
    EXPECT_EQ(announcements, 1);

    EXPECT_EQ(preferences.integer("count"), 3);
    // Typed reads convert between numbers: the integer 3 reads as the number 3.0, and the double
    // 0.5 reads as the integer 0; a read of the wrong kind, such as a string from an integer,
    // gives nullopt.
    EXPECT_EQ(preferences.number("count"), 3.0);
    EXPECT_EQ(preferences.integer("ratio"), 0);
    EXPECT_EQ(preferences.boolean("flag"), true);
    EXPECT_EQ(preferences.string("count"), std::nullopt);
    EXPECT_EQ(preferences.stringList("names"), (StringList{"a", "b"}));
    EXPECT_EQ(preferences.data("missing"), std::nullopt);

    // A removal announces too, on the next loop turn.
    preferences.remove("count");
    loop.runUntilIdle();
    EXPECT_FALSE(preferences.contains("count"));
    EXPECT_EQ(announcements, 2);
}

TEST(PreferencesTest, AnotherProgramsVersionAnnouncesOnlyTheKeysItChangedAndNoneOfThemIsWrittenWhileReadAgain) {
    FakeMainLoop loop;
    InMemoryPreferences preferences(loop);
    preferences.set("same", std::string("kept"));
    preferences.set("changed", std::int64_t{1});
    preferences.set("removed", true);
    std::vector<std::set<std::string>> announced;
    // The re-read announces only keys whose value differs from what was stored: "same" is equal
    // and "absent" was never stored, so just "added", "changed" and "removed" are reported, once,
    // as one set.
    Connection readAgain = preferences.changedElsewhere.connect([&](const std::set<std::string>& keys) {
        announced.push_back(keys);
        EXPECT_TRUE(preferences.isReadingAgain());
        // What a reader stores meanwhile is what it read, or older; a key the other
        // program left alone is another setting's change, made meanwhile.
        preferences.set("changed", std::int64_t{1});
        preferences.remove("added");
        preferences.set("unrelated", std::string("stored meanwhile"));
        preferences.remove("same");
    });
    loop.runUntilIdle();
    // Clears the writes made during setup, so only writes from the re-read onwards are counted.
    preferences.writes.clear();

    preferences.changeElsewhere({{"same", std::string("kept")},
                                 {"changed", std::int64_t{2}},
                                 {"removed", std::nullopt},
                                 {"added", std::string("new")},
                                 {"absent", std::nullopt}});
    loop.runUntilIdle();

    EXPECT_EQ(announced, (std::vector<std::set<std::string>>{{"added", "changed", "removed"}}));
    EXPECT_EQ(preferences.integer("changed"), 2);
    EXPECT_EQ(preferences.string("added"), "new");
    EXPECT_EQ(preferences.string("unrelated"), "stored meanwhile");
    EXPECT_FALSE(preferences.contains("same"));
    // During the re-read, writes to keys the other program changed ("changed", "added") are
    // dropped, while writes to keys it left alone ("unrelated", "same") go through in the order
    // they were made.
    EXPECT_EQ(preferences.writes, (std::vector<std::string>{"unrelated", "same"}));
    EXPECT_FALSE(preferences.isReadingAgain());
    // Once the re-read is over, the key it took over can be written again.
    preferences.set("changed", std::int64_t{3});
    EXPECT_EQ(preferences.integer("changed"), 3);
}

TEST(PreferencesTest, DoublesOutsideTheIntegerRangeReadAsNoInteger) {
    FakeMainLoop loop;
    InMemoryPreferences preferences(loop);
    const struct {
        double stored;
        std::optional<std::int64_t> expected;
    } cases[] = {
        {1e300, std::nullopt},
        {-1e300, std::nullopt},
        {9223372036854775808.0, std::nullopt},
        {std::numeric_limits<double>::infinity(), std::nullopt},
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
        {-9223372036854775808.0, std::numeric_limits<std::int64_t>::min()},
        {9223372036854774784.0, 9223372036854774784},
        {-2.9, -2},
    };
    // An integer read of a double succeeds only when the value, cut toward zero, fits in int64:
    // 2^63 and beyond, both infinities' kind and NaN read as none, while -2^63 is exactly the
    // minimum, the largest double below 2^63 is kept, and -2.9 becomes -2.
    for (const auto& c : cases) {
        preferences.set("value", c.stored);
        EXPECT_EQ(preferences.integer("value"), c.expected) << c.stored;
    }
}

}  // namespace
}  // namespace quorvel
