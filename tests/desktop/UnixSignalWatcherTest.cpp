#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include "UnixSignalWatcher.h"
#include "support/QtPolling.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;

TEST(UnixSignalWatcherTest, InterruptTerminateAndHangUpArriveOnTheEventLoop) {
    std::vector<int> received;
    UnixSignalWatcher watcher([&](int signal) { received.push_back(signal); });
    // Without the watcher each of these would end the test program.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        ASSERT_EQ(::raise(signal), 0);
        EXPECT_TRUE(waitUntil([&] { return !received.empty() && received.back() == signal; }, 5s)) << signal;
    }
    EXPECT_EQ(received, (std::vector<int>{SIGINT, SIGTERM, SIGHUP}));
}

}  // namespace
}  // namespace quorvel
