/*
 * Reads the system wall clock and hands Date its time since the epoch as fractional seconds.
 */
#include "common/SystemClock.h"

#include <chrono>

namespace quorvel {

Date SystemClock::now() const {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return Date::fromSecondsSince1970(std::chrono::duration<double>(sinceEpoch).count());
}

}  // namespace quorvel
