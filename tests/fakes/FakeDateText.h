/*
 * A fake date formatter whose output names the requested style or pattern and the exact seconds
 * since the reference date, so tests can check both without locale rules. Each method builds its
 * string from the name and at helpers.
 */
#pragma once

#include <cstdio>
#include <string>

#include "platform/DateText.h"

namespace quorvel {

// Date texts that name what was asked for and the moment, so tests can see both:
// "medium/none@788918400.000", "pattern[HH:mm]@...", "iso8601@...", "relative -300s".
class FakeDateText final : public DateText {
public:
    std::string styled(Date date, DateTextStyle dateStyle, DateTextStyle timeStyle) const override {
        return std::string(name(dateStyle)) + "/" + name(timeStyle) + at(date);
    }
    std::string patterned(Date date, std::string_view pattern) const override {
        return "pattern[" + std::string(pattern) + "]" + at(date);
    }
    std::string iso8601(Date date) const override { return "iso8601" + at(date); }
    std::string relative(Date date, Date now) const override {
        // The cast truncates toward zero, so a difference of -300.7 seconds prints as "relative
        // -300s".
        return "relative " + std::to_string(static_cast<long long>(date.secondsSince(now))) + "s";
    }

    static const char* name(DateTextStyle style) {
        switch (style) {
            case DateTextStyle::none: return "none";
            case DateTextStyle::shortStyle: return "short";
            case DateTextStyle::mediumStyle: return "medium";
            case DateTextStyle::longStyle: return "long";
        }
        // Reached only for a value outside the four listed enumerators.
        return "?";
    }
    static std::string at(Date date) {
        char text[64];
        std::snprintf(text, sizeof text, "@%.3f", date.secondsSinceReferenceDate);
        return text;
    }
};

}  // namespace quorvel
