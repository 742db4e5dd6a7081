/*
 * Checks that X11AccessibilityTrust trusts an X11 session whose server offers XTest and XInput2,
 * and refuses one whose XDG_SESSION_TYPE is wayland.
 */
#include <gtest/gtest.h>

#include "X11AccessibilityTrust.h"
#include "support/ScopedEnvironmentVariable.h"

namespace quorvel {
namespace {

TEST(AccessibilityTrustX11Test, AnX11SessionWithXTestAndXInput2IsTrusted) {
    // WAYLAND_DISPLAY is unset for this scope so that only the X11 session type is seen.
    const ScopedEnvironmentVariable noWayland("WAYLAND_DISPLAY", std::nullopt);
    const ScopedEnvironmentVariable x11("XDG_SESSION_TYPE", "x11");

    const X11AccessibilityTrust::Session session = X11AccessibilityTrust::probeSession();
    EXPECT_TRUE(session.x11ServerReachable);
    EXPECT_TRUE(session.hasXTest);
    EXPECT_TRUE(session.hasXInput2);
    EXPECT_TRUE(X11AccessibilityTrust().isTrusted());
}

TEST(AccessibilityTrustX11Test, AWaylandSessionIsNotTrustedThoughItsXServerHasTheExtensions) {
    const ScopedEnvironmentVariable wayland("XDG_SESSION_TYPE", "wayland");

    EXPECT_FALSE(X11AccessibilityTrust().isTrusted());
}

}  // namespace
}  // namespace quorvel
