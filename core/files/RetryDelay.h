#pragma once

#include <algorithm>

#include "platform/MainLoop.h"

namespace quorvel {

// How long a save that could not be carried out waits before it is tried again: a second
// at first, twice as long at each try after, at most a minute.
class RetryDelay {
public:
    static constexpr Milliseconds first{1000};
    static constexpr Milliseconds longest{60000};

    // The wait before the next try.
    Milliseconds next() {
        const Milliseconds delay = delay_;
        delay_ = std::min(delay_ * 2, longest);
        return delay;
    }
    // A save was carried out: the next failure waits a second again.
    void reset() { delay_ = first; }

private:
    Milliseconds delay_ = first;
};

}  // namespace quorvel
