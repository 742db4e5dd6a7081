#pragma once

namespace quorvel {

class KeyboardController;
class PermissionManager;

// Keeps track of the keyboard controller and the permission manager for diagnostics.
// Both references are non-owning: the composition root owns the controller (and the
// permission manager is the shared instance) and makes this service forget both before
// either goes.
class DiagnosticService {
public:
    DiagnosticService();
    DiagnosticService(const DiagnosticService&) = delete;
    DiagnosticService& operator=(const DiagnosticService&) = delete;

    void registerServices(KeyboardController* keyboardController, PermissionManager* permissionService);
    void forgetServices();

    KeyboardController* keyboardController() const { return keyboardController_; }
    PermissionManager* permissionService() const { return permissionService_; }

private:
    KeyboardController* keyboardController_ = nullptr;
    PermissionManager* permissionService_ = nullptr;
};

}  // namespace quorvel
