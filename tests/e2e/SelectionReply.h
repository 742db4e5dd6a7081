#pragma once

#include <X11/Xlib.h>

namespace quorvel::e2e {

// Tells the requestor of `request` that its answer is in `property` (None: refused).
inline void replyToSelectionRequest(Display* display, const XSelectionRequestEvent& request, Atom property) {
    XSelectionEvent notify{};
    notify.type = SelectionNotify;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.time = request.time;
    notify.property = property;
    XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&notify));
    XFlush(display);
}

}  // namespace quorvel::e2e
