#include <gtest/gtest.h>

#include <cstdlib>

#include "X11AccessibilityTrust.h"

namespace quorvel {
namespace {

TEST(AccessibilityTrustX11Test, AnX11SessionWithXTestAndXInput2IsTrusted) {
    unsetenv("WAYLAND_DISPLAY");
    setenv("XDG_SESSION_TYPE", "x11", 1);

    const X11AccessibilityTrust::Session session = X11AccessibilityTrust::probeSession();
    EXPECT_TRUE(session.x11ServerReachable);
    EXPECT_TRUE(session.hasXTest);
    EXPECT_TRUE(session.hasXInput2);
    EXPECT_TRUE(X11AccessibilityTrust().isTrusted());
}

TEST(AccessibilityTrustX11Test, AWaylandSessionIsNotTrustedThoughItsXServerHasTheExtensions) {
    setenv("XDG_SESSION_TYPE", "wayland", 1);

    EXPECT_FALSE(X11AccessibilityTrust().isTrusted());
    unsetenv("XDG_SESSION_TYPE");
}

}  // namespace
}  // namespace quorvel
