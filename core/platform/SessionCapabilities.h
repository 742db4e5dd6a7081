#pragma once

namespace quorvel {

// What watching global keys and pasting into other applications need of the desktop
// session, as found by a check made when asked.
struct SessionCapabilities {
    bool x11Session = false;  // an X11 session (not Wayland) whose X server answers
    bool xTest = false;       // synthetic key events
    bool xInput2 = false;     // raw key events of every application
};

class SessionProbe {
public:
    virtual ~SessionProbe() = default;

    virtual SessionCapabilities probe() const = 0;
};

}  // namespace quorvel
