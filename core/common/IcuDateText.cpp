/*
 * Turns dates into localized text with ICU. Each call builds its own formatter from the stored
 * locale and time zone, which come from the system defaults or from the given identifiers. A
 * formatter that cannot be built yields an empty string. Relative text picks the largest unit of
 * which at least one has passed.
 */
#include "common/IcuDateText.h"

#include <unicode/datefmt.h>
#include <unicode/gregocal.h>
#include <unicode/reldatefmt.h>
#include <unicode/smpdtfmt.h>

#include <cmath>

namespace quorvel {

namespace {

// ICU dates count milliseconds since 1970, so 1.5 seconds becomes 1500.0.
UDate icuDate(Date date) { return date.secondsSince1970() * 1000.0; }

icu::DateFormat::EStyle icuStyle(DateTextStyle style) {
    switch (style) {
        case DateTextStyle::none: return icu::DateFormat::kNone;
        case DateTextStyle::shortStyle: return icu::DateFormat::kShort;
        case DateTextStyle::mediumStyle: return icu::DateFormat::kMedium;
        case DateTextStyle::longStyle: return icu::DateFormat::kLong;
    }
    // Reached only for a value outside the enumeration.
    return icu::DateFormat::kNone;
}

std::string formatted(const icu::DateFormat& format, Date date) {
    icu::UnicodeString text;
    format.format(icuDate(date), text);
    std::string result;
    // ICU holds UTF-16 and the caller gets UTF-8.
    text.toUTF8String(result);
    return result;
}

}  // namespace

IcuDateText::IcuDateText() : locale_(icu::Locale::getDefault()), timeZone_(icu::TimeZone::createDefault()) {}

IcuDateText::IcuDateText(const std::string& localeId, const std::string& timeZoneId)
    : locale_(localeId.c_str()), timeZone_(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(timeZoneId))) {}

std::string IcuDateText::styled(Date date, DateTextStyle dateStyle, DateTextStyle timeStyle) const {
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(icuStyle(dateStyle), icuStyle(timeStyle), locale_));
    // With no formatter there is no text, so an empty string is returned.
    if (!format) return {};
    format->setTimeZone(*timeZone_);
    return formatted(*format, date);
}

std::string IcuDateText::patterned(Date date, std::string_view pattern) const {
    UErrorCode status = U_ZERO_ERROR;
    // An invalid pattern sets a failure status and gives an empty string.
    icu::SimpleDateFormat format(icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(), pattern.size())),
                                 locale_, status);
    if (U_FAILURE(status)) return {};
    format.setTimeZone(*timeZone_);
    return formatted(format, date);
}

std::string IcuDateText::iso8601(Date date) const {
    // Fixed to the POSIX locale and the Gregorian calendar: the same digits and year
    // whatever the user's language, only the time zone is theirs.
    const icu::Locale posix("en_US_POSIX");
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(icu::UnicodeString(u"yyyy-MM-dd'T'HH:mm:ssZ"), posix, status);
    // Both constructions share one status, so a failure in either one returns empty.
    auto calendar = std::make_unique<icu::GregorianCalendar>(*timeZone_, posix, status);
    if (U_FAILURE(status)) return {};
    // The format takes ownership of the calendar, hence the release.
    format.adoptCalendar(calendar.release());
    return formatted(format, date);
}

std::string IcuDateText::relative(Date date, Date now) const {
    struct Unit {
        double seconds;
        URelativeDateTimeUnit unit;
    };
    // The largest unit of which at least one has passed, as people say it.
    static constexpr Unit units[] = {
        {365 * 86400.0, UDAT_REL_UNIT_YEAR}, {30 * 86400.0, UDAT_REL_UNIT_MONTH}, {7 * 86400.0, UDAT_REL_UNIT_WEEK},
        {86400.0, UDAT_REL_UNIT_DAY},        {3600.0, UDAT_REL_UNIT_HOUR},        {60.0, UDAT_REL_UNIT_MINUTE},
    };
    const double offset = date.secondsSince(now);
    // Below a minute, the unit stays the second.
    Unit chosen{1.0, UDAT_REL_UNIT_SECOND};
    for (const Unit& unit : units) {
        // For example, an offset of -7200 s is less than a year, month, week or day but at least
        // 3600 s, so hours are chosen and trunc(-2) is formatted as "2 hours ago" in English.
        if (std::fabs(offset) >= unit.seconds) {
            chosen = unit;
            break;
        }
    }
    UErrorCode status = U_ZERO_ERROR;
    // Long style with no capitalization context; the null number format leaves ICU's default for
    // the locale.
    icu::RelativeDateTimeFormatter format(locale_, nullptr, UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_NONE, status);
    if (U_FAILURE(status)) return {};
    icu::UnicodeString text;
    // Truncation toward zero keeps the sign, so past dates stay negative and future ones positive.
    format.formatNumeric(std::trunc(offset / chosen.seconds), chosen.unit, text, status);
    if (U_FAILURE(status)) return {};
    std::string result;
    text.toUTF8String(result);
    return result;
}

}  // namespace quorvel
