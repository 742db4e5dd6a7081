/*
 * Checks X11SynthesizedKeys, which records key presses the program injects so that the matching
 * incoming events can be recognised. notePress queues one press per call with its time, claimPress
 * consumes at most one queued press of that keycode, and outstanding counts the presses still
 * queued. The tests drive the clock explicitly from a zero time point.
 */
#include <gtest/gtest.h>

#include "X11SynthesizedKeys.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;

class X11SynthesizedKeysTest : public testing::Test {
protected:
    X11SynthesizedKeys keys;
    X11SynthesizedKeys::Clock::time_point start{};
};

TEST_F(X11SynthesizedKeysTest, APressWeNotedIsClaimedOnce) {
    keys.notePress(55, start);
    EXPECT_FALSE(keys.claimPress(37, start + 1ms));
    EXPECT_TRUE(keys.claimPress(55, start + 1ms));
    EXPECT_FALSE(keys.claimPress(55, start + 2ms));
}

TEST_F(X11SynthesizedKeysTest, PressesOfTheSameKeyAreClaimedOneByOne) {
    keys.notePress(37, start);
    keys.notePress(55, start);
    keys.notePress(37, start);
    EXPECT_TRUE(keys.claimPress(37, start));
    EXPECT_TRUE(keys.claimPress(37, start));
    EXPECT_FALSE(keys.claimPress(37, start));
    EXPECT_EQ(keys.outstanding(), 1u);
}

// The claim window is inclusive: a claim exactly kClaimWindow after the press succeeds, while one
// 1 ms later fails and also drops the expired press.
TEST_F(X11SynthesizedKeysTest, APressNobodySawIsForgottenAfterTheClaimWindow) {
    keys.notePress(55, start);
    EXPECT_FALSE(keys.claimPress(55, start + X11SynthesizedKeys::kClaimWindow + 1ms));
    EXPECT_EQ(keys.outstanding(), 0u);

    keys.notePress(55, start);
    EXPECT_TRUE(keys.claimPress(55, start + X11SynthesizedKeys::kClaimWindow));
}

}  // namespace
}  // namespace quorvel
