/*
 * Wraps the action in a main-loop timer whose handle flush and cancel use to run it early or drop
 * it.
 */
#include "common/Debouncer.h"

namespace quorvel {

Debouncer::Debouncer(MainLoop& loop, Milliseconds delay, std::function<void()> action)
    : loop_(loop), delay_(delay), action_(std::move(action)) {}

void Debouncer::trigger() {
    timer_ = loop_.postAfter(delay_, [this] { action_(); });
}

void Debouncer::flush() {
    if (!isPending()) return;
    // Cancelled first, so the action runs only once.
    timer_.cancel();
    action_();
}

void Debouncer::cancel() { timer_.cancel(); }

}  // namespace quorvel
