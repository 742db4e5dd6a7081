#pragma once

#include <vector>

#include <X11/Xlib.h>

// Reading what an EWMH window manager publishes on the root window and on client windows.
namespace quorvel::ewmh {

// The 32-bit items of a window property (Xlib hands them out as longs), empty when absent.
std::vector<unsigned long> cardinalProperty(Display* display, Window window, const char* name, Atom type);

// True while an EWMH window manager runs: _NET_SUPPORTING_WM_CHECK names a window that
// names itself. A window manager that has gone leaves a stale property behind, whose window
// no longer exists; X errors that this causes are left for the caller to collect.
bool hasWindowManager(Display* display);

}  // namespace quorvel::ewmh
