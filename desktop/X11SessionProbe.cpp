/*
 * Reports capabilities from one probe: X11 counts as usable only when the server is reachable and
 * no Wayland session runs.
 */
#include "X11SessionProbe.h"

#include "X11AccessibilityTrust.h"

namespace quorvel {

SessionCapabilities X11SessionProbe::probe() const {
    const X11AccessibilityTrust::Session session = X11AccessibilityTrust::probeSession();
    return {!session.waylandSession && session.x11ServerReachable, session.hasXTest, session.hasXInput2};
}

}  // namespace quorvel
