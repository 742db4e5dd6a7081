#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "X11Session.h"
#include "e2e/E2eHarness.h"

// Last: Xlib defines macros (Status, Bool, None) that the headers above must not see.
#include <X11/Xlib.h>

namespace quorvel {
namespace {

// The handler must run before the process ends, whichever way the broken connection ends
// it. Each case runs in a child process of its own (a death test).
class X11ConnectionLostX11Test : public testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(X11ConnectionLostX11Test, XlibNoticingTheServerGoneRunsTheHandlerAndExitsWithStatusOne) {
    e2e::PrivateXServer server;
    ASSERT_TRUE(server.start());
    const pid_t serverPid = static_cast<pid_t>(server.pid());
    EXPECT_EXIT(
        {
            Display* display = XOpenDisplay(nullptr);  // the private server
            if (!display) std::_Exit(3);
            setX11ConnectionLostHandler([] { std::fprintf(stderr, "saved before the end\n"); });
            ::kill(serverPid, SIGKILL);
            // Xlib finds out at its next round trip; its I/O error handler never returns.
            for (;;) {
                XSync(display, False);
                ::usleep(10000);
            }
        },
        testing::ExitedWithCode(1), "connection to the X server was lost; quitting\n.*saved before the end");
}

TEST_F(X11ConnectionLostX11Test, ExitFromQtRunsTheHandlerOnlyWhileItIsSet) {
    // Qt ends the process with exit(1) when its own connection breaks.
    EXPECT_EXIT(
        {
            setX11ConnectionLostHandler([] { std::fprintf(stderr, "saved before the end\n"); });
            std::exit(1);
        },
        testing::ExitedWithCode(1), "saved before the end");
    EXPECT_EXIT(
        {
            setX11ConnectionLostHandler([] { std::_Exit(5); });
            setX11ConnectionLostHandler(nullptr);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace quorvel
