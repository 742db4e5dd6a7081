/*
 * Tracks the process's accessibility trust in a lazily created, process-wide PermissionManager
 * built from the ports given to configure. Each check reads the trust and stores it in
 * hasAccessibilityPermission. Only when the value differs from the stored one does it log the
 * change, report it to analytics and run the registered callbacks. Checks run at construction,
 * after each activation of the workspace and on every poll tick. The last two are posted to the
 * main loop and guarded by lifetime_, so they do nothing once the manager is gone.
 */
#include "shell/PermissionManager.h"

#include <memory>

#include "foundation/AnalyticsService.h"
#include "foundation/LogService.h"
#include "platform/AccessibilityTrust.h"
#include "platform/Alerts.h"
#include "platform/Workspace.h"

namespace quorvel {
namespace {

// Holds the ports from configure and the instance built from them; shared() dereferences these
// pointers, so they must be set before its first call.
struct SharedPermissionManager {
    AccessibilityTrust* trust = nullptr;
    Workspace* workspace = nullptr;
    Alerts* alerts = nullptr;
    MainLoop* loop = nullptr;
    std::unique_ptr<PermissionManager> instance;
};

SharedPermissionManager& sharedState() {
    static SharedPermissionManager state;
    return state;
}

}  // namespace

void PermissionManager::configure(AccessibilityTrust* trust, Workspace* workspace, Alerts* alerts, MainLoop* loop) {
    SharedPermissionManager& state = sharedState();
    // The instance is dropped first, so the next shared() builds one on the new ports.
    state.instance.reset();
    state.trust = trust;
    state.workspace = workspace;
    state.alerts = alerts;
    state.loop = loop;
}

PermissionManager& PermissionManager::shared() {
    SharedPermissionManager& state = sharedState();
    if (!state.instance) {
        state.instance.reset(new PermissionManager(*state.trust, *state.workspace, *state.alerts, *state.loop));
    }
    return *state.instance;
}

PermissionManager::PermissionManager(AccessibilityTrust& trust, Workspace& workspace, Alerts& alerts, MainLoop& loop)
    : trust_(trust), workspace_(workspace), alerts_(alerts), loop_(loop) {
    // The property starts false, so a trusted process announces a change to granted on this first
    // check, while an untrusted one stays silent.
    checkAccessibilityPermission();
    setupAppActivationListener();
}

void PermissionManager::checkAccessibilityPermission() {
    const bool previous = hasAccessibilityPermission.get();
    const bool granted = trust_.isTrusted();
    hasAccessibilityPermission.set(granted);
    if (granted == previous) return;

    logInfo(std::string("Accessibility permission changed: ") + (granted ? "granted" : "revoked"),
            LogCategory::permission);
    AnalyticsService::shared().track(granted ? AnalyticsEvent::permissionGranted : AnalyticsEvent::permissionDenied,
                                     {{"type", std::string("accessibility")}});
    notifyPermissionChange(granted);
}

bool PermissionManager::requestAccessibilityPermission() {
    const bool granted = trust_.requestTrust();
    // Storing the answer here means the following check compares against it and sees no change for
    // it.
    hasAccessibilityPermission.set(granted);
    if (!granted) openAccessibilityPane();
    return granted;
}

void PermissionManager::startMonitoringPermissions() {
    // A second start while the timer runs keeps the single existing poll.
    if (monitoringTimer_.isActive()) return;
    logInfo("Starting permission monitoring", LogCategory::permission);
    monitoringTimer_ = loop_.repeatEvery(kPollInterval, lifetime_.guard([this] {
        // The tick only posts the check, so the check runs on the main loop's own turn; both steps
        // are guarded against a destroyed manager.
        loop_.post(lifetime_.guard([this] { checkAccessibilityPermission(); }));
    }));
}

void PermissionManager::stopMonitoring() {
    logInfo("Stopping permission monitoring", LogCategory::permission);
    monitoringTimer_.cancel();
}

void PermissionManager::addPermissionChangeCallback(PermissionChangeCallback callback) {
    permissionChangeCallbacks_.push_back(std::move(callback));
    logDebug("Added permission change callback", LogCategory::permission);
}

void PermissionManager::showPermissionAlert() {
    alerts_.runModal({AlertStyle::informational, kAlertMessageText, kAlertInformativeText, {kAlertOkButton}});
}

void PermissionManager::setupAppActivationListener() {
    activationObserver_ = workspace_.didBecomeActive.connect([this] {
        loop_.post(lifetime_.guard([this] {
            logDebug("App became active, checking permissions", LogCategory::permission);
            checkAccessibilityPermission();
        }));
    });
}

void PermissionManager::notifyPermissionChange(bool granted) {
    logInfo("Notifying " + std::to_string(permissionChangeCallbacks_.size()) + " callbacks of permission change",
            LogCategory::permission);
    // A callback may register another one; it is not called for this change.
    const auto callbacks = permissionChangeCallbacks_;
    for (const PermissionChangeCallback& callback : callbacks) callback(granted);
}

void PermissionManager::openAccessibilityPane() {
    // Linux desktops have no such pane: the log tells what the permission depends on instead.
    if (!trust_.openAccessibilitySettings(kAccessibilityPaneUrl)) {
        logInfo(
            "No Accessibility settings pane on this system: global shortcuts and text insertion need an X11 "
            "session with the XTEST and XInput 2 extensions",
            LogCategory::permission);
    }
}

}  // namespace quorvel
