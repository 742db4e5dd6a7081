#pragma once

#include <string>
#include <string_view>

#include "platform/Date.h"

namespace quorvel {

enum class DateTextStyle { none, shortStyle, mediumStyle, longStyle };

// Dates as text for people. Main thread only.
class DateText {
public:
    virtual ~DateText() = default;

    // The date part in `dateStyle` and the time part in `timeStyle`, in the user's
    // locale, calendar and time zone; `none` leaves that part out.
    virtual std::string styled(Date date, DateTextStyle dateStyle, DateTextStyle timeStyle) const = 0;
    // `pattern` as a Unicode date pattern ("yyyy-MM-dd HH:mm"), in the user's locale,
    // calendar and time zone. A pattern the formatter cannot use gives "".
    virtual std::string patterned(Date date, std::string_view pattern) const = 0;
    // "yyyy-MM-dd'T'HH:mm:ssZ" ("2026-01-01T09:30:00+0100") in the user's time zone, but
    // always in the Gregorian calendar with ASCII digits, whatever the locale.
    virtual std::string iso8601(Date date) const = 0;
    // How long before or after `now` the date is, in full words and the largest
    // fitting unit: "5 minutes ago", "in 2 days".
    virtual std::string relative(Date date, Date now) const = 0;
};

}  // namespace quorvel
