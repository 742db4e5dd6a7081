#pragma once

#include <deque>
#include <utility>

// Declared as Xlib declares it, so that this header needs no X11 include.
typedef struct _XDisplay Display;

namespace quorvel {

// One connection of our own to the X server named by $DISPLAY, closed on destruction.
// Each adapter keeps its own, so that the events of one never reach another.
//
// X errors (a window that vanished between two requests, say) never end the
// process. Each is recorded with its connection and the request that caused it, so a
// check answers for its own requests only: an error left behind by an earlier
// request, or by another connection, is never blamed on it. One thread per connection.
class X11Display {
public:
    X11Display();
    ~X11Display();
    X11Display(const X11Display&) = delete;
    X11Display& operator=(const X11Display&) = delete;

    // Null when the server could not be reached.
    Display* get() const { return display_; }
    explicit operator bool() const { return display_ != nullptr; }

    // The number the next request on this connection will carry.
    unsigned long nextRequest() const;
    // Waits until the server has handled every request sent so far; true when one of
    // those numbered from `firstRequest` on failed.
    bool failedSince(unsigned long firstRequest) const;

    // Sends the requests `send` makes and waits for the server to handle them; false
    // when one of them failed.
    template <typename Send>
    bool checked(Send&& send) const {
        const unsigned long first = nextRequest();
        std::forward<Send>(send)();
        return !failedSince(first);
    }

private:
    Display* display_;
    // The numbers of the newest failed requests. Checks may nest, so a check does not
    // clear them; the oldest are dropped beyond a few dozen.
    mutable std::deque<unsigned long> failedRequests_;
};

}  // namespace quorvel
