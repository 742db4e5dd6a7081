#include "X11Session.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace quorvel {

bool x11DisplayAvailable() {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return false;
    Display* display = XOpenDisplay(name);
    if (!display) return false;
    XCloseDisplay(display);
    return true;
}

}  // namespace quorvel
