#pragma once

// Declared as Xlib declares it, so that this header needs no X11 include.
typedef struct _XDisplay Display;

namespace quorvel {

// One connection of our own to the X server named by $DISPLAY, closed on destruction.
// Each adapter keeps its own, so that the events of one never reach another.
//
// X errors (a window that vanished between two requests, say) never end the
// process: they are recorded, and syncAndCheck() tells whether any happened.
class X11Display {
public:
    X11Display();
    ~X11Display();
    X11Display(const X11Display&) = delete;
    X11Display& operator=(const X11Display&) = delete;

    // Null when the server could not be reached.
    Display* get() const { return display_; }
    explicit operator bool() const { return display_ != nullptr; }

    // Waits until the server has handled every request sent so far; false when any
    // of them (or anything since the last check) failed.
    bool syncAndCheck() const;

private:
    Display* display_;
};

}  // namespace quorvel
