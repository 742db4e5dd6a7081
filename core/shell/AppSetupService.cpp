/*
 * Runs the start-up sequence once per call of `performApplicationSetup`. It stores the settings,
 * presenter, permission manager and completion it is handed, applies the theme, counts the launch,
 * then either waits for onboarding or goes on at once. Both paths end in `setupPermissions` and
 * `finalizeSetup`, which installs the test relays and calls the completion with
 * `justCompletedOnboarding_`.
 */
#include "shell/AppSetupService.h"

#include <utility>

#include "common/NotificationCenter.h"
#include "foundation/AppSettings.h"
#include "foundation/KeyboardShortcut.h"
#include "foundation/LogService.h"
#include "shell/OnboardingPresenter.h"
#include "shell/PermissionManager.h"

namespace quorvel {

AppSetupService::AppSetupService() { logInfo("AppSetupService initialized", LogCategory::app); }

void AppSetupService::performApplicationSetup(AppSettings& appSettings, OnboardingPresenter* onboarding,
                                              PermissionManager* permissionService, Completion completion) {
    // Everything is kept in members because the onboarding path finishes later, from a callback.
    appSettings_ = &appSettings;
    onboarding_ = onboarding;
    permissionService_ = permissionService;
    setupCompletionCallback_ = std::move(completion);
    logInfo("Starting application setup", LogCategory::app);
    setupInitialAppState();
    handleOnboardingFlow();
}

void AppSetupService::setupInitialAppState() {
    appSettings_->applyTheme();
    // Stored at once, so the first launch ever reads 1 from here on.
    appSettings_->launchCount.set(appSettings_->launchCount.get() + 1);
    logInfo("Initial app state configured", LogCategory::app);
}

void AppSetupService::handleOnboardingFlow() {
    if (appSettings_->hasCompletedOnboarding.get()) {
        logInfo("Onboarding already completed", LogCategory::onboarding);
    } else if (!onboarding_) {
        logWarning("Onboarding needed but not available; continuing without it", LogCategory::onboarding);
    } else {
        logInfo("Onboarding needed, showing onboarding flow", LogCategory::onboarding);
        // Set before showing onboarding, so it already reads true when the callback finishes the
        // sequence.
        justCompletedOnboarding_ = true;
        onboarding_->showOnboarding(lifetime_.guard([this] {
            setupPermissions();
            finalizeSetup();
        }));
        // Returns unfinished; the guarded callback runs `setupPermissions` and `finalizeSetup`
        // once the user is done.
        return;
    }
    // Both other cases, onboarding already done or no presenter, report false.
    justCompletedOnboarding_ = false;
    setupPermissions();
    finalizeSetup();
}

void AppSetupService::setupPermissions() {
    // Without a permission manager the request is skipped, and setup still completes.
    if (!permissionService_) return;
    permissionService_->requestAccessibilityPermission();
    logInfo("Permission setup completed", LogCategory::permission);
}

void AppSetupService::finalizeSetup() {
    logInfo("Finalizing application setup", LogCategory::app);
    setupTestNotificationHandlers();
    // An empty completion is skipped, as after `cleanup` has cleared it.
    if (setupCompletionCallback_) setupCompletionCallback_(justCompletedOnboarding_);
    logSuccess("Application setup completed successfully", LogCategory::app);
}

void AppSetupService::setupTestNotificationHandlers() {
    auto& center = NotificationCenter::defaultCenter();
    showPaletteRelay_ = center.relay(kTestShowPaletteNotification, kShowPaletteActionNotification);
    hidePaletteRelay_ = center.relay(kTestHidePaletteNotification, kHidePaletteActionNotification);
    logDebug("Test notification handlers registered", LogCategory::app);
}

void AppSetupService::cleanup() {
    showPaletteRelay_.disconnect();
    hidePaletteRelay_.disconnect();
    appSettings_ = nullptr;
    onboarding_ = nullptr;
    permissionService_ = nullptr;
    setupCompletionCallback_ = nullptr;
    logInfo("AppSetupService cleaned up", LogCategory::app);
}

}  // namespace quorvel
