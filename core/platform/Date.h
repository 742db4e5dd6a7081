#pragma once

#include <compare>

namespace quorvel {

// A moment in time, kept exactly as the stored data keeps it: seconds since
// 2001-01-01T00:00:00Z as a double.
struct Date {
    static constexpr double kReferenceDateUnixOffset = 978307200.0;

    double secondsSinceReferenceDate = 0.0;

    static Date fromSecondsSince1970(double seconds) { return Date{seconds - kReferenceDateUnixOffset}; }
    double secondsSince1970() const { return secondsSinceReferenceDate + kReferenceDateUnixOffset; }
    double secondsSince(Date earlier) const { return secondsSinceReferenceDate - earlier.secondsSinceReferenceDate; }
    Date addingSeconds(double seconds) const { return Date{secondsSinceReferenceDate + seconds}; }

    auto operator<=>(const Date&) const = default;
};

}  // namespace quorvel
