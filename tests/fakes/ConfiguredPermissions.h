#pragma once

#include "shell/PermissionManager.h"

namespace quorvel {

// The shared permission manager on a test's ports while this lives; declare it after them.
struct ConfiguredPermissions {
    ConfiguredPermissions(AccessibilityTrust& trust, Workspace& workspace, Alerts& alerts, MainLoop& loop) {
        PermissionManager::configure(&trust, &workspace, &alerts, &loop);
    }
    ~ConfiguredPermissions() { PermissionManager::configure(nullptr, nullptr, nullptr, nullptr); }
    ConfiguredPermissions(const ConfiguredPermissions&) = delete;
    ConfiguredPermissions& operator=(const ConfiguredPermissions&) = delete;
};

}  // namespace quorvel
