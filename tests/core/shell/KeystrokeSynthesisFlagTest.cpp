/*
 * Checks with a fake main loop's clock that the flag set by markKeystroke clears exactly 100 ms
 * after the first mark and that later marks within that window do not push the clearing back.
 */
#include "shell/KeystrokeSynthesisFlag.h"

#include <gtest/gtest.h>

#include "fakes/FakeMainLoop.h"

namespace quorvel {
namespace {

TEST(KeystrokeSynthesisFlagTest, StaysSetFor100MillisecondsAfterTheFirstOfSeveralKeystrokes) {
    FakeMainLoop loop;
    KeystrokeSynthesisFlag flag(loop);
    EXPECT_FALSE(flag.isSet());

    flag.markKeystroke();
    loop.advance(Milliseconds(10));
    flag.markKeystroke();
    loop.advance(Milliseconds(89));
    EXPECT_TRUE(flag.isSet());
    // Marks at 0 ms and 10 ms, so the flag clears at 100 ms, not 110 ms.
    loop.advance(Milliseconds(1));
    EXPECT_FALSE(flag.isSet()) << "the first scheduled clearing clears the flag";

    flag.markKeystroke();
    EXPECT_TRUE(flag.isSet());
    loop.advance(Milliseconds(100));
    EXPECT_FALSE(flag.isSet());
}

}  // namespace
}  // namespace quorvel
