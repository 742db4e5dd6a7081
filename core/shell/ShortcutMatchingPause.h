#pragma once

#include <memory>

#include "common/Signal.h"

namespace quorvel {

// Pauses the matching of the program's shortcuts while a shortcut is recorded. The
// keyboard grab of the recording keeps keys from every application, but the global
// monitor still observes them (raw XInput 2 events arrive during a grab), and a chord
// being recorded must not also open the palette or paste a quick slot. Matching stays
// paused while any hold is connected. Main thread only.
class ShortcutMatchingPause {
public:
    [[nodiscard]] Connection hold() {
        ++*holds_;
        return Connection([holds = std::weak_ptr<int>(holds_)] {
            if (auto count = holds.lock()) --*count;
        });
    }

    bool isPaused() const { return *holds_ > 0; }

private:
    std::shared_ptr<int> holds_ = std::make_shared<int>(0);
};

}  // namespace quorvel
