#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "common/Published.h"

namespace quorvel {
namespace {

TEST(PublishedTest, ASnapshotKeepsItsValueAndOnlyAChangeWhileOneIsHeldCopiesIt) {
    Signal<> willChange;
    Published<std::vector<std::string>> list(willChange, {"a", "b"});
    const auto* unshared = &list.get();
    list.modify([](auto& value) { value.push_back("c"); });
    EXPECT_EQ(&list.get(), unshared) << "changed in place while no snapshot is held";

    const auto snapshot = list.snapshot();
    EXPECT_EQ(snapshot.get(), &list.get()) << "a snapshot shares the value";
    list.modify([](auto& value) { value[0] = "changed"; });
    list.set({"set"});

    EXPECT_EQ(*snapshot, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(list.get(), (std::vector<std::string>{"set"}));
}

// Also run under ThreadSanitizer (published_race_tests): no race is found whichever thread
// lets the last snapshot go.
TEST(PublishedTest, AChangeAfterAnotherThreadLetGoOfTheLastSnapshotIsMadeInPlaceOnceItsReadsAreDone) {
    Signal<> willChange;
    Published<std::vector<int>> list(willChange, {1, 2, 3});
    const auto* held = &list.get();
    // Told with no ordering of its own: only the snapshot's release orders the reads before the change.
    std::atomic<bool> letGo{false};
    int sum = 0;
    std::thread reader([snapshot = list.snapshot(), &letGo, &sum]() mutable {
        sum = std::accumulate(snapshot->begin(), snapshot->end(), 0);
        snapshot.reset();
        letGo.store(true, std::memory_order_relaxed);
    });
    while (!letGo.load(std::memory_order_relaxed)) std::this_thread::yield();

    list.modify([](auto& value) { value[0] = 10; });
    EXPECT_EQ(&list.get(), held) << "changed in place";
    reader.join();
    EXPECT_EQ(sum, 6);
}

}  // namespace
}  // namespace quorvel
