#pragma once

#include "platform/AccessibilityTrust.h"

namespace quorvel {

// Global keys can be observed and keys sent to other applications when the session
// is X11 and its server has XTEST (synthetic keys) and XInput 2 (raw key events).
// Under Wayland an X server (Xwayland) only sees X clients, so keys of every other
// application stay out of reach: such a session is not trusted. There is no
// permission to ask the user for, and no settings page to open.
class X11AccessibilityTrust final : public AccessibilityTrust {
public:
    struct Session {
        bool waylandSession = false;
        bool x11ServerReachable = false;
        bool hasXTest = false;
        bool hasXInput2 = false;
    };

    // Looks at the running session once: none of this changes while it lasts.
    X11AccessibilityTrust();
    explicit X11AccessibilityTrust(Session session) : session_(session) {}

    static Session probeSession();
    static bool isTrustedSession(const Session& session);

    bool isTrusted() const override { return isTrustedSession(session_); }
    bool requestTrust() override { return isTrusted(); }
    bool openAccessibilitySettings(const std::string& url) override;

private:
    Session session_;
};

}  // namespace quorvel
