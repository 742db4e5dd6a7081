#pragma once

#include <functional>

#include "platform/MainLoop.h"

namespace quorvel {

// Runs an action once, a fixed delay after the last trigger. Main thread only.
class Debouncer {
public:
    Debouncer(MainLoop& loop, Milliseconds delay, std::function<void()> action);

    void trigger();
    // Runs a pending action now (for example at shutdown) instead of waiting.
    void flush();
    void cancel();
    bool isPending() const { return timer_.isActive(); }

private:
    MainLoop& loop_;
    Milliseconds delay_;
    std::function<void()> action_;
    TimerHandle timer_;
};

}  // namespace quorvel
