/*
 * The model of the permission step: the granted state is read from the PermissionManager and its
 * changes are re-emitted. Grant Access adds a checking state that lasts until a delayed re-check.
 * The timer handle is owned outside the page, so the re-check still reaches the manager after the
 * page is gone. Its page-side part runs through lifetime_ and only while the page exists.
 */
#include "onboarding/PermissionsPage.h"

#include "shell/PermissionManager.h"

namespace quorvel {

PermissionsPage::PermissionsPage(PermissionManager& permissions, MainLoop& loop, TimerHandle& pendingRecheck)
    : permissions_(permissions), loop_(loop), pendingRecheck_(pendingRecheck) {
    permissionObserver_ = permissions_.hasAccessibilityPermission.changed.connect([this](bool granted) {
        // A grant makes the session explanation obsolete, so it is cleared.
        if (granted) explanation_.clear();
        changed.emit();
    });
}

void PermissionsPage::appear() { permissions_.startMonitoringPermissions(); }

void PermissionsPage::grantAccess() {
    checking_ = true;
    // The explanation appears only when the request reports failure.
    if (!permissions_.requestAccessibilityPermission()) explanation_ = kSessionExplanation;
    changed.emit();
    // Captured by reference to the manager, not through this, so the delayed check works even
    // after the page is destroyed.
    PermissionManager& permissions = permissions_;
    auto endChecking = lifetime_.guard([this] {
        checking_ = false;
        changed.emit();
    });
    pendingRecheck_ = loop_.postAfter(kRecheckDelay, [&permissions, endChecking] {
        permissions.checkAccessibilityPermission();
        // Guarded: clears checking_ and emits only if the page still exists.
        endChecking();
    });
}

bool PermissionsPage::isGranted() const { return permissions_.hasAccessibilityPermission.get(); }

PermissionsPage::CardState PermissionsPage::cardState() const {
    // While checking, the card shows that state whatever the permission is.
    if (checking_) return CardState::checking;
    return isGranted() ? CardState::granted : CardState::notGranted;
}

std::string PermissionsPage::title() const {
    return isGranted() ? "Permission Granted!" : "Let's set up Quorvel's superpowers";
}

std::string PermissionsPage::subtitle() const {
    return isGranted() ? "Quorvel can now work its magic anywhere" : "One quick permission to work in any app";
}

std::string PermissionsPage::statusText() const {
    return isGranted() ? "All set! Click Continue to proceed" : "Grant accessibility permission to continue";
}

}  // namespace quorvel
