/*
 * Notes presses in a queue in time order; every note or claim first drops presses older than
 * kClaimWindow, then a claim removes the oldest matching press.
 */
#include "X11SynthesizedKeys.h"

#include <algorithm>

namespace quorvel {

void X11SynthesizedKeys::notePress(std::uint32_t keycode, Clock::time_point now) {
    forgetExpired(now);
    presses_.push_back(Press{keycode, now});
}

bool X11SynthesizedKeys::claimPress(std::uint32_t keycode, Clock::time_point now) {
    forgetExpired(now);
    const auto press =
        std::find_if(presses_.begin(), presses_.end(), [&](const Press& noted) { return noted.keycode == keycode; });
    if (press == presses_.end()) return false;
    presses_.erase(press);
    return true;
}

// Pops only from the front, which holds the oldest press while times are passed in order.
void X11SynthesizedKeys::forgetExpired(Clock::time_point now) {
    while (!presses_.empty() && now - presses_.front().time > kClaimWindow) presses_.pop_front();
}

}  // namespace quorvel
