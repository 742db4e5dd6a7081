/*
 * Checks IcuDateText against fixed strings for a single instant. Each formatter is built with an
 * explicit locale and time-zone name, so the results do not depend on the machine running the
 * tests. The tests cover ISO 8601 output, the locale's styles and patterns, and relative phrases
 * in full words.
 */
#include <gtest/gtest.h>

#include "common/IcuDateText.h"

namespace quorvel {
namespace {

// 2026-01-01T00:00:00Z.
constexpr Date kNewYear{788918400.0};

TEST(IcuDateTextTest, Iso8601IsGregorianWithAsciiDigitsInTheUsersTimeZone) {
    const struct {
        const char* locale;
        const char* zone;
        const char* expected;
    } cases[] = {
        {"en_US", "UTC", "2026-01-01T00:00:00+0000"},
        {"en_US", "America/New_York", "2025-12-31T19:00:00-0500"},
        {"hi_IN", "Asia/Kolkata", "2026-01-01T05:30:00+0530"},
        {"ar_EG", "Africa/Cairo", "2026-01-01T02:00:00+0200"},  // Arabic-Indic digits by default
        {"fa_IR", "Asia/Tehran", "2026-01-01T03:30:00+0330"},   // Persian calendar and digits
        {"th_TH", "Asia/Bangkok", "2026-01-01T07:00:00+0700"},  // Buddhist calendar
        {"ja_JP@calendar=japanese", "Asia/Tokyo", "2026-01-01T09:00:00+0900"},
    };
    // ISO 8601 keeps the Gregorian calendar and ASCII digits even where the locale's own calendar
    // or digits differ; only the offset moves the clock. For example, New York's -0500 turns
    // midnight UTC into 19:00 on the day before.
    for (const auto& testCase : cases) {
        const IcuDateText dateText(testCase.locale, testCase.zone);
        EXPECT_EQ(dateText.iso8601(kNewYear), testCase.expected) << testCase.locale;
    }
}

TEST(IcuDateTextTest, StylesAndPatternsFollowTheLocale) {
    const IcuDateText german("de_DE", "Europe/Berlin");
    EXPECT_EQ(german.styled(kNewYear, DateTextStyle::mediumStyle, DateTextStyle::none), "01.01.2026");
    // Berlin is one hour ahead of UTC in January, so midnight UTC shows as 01:00 in both the style
    // and the pattern.
    EXPECT_EQ(german.styled(kNewYear, DateTextStyle::none, DateTextStyle::shortStyle), "01:00");
    EXPECT_EQ(german.patterned(kNewYear, "yyyy-MM-dd HH:mm"), "2026-01-01 01:00");
    EXPECT_EQ(german.patterned(kNewYear, ""), "");

    const std::string both = german.styled(kNewYear, DateTextStyle::longStyle, DateTextStyle::longStyle);
    // Only the year and the time are looked for, so the test does not fix the rest of the long
    // style's wording.
    EXPECT_NE(both.find("2026"), std::string::npos) << both;
    EXPECT_NE(both.find("01:00:00"), std::string::npos) << both;

    // A pattern of the user's own keeps the locale's calendar.
    const IcuDateText thai("th_TH", "Asia/Bangkok");
    // The Buddhist calendar counts 543 years ahead of the Gregorian one: 2026 + 543 = 2569.
    EXPECT_EQ(thai.patterned(kNewYear, "yyyy"), "2569");
}

TEST(IcuDateTextTest, RelativeDatesTakeTheLargestUnitInFullWords) {
    const IcuDateText english("en_US", "UTC");
    const struct {
        double secondsBefore;
        const char* expected;
    } cases[] = {
        {12, "12 seconds ago"},      {60, "1 minute ago"},      {5 * 60 + 59, "5 minutes ago"},
        {2 * 3600, "2 hours ago"},   {3 * 86400, "3 days ago"}, {14 * 86400, "2 weeks ago"},
        {400 * 86400, "1 year ago"}, {-2 * 86400, "in 2 days"},
    };
    for (const auto& testCase : cases) {
        // A negative secondsBefore puts the date after the reference, which gives a future phrase.
        // Five minutes 59 seconds reads as 5 minutes, and 400 days as 1 year.
        EXPECT_EQ(english.relative(kNewYear.addingSeconds(-testCase.secondsBefore), kNewYear), testCase.expected);
    }
    EXPECT_EQ(IcuDateText("de_DE", "UTC").relative(kNewYear.addingSeconds(-180), kNewYear), "vor 3 Minuten");
}

}  // namespace
}  // namespace quorvel
