// A clipboard owner of the end-to-end tests that another process kills mid-paste:
//
//   clipboard_owner <text> <target>
//
// It owns the CLIPBOARD selection with <text> as UTF8_STRING and prints "owning" once it
// does. It answers every request, except one for <target> ("TARGETS", "UTF8_STRING"):
// then it prints the target's name and answers nothing more, waiting to be killed.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <unistd.h>
#include <cstdio>
#include <cstring>

#include "SelectionReply.h"

namespace {

using quorvel::e2e::replyToSelectionRequest;

Atom atom(Display* display, const char* name) { return XInternAtom(display, name, False); }

void answer(Display* display, const XSelectionRequestEvent& request, const char* text) {
    const Atom property = request.property != None ? request.property : request.target;
    const Atom targets[] = {atom(display, "TARGETS"), atom(display, "UTF8_STRING")};
    if (request.target == targets[0]) {
        XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(targets), 2);
    } else if (request.target == targets[1]) {
        XChangeProperty(display, request.requestor, property, targets[1], 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text), static_cast<int>(std::strlen(text)));
    } else {
        replyToSelectionRequest(display, request, None);
        return;
    }
    replyToSelectionRequest(display, request, property);
}

}  // namespace

int main(int argc, char** argv) {
    Display* display = argc == 3 ? XOpenDisplay(nullptr) : nullptr;
    if (!display) {
        std::fprintf(stderr, "usage: clipboard_owner <text> <target> (with DISPLAY set)\n");
        return 2;
    }
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = atom(display, "CLIPBOARD");
    const Atom killedAt = atom(display, argv[2]);
    XSetSelectionOwner(display, clipboard, window, CurrentTime);
    if (XGetSelectionOwner(display, clipboard) != window) return 1;
    std::printf("owning\n");
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != SelectionRequest) continue;
        if (event.xselectionrequest.target == killedAt) {
            std::printf("%s\n", argv[2]);
            std::fflush(stdout);
            pause();
        }
        answer(display, event.xselectionrequest, argv[1]);
    }
}
