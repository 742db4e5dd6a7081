#include <gtest/gtest.h>

#include <string>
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

}  // namespace
}  // namespace quorvel
