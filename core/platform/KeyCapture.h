#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "common/Signal.h"

namespace quorvel {

// One key event taken by a capture: a press or a release of a physical key, in the
// stored key codes. Modifier keys come as keys of their own, each with the modifier it
// sets in the keyboard map in use, which need not be the one its position suggests (Caps
// Lock may be Ctrl): the capture reports no modifier state. A key that sets only a
// modifier no shortcut holds (Caps Lock, Num Lock, AltGr) is not reported.
struct CapturedKey {
    enum class Kind { down, up };
    Kind kind = Kind::down;
    std::uint16_t keyCode = 0;
    // The ModifierFlag shortcut bits the key sets; 0 for a key that is no modifier.
    std::uint64_t modifier = 0;
};

// Takes every key of the user's session away from all applications, ours included,
// while a shortcut is recorded. Main thread only; the handler runs there.
class KeyCapture {
public:
    using Handler = std::function<void(const CapturedKey&)>;

    // A running capture ends when `capture` is disconnected or destroyed. A refused
    // capture answers with an unconnected one and says why in `refusal`, for the user.
    struct Started {
        Connection capture;
        std::string refusal;
    };

    virtual ~KeyCapture() = default;

    // At most one capture runs at a time: starting one ends the one before.
    [[nodiscard]] virtual Started start(Handler handler) = 0;
};

}  // namespace quorvel
