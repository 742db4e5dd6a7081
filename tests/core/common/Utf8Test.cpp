/*
 * Tests repairedUtf8 and isValidUtf8 against a table of well-formed and ill-formed byte strings,
 * including an embedded NUL that must pass through untouched.
 */
#include <gtest/gtest.h>

#include "common/Utf8.h"

namespace quorvel {
namespace {

TEST(Utf8Test, RepairReplacesEachIllFormedSubpartWithOneReplacementCharacter) {
    const std::string replacement = "\xEF\xBF\xBD";
    const struct {
        std::string input;
        std::string expected;
    } cases[] = {
        {"", ""},
        {"plain ASCII", "plain ASCII"},
        {"caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
        {"a\xFF"
         "b",
         "a" + replacement + "b"},
        {"cut \xE2\x82", "cut " + replacement},  // truncated at the end
        {"\xE2\x82"
         "x",
         replacement + "x"},                                                          // truncated in the middle
        {"\xC0\xAF", replacement + replacement},                                      // overlong form
        {"\xED\xA0\x80", replacement + replacement + replacement},                    // encoded surrogate
        {"\xF4\x90\x80\x80", replacement + replacement + replacement + replacement},  // beyond U+10FFFF
        {"\x80\x80", replacement + replacement},                                      // stray continuation bytes
        {std::string("nul\0byte", 8), std::string("nul\0byte", 8)},
    };
    // Each case checks three things: the repair itself, that every repaired result validates, and
    // that the input validates exactly when the repair leaves it unchanged. The expected counts
    // follow the table's rule of one replacement per ill-formed subpart: a cut-off sequence gives
    // one, while an overlong form, an encoded surrogate or a value past the last code point gives
    // one per byte.
    for (const auto& testCase : cases) {
        EXPECT_EQ(repairedUtf8(testCase.input), testCase.expected) << testCase.input;
        EXPECT_TRUE(isValidUtf8(repairedUtf8(testCase.input)));
        EXPECT_EQ(isValidUtf8(testCase.input), testCase.input == testCase.expected) << testCase.input;
    }
}

}  // namespace
}  // namespace quorvel
