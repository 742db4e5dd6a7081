#pragma once

#include <string>

#include "common/LifetimeGuard.h"
#include "common/Signal.h"
#include "platform/MainLoop.h"

namespace quorvel {

class PermissionManager;

// The second step of the onboarding: whether pasting into other applications works here
// (an X11 session with XTEST and XInput 2), and one button that asks again. The state
// belongs to the permission manager; the page adds the two seconds of checking after a
// click. Main thread only.
class PermissionsPage {
public:
    static constexpr Milliseconds kRecheckDelay{2000};

    enum class CardState { checking, granted, notGranted };

    static constexpr const char* kCardTitle = "Accessibility";
    static constexpr const char* kCardSubtitle = "Insert text instantly";
    static constexpr const char* kCardDescription =
        "Lets Quorvel type directly at your cursor and send keystrokes to any app";
    static constexpr const char* kCardExample = "Works everywhere";
    static constexpr const char* kPrivacyText = "Your prompts stay on this computer";
    // Shown once "Grant Access" found no way to paste: nothing on Linux can grant it.
    static constexpr const char* kSessionExplanation =
        "Pasting and global shortcuts need an X11 session: choose one when you log in";

    // `pendingRecheck` outlives the page: the re-check after a click still reaches the
    // permission manager when the page is gone, and the page only while it exists.
    PermissionsPage(PermissionManager& permissions, MainLoop& loop, TimerHandle& pendingRecheck);
    PermissionsPage(const PermissionsPage&) = delete;
    PermissionsPage& operator=(const PermissionsPage&) = delete;

    // When the page is shown: makes sure the permission poll runs.
    void appear();
    // "Grant Access": asks for the permission, and checks again two seconds later.
    void grantAccess();

    bool isGranted() const;
    bool isChecking() const { return checking_; }
    CardState cardState() const;
    std::string title() const;
    std::string subtitle() const;
    std::string statusText() const;
    // Why granting cannot work in this session, after a click that did not grant; else empty.
    const std::string& explanation() const { return explanation_; }

    // The permission or the checking state changed.
    Signal<> changed;

private:
    PermissionManager& permissions_;
    MainLoop& loop_;
    TimerHandle& pendingRecheck_;
    bool checking_ = false;
    std::string explanation_;
    Connection permissionObserver_;
    LifetimeGuard lifetime_;
};

}  // namespace quorvel
