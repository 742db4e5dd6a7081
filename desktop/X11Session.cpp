#include "X11Session.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace quorvel {

namespace {

// At namespace scope, so that it outlives the exit handler registered below.
std::function<void()> connectionLostHandler;
XIOErrorHandler previousIoErrorHandler = nullptr;

void runConnectionLostHandler() {
    // Taken out before it runs, so that it runs once whatever happens meanwhile.
    const std::function<void()> handler = std::exchange(connectionLostHandler, nullptr);
    if (handler) handler();
}

int onIoError(Display*) {
    std::fprintf(stderr, "quorvel: the connection to the X server was lost; quitting\n");
    runConnectionLostHandler();
    std::exit(1);
}

}  // namespace

bool x11DisplayAvailable() {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return false;
    Display* display = XOpenDisplay(name);
    if (!display) return false;
    XCloseDisplay(display);
    return true;
}

void setX11ConnectionLostHandler(std::function<void()> beforeExit) {
    [[maybe_unused]] static const int exitHandlerRegistered = std::atexit(runConnectionLostHandler);
    const bool wasSet = static_cast<bool>(connectionLostHandler);
    connectionLostHandler = std::move(beforeExit);
    if (connectionLostHandler && !wasSet) {
        previousIoErrorHandler = XSetIOErrorHandler(onIoError);
    } else if (!connectionLostHandler && wasSet) {
        XSetIOErrorHandler(previousIoErrorHandler);
    }
}

}  // namespace quorvel
