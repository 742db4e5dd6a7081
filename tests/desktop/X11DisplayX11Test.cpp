#include <gtest/gtest.h>

#include "X11Display.h"
#include "e2e/E2eHarness.h"

#include <X11/Xlib.h>

namespace quorvel {
namespace {

// A request that the server accepts, and one about a window that is gone. Neither
// has a reply: the error, if any, comes later.
void raiseRoot(const X11Display& display) { XRaiseWindow(display.get(), DefaultRootWindow(display.get())); }
void raise(const X11Display& display, unsigned long window) { XRaiseWindow(display.get(), window); }

class X11DisplayX11Test : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display);
        ASSERT_TRUE(other);
        vanished = e2e::closedWindow(display);
    }

    X11Display display;
    X11Display other;
    unsigned long vanished = 0;
};

TEST_F(X11DisplayX11Test, ACheckAnswersForItsOwnRequests) {
    EXPECT_TRUE(display.checked([&] { raiseRoot(display); }));
    EXPECT_FALSE(display.checked([&] { raise(display, vanished); }));
    EXPECT_FALSE(display.checked([&] {
        raise(display, vanished);
        raiseRoot(display);
    })) << "one failed request fails the check";
}

TEST_F(X11DisplayX11Test, AnEarlierFailureIsNotBlamedOnALaterCheck) {
    // Its error arrives while the check waits for the server.
    raise(display, vanished);
    EXPECT_TRUE(display.checked([&] { raiseRoot(display); }));

    raise(display, vanished);
    XSync(display.get(), False);
    EXPECT_TRUE(display.checked([&] { raiseRoot(display); }));
}

TEST_F(X11DisplayX11Test, AFailureOnOneConnectionIsNotBlamedOnAnother) {
    raise(display, vanished);
    XSync(display.get(), False);
    EXPECT_TRUE(other.checked([&] { raiseRoot(other); }));
}

TEST_F(X11DisplayX11Test, ChecksNest) {
    bool inner = false;
    const bool outer = display.checked([&] {
        raise(display, vanished);
        inner = display.checked([&] { raiseRoot(display); });
    });
    EXPECT_TRUE(inner);
    EXPECT_FALSE(outer);
}

}  // namespace
}  // namespace quorvel
