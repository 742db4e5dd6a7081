/*
 * Checks that an InstanceLock on a folder goes only to its first holder, that later tries report
 * it held elsewhere, that each folder has its own lock, that the lock is free again once its
 * holder is destroyed, and that a read-only folder can be locked without being changed.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "InstanceLock.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

class InstanceLockTest : public testing::Test {
protected:
    void SetUp() override {
        // The name includes the process id and the test name, so that concurrent runs and tests
        // use separate folders; clearing it first removes anything an earlier run left behind.
        folder = fs::temp_directory_path() / ("quorvel-lock-" + std::to_string(::getpid()) + "-" +
                                              testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        // The read-only test leaves the folder at 0500, so it must be made writable again before
        // remove_all can delete it.
        fs::permissions(folder, fs::perms::owner_all);
        fs::remove_all(folder);
    }

    fs::path folder;
};

TEST_F(InstanceLockTest, OneHolderPerFolderUntilItIsGone) {
    {
        const InstanceLock first(folder);
        EXPECT_EQ(first.state(), InstanceLock::State::acquired) << first.error();
        const InstanceLock second(folder);
        EXPECT_EQ(second.state(), InstanceLock::State::heldElsewhere);
        const fs::path otherFolder = folder / "other";
        fs::create_directory(otherFolder);
        EXPECT_EQ(InstanceLock(otherFolder).state(), InstanceLock::State::acquired);
    }
    // The inner scope has ended, so both earlier holders are destroyed and the folder must be free
    // to lock again.
    EXPECT_EQ(InstanceLock(folder).state(), InstanceLock::State::acquired);
}

TEST_F(InstanceLockTest, ReadOnlyFolderIsLockedWithoutWritingIntoIt) {
    fs::permissions(folder, fs::perms(0500));
    const InstanceLock first(folder);
    EXPECT_EQ(first.state(), InstanceLock::State::acquired) << first.error();
    EXPECT_EQ(InstanceLock(folder).state(), InstanceLock::State::heldElsewhere);
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_EQ(fs::status(folder).permissions(), fs::perms(0500));
}

}  // namespace
}  // namespace quorvel
