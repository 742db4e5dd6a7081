/*
 * Sets a flag on each synthetic keystroke and posts a timed clearing that resets it on the main
 * loop.
 */
#include "shell/KeystrokeSynthesisFlag.h"

#include <algorithm>

namespace quorvel {

void KeystrokeSynthesisFlag::markKeystroke() {
    set_ = true;
    std::erase_if(clearings_, [](const TimerHandle& handle) { return !handle.isActive(); });
    clearings_.push_back(loop_.postAfter(kClearDelay, [this] { set_ = false; }));
}

}  // namespace quorvel
