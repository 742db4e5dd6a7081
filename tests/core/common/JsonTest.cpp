/*
 * Tests the JSON helpers. It covers parseJson with its problem texts, the integer reading of
 * numbers, and the nesting bound shared with parsesAsJson. It also covers repairing lone surrogate
 * escapes, reading out-of-range numbers as infinities, and slicing the raw source text of each
 * member or element. Finally, it checks that an object written from such slices reads back the
 * same.
 */
#include <gtest/gtest.h>

#include <limits>

#include "common/Json.h"
#include "support/NestedJson.h"

namespace quorvel {
namespace {

TEST(JsonTest, IntegersAreWholeNumbersThatFitSixtyFourBits) {
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    const struct {
        const char* text;
        std::optional<std::int64_t> integer;
    } cases[] = {
        {"0", 0},
        {"-7", -7},
        {"9223372036854775807", kMax},
        {"-9223372036854775808", kMin},
        {"3.0", 3},
        {"-2e3", -2000},
        {"9223372036854775808", std::nullopt},
        {"18446744073709551615", std::nullopt},
        {"9.3e18", std::nullopt},
        {"3.5", std::nullopt},
        {"\"3\"", std::nullopt},
        {"true", std::nullopt},
        {"null", std::nullopt},
    };
    for (const auto& [text, integer] : cases) EXPECT_EQ(jsonInteger(*parseJson(text)), integer) << text;
}

TEST(JsonTest, ArraysAndObjectsNestedBeyondTheBoundAreRefusedBeforeTheyAreBuilt) {
    // Builds the given number of nested objects; for 2 it gives {"a":{"a":0}}.
    const auto nestedObjects = [](int levels) {
        std::string text;
        for (int level = 0; level < levels; ++level) text += "{\"a\":";
        return text + "0" + std::string(static_cast<std::size_t>(levels), '}');
    };
    for (const auto& [depth, readable] : kNestingCases) {
        // Both kinds, alone and mixed: an array of objects nested one level less.
        for (const std::string& text :
             {nestedArrays(depth), nestedObjects(depth), "[" + nestedObjects(depth - 1) + "]"}) {
            std::string problem;
            // For every depth in kNestingCases, parseJson and parsesAsJson must agree, and the
            // nesting problem text is set only on refusal.
            const auto parsed = parseJson(text, &problem);
            EXPECT_EQ(parsed.has_value(), readable) << depth;
            EXPECT_EQ(parsesAsJson(text), readable) << depth << ": one rule, whether the value is built or not";
            EXPECT_EQ(problem, readable ? "" : tooDeeplyNestedProblem()) << depth;
        }
    }
    // Brackets inside a string add no depth, and the escaped quote does not end the string early.
    const std::string bracketsInAString = "[\"" + std::string(1000, '[') + "\\\"{\"]";
    EXPECT_TRUE(parseJson(bracketsInAString));
    std::string problem;
    EXPECT_FALSE(parseJson("[1,", &problem));
    EXPECT_EQ(problem, "not valid JSON");
}

TEST(JsonTest, LoneSurrogateEscapesAreReplacedWhilePairsStay) {
    const struct {
        std::string text;
        std::string repaired;
    } cases[] = {
        {R"(["\ud800"])", R"(["\ufffd"])"},
        {R"(["\uDC00x\uD83D\uDE00"])", R"(["\ufffdx\uD83D\uDE00"])"},
        {R"(["\ud83d\ud83d\ude00", "\ud83d"])", R"(["\ufffd\ud83d\ude00", "\ufffd"])"},
        {R"({"\udfff": "\\ud800"})", R"({"\ufffd": "\\ud800"})"},  // an escaped backslash starts no escape
        {R"([1, "\u00e9", "\ud800)", R"([1, "\u00e9", "\ufffd)"},
        {R"(["\ud8"])", R"(["\ud8"])"},
    };
    for (const auto& [text, repaired] : cases) {
        std::string replaced = text;
        EXPECT_EQ(replaceLoneSurrogateEscapes(replaced), text != repaired) << text;
        EXPECT_EQ(replaced, repaired);
    }
}

TEST(JsonTest, NumbersBeyondDoubleRangeReadAsInfinities) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    // One followed by 400 zeros overflows a double just as 1e400 does. 1e-400 underflows to 0.0,
    // and the quoted "1e400" stays a string.
    const auto parsed = parseJson(R"([1e400, {"n": -1E+999}, 1e-400, 7, "1e400", 1)" + std::string(400, '0') + "]");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, (Json{kInfinity, {{"n", -kInfinity}}, 0.0, 7, "1e400", kInfinity}));
    // Only numbers the grammar allows.
    for (const char* text : {"[01e400]", "[1e400", "[NaN]", "[-Infinity]", "[1e400 2]"}) {
        std::string problem;
        // Leading zeros, NaN, Infinity, an unclosed array and two values without a comma all fail
        // with the general problem text.
        EXPECT_FALSE(parseJson(text, &problem)) << text;
        EXPECT_EQ(problem, "not valid JSON");
    }
}

TEST(JsonTest, MembersKeepTheTextTheirValuesWereWrittenWith) {
    const struct {
        const char* object;
        std::map<std::string, std::string_view> members;
    } cases[] = {
        {"{}", {}},
        {" { \"a\" : 1 } ", {{"a", "1"}}},
        {"{\"n\": 100000000000000000000000000000, \"f\":1.50}",
         {{"n", "100000000000000000000000000000"}, {"f", "1.50"}}},
        // Separators and brackets inside strings and nested values are no member's end.
        {"{\"s\": \"a,b}\\\"],:\", \"v\": [1, {\"x\": [2,3]}, \"]\"],\n\t\"o\": {\"p\": {}}}",
         {{"s", "\"a,b}\\\"],:\""}, {"v", "[1, {\"x\": [2,3]}, \"]\"]"}, {"o", "{\"p\": {}}"}}},
        // Names are read as JSON strings; a repeated name keeps its last value.
        {"{\"\\u0041\\\"\": null, \"k\": 1, \"k\": [ 2 ]}", {{"A\"", "null"}, {"k", "[ 2 ]"}}},
    };
    for (const auto& [object, members] : cases) {
        ASSERT_TRUE(parseJson(object)) << object;
        // Each name maps to the exact source slice of its value, without the whitespace around it.
        // A huge number or 1.50 therefore keeps its digits.
        EXPECT_EQ(jsonMemberTexts(object), members) << object;
    }
}

TEST(JsonTest, ElementsAndMembersAreFoundBehindAByteOrderMarkAsTheParserReadsThem) {
    const std::string byteOrderMark = "\xEF\xBB\xBF";
    const std::string array = byteOrderMark + R"([{"x-sync": {"rev": 3}}, 2])";
    ASSERT_TRUE(parseJson(array));
    // The byte order mark is skipped, so the views start at the value itself and not three bytes
    // earlier.
    EXPECT_EQ(jsonElementTexts(array), (std::vector<std::string_view>{R"({"x-sync": {"rev": 3}})", "2"}));
    const std::string object = byteOrderMark + R"({"a": [1]})";
    ASSERT_TRUE(parseJson(object));
    EXPECT_EQ(jsonMemberTexts(object), (std::map<std::string, std::string_view>{{"a", "[1]"}}));
}

TEST(JsonTest, AnObjectWrittenFromMemberTextsReadsBackAsTheSameMembers) {
    const std::map<std::string, std::string> members = {
        {"b", "100000000000000000000000000000"}, {"a\"\n", "{\"x\": [1, 2]}"}, {"c", "\"text\""}};
    const std::string text = jsonObjectText(members);
    const std::map<std::string, std::string_view> read = jsonMemberTexts(text);
    const std::map<std::string, std::string> readMembers(read.begin(), read.end());
    // Names holding a quote and a newline must be escaped when written and unescaped when read,
    // while value texts go in verbatim. An empty map writes {} and a newline.
    EXPECT_EQ(readMembers, members) << text;
    EXPECT_EQ(jsonObjectText({}), "{}\n");
}

}  // namespace
}  // namespace quorvel
