#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/LifetimeGuard.h"
#include "common/Signal.h"
#include "platform/MainLoop.h"

namespace quorvel {

class AccessibilityTrust;
class Alerts;
class Workspace;

// Knows whether the process may watch global keys and send keys to other
// applications. Checks quietly at construction, on every activation of the program
// and every second while its poll runs; announces each change it sees (log,
// analytics, callbacks); explains the permission in an alert on demand. One shared
// instance, configured by the composition root.
// Main thread only.
class PermissionManager {
public:
    static constexpr Milliseconds kPollInterval{1'000};
    static constexpr const char* kAccessibilityPaneUrl =
        "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";

    using PermissionChangeCallback = std::function<void(bool granted)>;

    // On Linux the permission is the session itself: no settings page grants it.
    static constexpr const char* kAlertMessageText = "Accessibility Permission Required";
    static constexpr const char* kAlertInformativeText =
        "Quorvel needs an X11 session with the XTEST and XInput 2 extensions to:\n"
        "\u2022 Insert text into other applications\n"
        "\u2022 Detect the active application\n"
        "\u2022 Position text at your cursor\n"
        "\n"
        "This session does not offer them (a Wayland session, or an X server without XTEST), and no "
        "setting can grant them. Log in to an X11 session (often named \"on Xorg\" or \"X11\" at the "
        "login screen) and start Quorvel again.";
    static constexpr const char* kAlertOkButton = "OK";

    // Chooses the ports of the process-wide instance and drops the current one;
    // configure(nullptr, nullptr, nullptr, nullptr) only drops it (tests, shutdown).
    static void configure(AccessibilityTrust* trust, Workspace* workspace, Alerts* alerts, MainLoop* loop);
    // The shared instance, created on first use (which runs the first check). Only
    // valid while ports are configured.
    static PermissionManager& shared();

    PermissionManager(const PermissionManager&) = delete;
    PermissionManager& operator=(const PermissionManager&) = delete;

    // Published state for the views; set only by the operations below.
    Property<bool> hasAccessibilityPermission{false};
    Property<bool> isCheckingPermissions{false};

    void checkAccessibilityPermission();
    // Asks with the system prompt; stores the answer without announcing it.
    bool requestAccessibilityPermission();
    void startMonitoringPermissions();
    void stopMonitoring();
    void addPermissionChangeCallback(PermissionChangeCallback callback);
    // Explains in a modal alert what the permission depends on; neither checks nor stores it.
    void showPermissionAlert();

    bool isMonitoring() const { return monitoringTimer_.isActive(); }

private:
    PermissionManager(AccessibilityTrust& trust, Workspace& workspace, Alerts& alerts, MainLoop& loop);

    void setupAppActivationListener();
    void notifyPermissionChange(bool granted);
    void openAccessibilityPane();

    AccessibilityTrust& trust_;
    Workspace& workspace_;
    Alerts& alerts_;
    MainLoop& loop_;
    TimerHandle monitoringTimer_;
    std::vector<PermissionChangeCallback> permissionChangeCallbacks_;
    Connection activationObserver_;
    LifetimeGuard lifetime_;
};

}  // namespace quorvel
