#include "X11Display.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <map>
#include <mutex>

namespace quorvel {

namespace {

constexpr std::size_t kFailedRequestsKept = 64;

// The failed requests of each open connection. Xlib has one error handler for the
// whole process; it tells the connection apart by the display it is given. A test
// may serve a connection from a thread of its own, hence the lock.
std::mutex failuresLock;
std::map<Display*, std::deque<unsigned long>*>& failuresByConnection() {
    static std::map<Display*, std::deque<unsigned long>*> connections;
    return connections;
}

int recordError(Display* display, XErrorEvent* error) {
    const std::lock_guard lock(failuresLock);
    const auto connection = failuresByConnection().find(display);
    // A connection opened without this class: its errors are ignored.
    if (connection == failuresByConnection().end()) return 0;
    std::deque<unsigned long>& failed = *connection->second;
    failed.push_back(error->serial);
    if (failed.size() > kFailedRequestsKept) failed.pop_front();
    return 0;
}

}  // namespace

X11Display::X11Display() : display_(XOpenDisplay(nullptr)) {
    if (!display_) return;
    const std::lock_guard lock(failuresLock);
    XSetErrorHandler(recordError);
    failuresByConnection()[display_] = &failedRequests_;
}

X11Display::~X11Display() {
    if (!display_) return;
    XCloseDisplay(display_);
    const std::lock_guard lock(failuresLock);
    failuresByConnection().erase(display_);
}

unsigned long X11Display::nextRequest() const { return display_ ? NextRequest(display_) : 0; }

bool X11Display::failedSince(unsigned long firstRequest) const {
    if (!display_) return true;
    XSync(display_, False);
    const std::lock_guard lock(failuresLock);
    return std::any_of(failedRequests_.begin(), failedRequests_.end(),
                       [&](unsigned long serial) { return serial >= firstRequest; });
}

}  // namespace quorvel
