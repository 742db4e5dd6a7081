#pragma once

#include <vector>

#include "platform/MainLoop.h"

namespace quorvel {

// Set while the text insertion posts a synthetic keystroke and cleared 100 ms after
// it. Where the key monitors cannot mark our own keys, the global key handler skips
// quick-slot matching while it is set, so our own keys never trigger a shortcut.
// Every keystroke schedules its own clearing and the first clearing to run clears
// the flag. Main thread only.
class KeystrokeSynthesisFlag {
public:
    static constexpr Milliseconds kClearDelay{100};

    explicit KeystrokeSynthesisFlag(MainLoop& loop) : loop_(loop) {}
    KeystrokeSynthesisFlag(const KeystrokeSynthesisFlag&) = delete;
    KeystrokeSynthesisFlag& operator=(const KeystrokeSynthesisFlag&) = delete;

    bool isSet() const { return set_; }
    // Sets the flag and schedules its clearing.
    void markKeystroke();

private:
    MainLoop& loop_;
    bool set_ = false;
    std::vector<TimerHandle> clearings_;
};

}  // namespace quorvel
