#include "X11Display.h"

#include <X11/Xlib.h>

namespace quorvel {

namespace {

// Main thread only, like every user of these connections.
bool errorSeen = false;

int recordError(Display*, XErrorEvent*) {
    errorSeen = true;
    return 0;
}

}  // namespace

X11Display::X11Display() : display_(XOpenDisplay(nullptr)) {
    if (display_) XSetErrorHandler(recordError);
}

X11Display::~X11Display() {
    if (display_) XCloseDisplay(display_);
}

bool X11Display::syncAndCheck() const {
    if (!display_) return false;
    XSync(display_, False);
    const bool ok = !errorSeen;
    errorSeen = false;
    return ok;
}

}  // namespace quorvel
