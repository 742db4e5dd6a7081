#pragma once

#include <atomic>

#include "platform/Clock.h"

namespace quorvel {

// A clock that only moves when told to (or along with a FakeMainLoop it is linked to).
class FakeClock final : public Clock {
public:
    // 2026-01-01T00:00:00Z, a fixed start so that tests see the same times everywhere.
    static constexpr double kDefaultStart = 788918400.0;

    explicit FakeClock(Date start = Date{kDefaultStart}) : now_(start.secondsSinceReferenceDate) {}

    Date now() const override { return Date{now_.load()}; }
    void set(Date date) { now_ = date.secondsSinceReferenceDate; }
    void advance(double seconds) { now_ = now_.load() + seconds; }

private:
    std::atomic<double> now_;
};

}  // namespace quorvel
