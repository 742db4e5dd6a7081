#pragma once

#include <vector>

// Declared as Xlib declares it, so that this header needs no X11 include.
typedef struct _XDisplay Display;

namespace quorvel {

// A keyboard the X server knows (an XInput 2 slave keyboard).
struct X11Keyboard {
    int deviceId = 0;
    bool enabled = false;
    // The server's XTEST keyboard: the synthetic keys of every XTEST client (ours,
    // xdotool, an on-screen keyboard), not a keyboard under the user's hands.
    bool isXTest = false;
};

// The slave keyboards of the server; empty when it cannot be asked.
std::vector<X11Keyboard> x11Keyboards(Display* display);

}  // namespace quorvel
