/*
 * Checks how an Enhancement renders prompt text: the line breaks each placement adds, the header,
 * quote and timestamp transforms, named and custom timestamp formats, a size limit on filled
 * timestamps, construction logging, equality and hashing, and exact raw-value lookup. The fixture
 * builds enhancements through a short helper and renders them against a fake date text and the
 * test environment's clock. Because of that, expected stamps are derived from FakeDateText::at of
 * the clock's reading instead of being written out.
 */
#include <gtest/gtest.h>

#include "core/library/LibraryTestSupport.h"
#include "fakes/FakeDateText.h"

namespace quorvel {
namespace {

class EnhancementTest : public testing::Test {
protected:
    // Takes the transforms second and defaults every line flag to false, the header level to 1 and
    // the format to "ISO8601", so each case names only what it changes; the constructor's three
    // string arguments are passed empty.
    static Enhancement with(PlacementMode placement, std::set<Transform> transforms, bool newlineAfter = false,
                            bool blankLineAfter = false, bool newlineBefore = false, bool blankLineBefore = false,
                            std::int64_t headerLevel = 1, std::string timestampFormat = "ISO8601") {
        return Enhancement(placement, newlineAfter, blankLineAfter, newlineBefore, blankLineBefore, "", "", "",
                           std::move(transforms), headerLevel, std::move(timestampFormat));
    }
    // Renders with the fixture's fake date text and the environment's clock; the expected stamps
    // below read the same clock before rendering, so the cases rely on both readings agreeing.
    std::string apply(const Enhancement& enhancement, const std::string& text) {
        return enhancement.apply(text, dateText, env.clock);
    }

    TestEnvironment env;
    FakeDateText dateText;
};

// Cursor placement ignores all four line flags. Top placement adds only breaks after the text:
// both after-flags give "\n\n", either one alone gives "\n", and the before-flags are ignored.
// Bottom placement mirrors this with breaks before the text and ignores the after-flags.
TEST_F(EnhancementTest, PlacementTable) {
    using P = PlacementMode;
    const struct {
        Enhancement enhancement;
        std::string expected;
    } cases[] = {
        {with(P::cursor, {}, true, true, true, true), "text"},
        {with(P::top, {}, true, true, true, true), "text\n\n"},
        {with(P::top, {}, false, true), "text\n"},
        {with(P::top, {}, true, false), "text\n"},
        {with(P::top, {}, false, false, true, true), "text"},
        {with(P::bottom, {}, false, false, true, true), "\n\ntext"},
        {with(P::bottom, {}, false, false, false, true), "\ntext"},
        {with(P::bottom, {}, true, true, false, false), "text"},
    };
    for (const auto& testCase : cases) {
        // Several cases render the same text, so the placement's raw value is streamed to tell a
        // failing row apart.
        EXPECT_EQ(apply(testCase.enhancement, "text"), testCase.expected) << rawValue(testCase.enhancement.placement);
    }
}

// The header puts as many '#' as the level before a space, so level 0 leaves only the space.
// Quoting prefixes "> " to each piece split on "\n" alone, which leaves "\r\n" inside a line;
// empty text or a trailing newline yields an empty quoted line. Only the exact, case-sensitive
// placeholder is filled, every occurrence of it, and only when the timestamp transform is on. In
// the last row the stamp is filled first, then the header, then the quote, then top placement's
// newline, whatever order the set was written in.
TEST_F(EnhancementTest, TransformTable) {
    using T = Transform;
    // Under the default "ISO8601" format the fake renders its "iso8601" marker followed by the
    // clock reading.
    const std::string stamp = "iso8601" + FakeDateText::at(env.clock.now());
    const struct {
        Enhancement enhancement;
        std::string text;
        std::string expected;
    } cases[] = {
        {with(PlacementMode::cursor, {T::header}), "Title", "# Title"},
        {with(PlacementMode::cursor, {T::header}, false, false, false, false, 3), "Title", "### Title"},
        {with(PlacementMode::cursor, {T::header}, false, false, false, false, 0), "Title", " Title"},
        // Stored levels outside 0...6 are clamped, not refused.
        {with(PlacementMode::cursor, {T::header}, false, false, false, false, -4), "Title", " Title"},
        {with(PlacementMode::cursor, {T::header}, false, false, false, false, INT64_MAX), "Title", "###### Title"},
        {with(PlacementMode::cursor, {T::quote}), "one\ntwo", "> one\n> two"},
        {with(PlacementMode::cursor, {T::quote}), "", "> "},
        {with(PlacementMode::cursor, {T::quote}), "end\n", "> end\n> "},
        {with(PlacementMode::cursor, {T::quote}), "a\r\nb\n\nc", "> a\r\nb\n> \n> c"},
        {with(PlacementMode::cursor, {T::quote, T::header}, false, false, false, false, 2), "Head\nbody",
         "> ## Head\n> body"},
        {with(PlacementMode::cursor, {T::timestamp}), "At {{timestamp}} and {{timestamp}}",
         "At " + stamp + " and " + stamp},
        {with(PlacementMode::cursor, {T::timestamp}), "no stamp {{Timestamp}}", "no stamp {{Timestamp}}"},
        {with(PlacementMode::cursor, {}), "kept {{timestamp}}", "kept {{timestamp}}"},
        {with(PlacementMode::cursor, {T::codeFence, T::ensureTrailingNewline}), "code", "code"},
        {Enhancement(PlacementMode::cursor, false, false, false, false, "<<", ">>", "swift", {T::codeFence}, 1,
                     "ISO8601"),
         "code", "code"},
        {with(PlacementMode::top, {T::timestamp, T::header, T::quote}, true), "{{timestamp}}", "> # " + stamp + "\n"},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(apply(testCase.enhancement, testCase.text), testCase.expected) << testCase.text;
    }
}

// Only the exact names "ISO8601", "Short", "Medium" and "Long" pick a named style. Any other
// string is a custom pattern, including a differently cased name such as "iso8601" and the empty
// string, and the fake marks it "pattern[...]".
TEST_F(EnhancementTest, TimestampFormats) {
    const std::string at = FakeDateText::at(env.clock.now());
    const struct {
        std::string format;
        std::string expected;
    } cases[] = {
        {"ISO8601", "iso8601" + at}, {"Short", "short/short" + at},        {"Medium", "medium/medium" + at},
        {"Long", "long/long" + at},  {"iso8601", "pattern[iso8601]" + at}, {"yyyy", "pattern[yyyy]" + at},
        {"", "pattern[]" + at},
    };
    for (const auto& testCase : cases) {
        const Enhancement enhancement =
            with(PlacementMode::cursor, {Transform::timestamp}, false, false, false, false, 1, testCase.format);
        EXPECT_EQ(enhancement.formattedTimestamp(dateText, env.clock), testCase.expected) << testCase.format;
    }
}

// Each stamp is about 1 MiB long. Two of them give roughly 2 MiB, which is under the 4194304-byte
// (4 MiB) limit, so they are filled. A hundred of them would give about 100 MiB, so the text must
// come back exactly as written, with one warning logged.
TEST_F(EnhancementTest, TimestampsFillUpToTheRenderedSizeLimitAndBeyondItStayAsWritten) {
    // A stored pattern of its own, as long as a file may hold, times every "{{timestamp}}".
    const std::string longPattern(1024 * 1024, 'y');
    const Enhancement stamping =
        with(PlacementMode::cursor, {Transform::timestamp}, false, false, false, false, 1, longPattern);
    const std::string stamp = stamping.formattedTimestamp(dateText, env.clock);
    // Compared without printing megabytes on failure.
    EXPECT_TRUE(apply(stamping, "{{timestamp}} {{timestamp}}") == stamp + " " + stamp) << "within the limit";
    // Filling within the limit must log no warning.
    EXPECT_TRUE(env.logEntriesContaining("Left the timestamps").empty());

    std::string many;
    for (int count = 0; count < 100; ++count) many += "{{timestamp}}";
    EXPECT_TRUE(apply(stamping, many) == many) << "beyond it";
    const auto logged = env.logEntriesContaining(
        "Left the timestamps of a prompt unfilled: filled, its text would be larger than 4194304 bytes");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].level, LogLevel::warning);
}

// The constructor and standard() each log one line with the placement's raw value and the
// transforms' raw values. The transforms appear in the set's own order: "Quote lines" comes before
// "Add header" even though header was given first.
TEST_F(EnhancementTest, ConstructorLogsPlacementAndTransforms) {
    with(PlacementMode::top, {Transform::header, Transform::quote});
    Enhancement::standard(PlacementMode::bottom);
    EXPECT_EQ(env.logEntriesContaining("Enhancement created with placement: Top, transforms: [\"Quote lines\", \"Add "
                                       "header\"]")
                  .size(),
              1u);
    EXPECT_EQ(env.logEntriesContaining("Enhancement created with placement: Bottom, transforms: []").size(), 1u);
}

// Transforms live in a set, so the order they are listed in cannot affect equality or the hash.
// Other fields, blankLineBefore and timestampFormat among them, still take part in the comparison.
TEST_F(EnhancementTest, EqualityIgnoresTheOrderOfTransformsAndHashesAlike) {
    const Enhancement first = with(PlacementMode::cursor, {Transform::quote, Transform::header});
    const Enhancement second = with(PlacementMode::cursor, {Transform::header, Transform::quote});
    EXPECT_EQ(first, second);
    EXPECT_EQ(first.hashValue(), second.hashValue());
    Enhancement changed = first;
    changed.blankLineBefore = true;
    EXPECT_NE(changed, first);
    changed = first;
    changed.timestampFormat = "Short";
    EXPECT_NE(changed, first);
}

// Each lookup matches the raw value exactly, case included; a differently cased spelling gives an
// empty result.
TEST_F(EnhancementTest, RawValuesAreExact) {
    EXPECT_EQ(placementModeFromRawValue("Top"), PlacementMode::top);
    EXPECT_FALSE(placementModeFromRawValue("top"));
    EXPECT_EQ(transformFromRawValue("Add timestamp"), Transform::timestamp);
    EXPECT_FALSE(transformFromRawValue("add timestamp"));
    EXPECT_EQ(variableTypeFromRawValue("clipboard"), VariableType::clipboard);
    EXPECT_FALSE(variableTypeFromRawValue("Clipboard"));
}

}  // namespace
}  // namespace quorvel
