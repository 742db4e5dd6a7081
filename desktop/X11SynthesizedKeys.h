#pragma once

#include <chrono>
#include <cstdint>
#include <deque>

namespace quorvel {

// The key presses we synthesized and nobody has seen yet. The synthesizer notes each
// press it posts; a key monitor that receives a press of the same key soon after
// claims it and reports it as our own. XTEST cannot mark events, and every XTEST
// client (ours, xdotool, an on-screen keyboard) shares one device, so this is how our
// keys are told apart from the user's. Main thread only.
class X11SynthesizedKeys {
public:
    using Clock = std::chrono::steady_clock;
    // An unclaimed press older than this never reached a monitor and is forgotten.
    static constexpr std::chrono::milliseconds kClaimWindow{1000};

    void notePress(std::uint32_t keycode, Clock::time_point now = Clock::now());
    // True (and forgotten) when a press of this key is outstanding.
    bool claimPress(std::uint32_t keycode, Clock::time_point now = Clock::now());

    std::size_t outstanding() const { return presses_.size(); }

private:
    struct Press {
        std::uint32_t keycode;
        Clock::time_point time;
    };
    void forgetExpired(Clock::time_point now);

    std::deque<Press> presses_;
};

}  // namespace quorvel
