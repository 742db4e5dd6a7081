/*
 * Stores and clears the two service pointers, writing a log line when the service is built and
 * when services are registered.
 */
#include "foundation/DiagnosticService.h"

#include "foundation/LogService.h"

namespace quorvel {

DiagnosticService::DiagnosticService() { logInfo("DiagnosticService initialized", LogCategory::app); }

void DiagnosticService::registerServices(KeyboardController* keyboardController, PermissionManager* permissionService) {
    keyboardController_ = keyboardController;
    permissionService_ = permissionService;
    logInfo("Services registered with DiagnosticService", LogCategory::app);
}

// Logs nothing; afterwards both getters return nullptr until registerServices runs again.
void DiagnosticService::forgetServices() {
    keyboardController_ = nullptr;
    permissionService_ = nullptr;
}

}  // namespace quorvel
