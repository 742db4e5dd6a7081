/*
 * Decides whether this session lets the program watch and send keys, using the environment and one
 * probe of the X server. The result is a Session of flags that isTrustedSession combines; a test
 * can pass one in directly.
 */
#include "X11AccessibilityTrust.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

#include <cstdlib>
#include <string_view>

#include "X11Display.h"

namespace quorvel {

namespace {

bool environmentSays(const char* name, std::string_view value) {
    const char* set = std::getenv(name);
    // Only an exact match counts, and an unset variable counts as false.
    return set && value == set;
}

bool environmentHas(const char* name) {
    const char* set = std::getenv(name);
    // A variable that is set but empty counts as absent.
    return set && *set;
}

}  // namespace

X11AccessibilityTrust::X11AccessibilityTrust() : session_(probeSession()) {}

X11AccessibilityTrust::Session X11AccessibilityTrust::probeSession() {
    Session session;
    // Either sign marks Wayland, so a Wayland session is still untrusted even when the X probe
    // below succeeds through Xwayland.
    session.waylandSession = environmentSays("XDG_SESSION_TYPE", "wayland") || environmentHas("WAYLAND_DISPLAY");
    const X11Display display;
    // Without a server every X flag stays false, so the session is not trusted.
    if (!display) return session;
    session.x11ServerReachable = true;

    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    session.hasXTest = XTestQueryExtension(display.get(), &eventBase, &errorBase, &major, &minor);

    int opcode = 0;
    if (XQueryExtension(display.get(), "XInputExtension", &opcode, &eventBase, &errorBase)) {
        // The request names 2.2, and the server writes back the version it supports; that version
        // must still be 2 or above.
        int xiMajor = 2, xiMinor = 2;
        session.hasXInput2 = XIQueryVersion(display.get(), &xiMajor, &xiMinor) == Success && xiMajor >= 2;
    }
    return session;
}

bool X11AccessibilityTrust::isTrustedSession(const Session& session) {
    return !session.waylandSession && session.x11ServerReachable && session.hasXTest && session.hasXInput2;
}

bool X11AccessibilityTrust::openAccessibilitySettings(const std::string&) { return false; }

}  // namespace quorvel
