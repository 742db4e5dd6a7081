/*
 * Creates or reuses the onboarding window and shows a new OnboardingFlow in it. The flow's
 * completion callback routes back through completeOnboarding and is wrapped by lifetime_.
 * completeOnboarding closes and drops the window before the start-up's callback runs.
 */
#include "onboarding/OnboardingService.h"

#include "foundation/AnalyticsService.h"
#include "foundation/LogService.h"
#include "onboarding/OnboardingFlow.h"
#include "shell/PermissionManager.h"

namespace quorvel {

OnboardingService::OnboardingService(AppSettings& settings, OnboardingWindows& windows)
    : settings_(settings), windows_(windows) {}

void OnboardingService::showOnboarding(std::function<void()> onComplete) {
    logInfo("Showing onboarding - first launch detected", LogCategory::onboarding);
    AnalyticsService::shared().track(AnalyticsEvent::onboardingStarted);
    // A window already held is reused, so a repeated call shows a fresh flow in the same window.
    if (!window_) window_ = windows_.createWindow();
    // Finishing after the service is gone does nothing: the start-up is not continued.
    auto complete = lifetime_.guard([this, onComplete = std::move(onComplete)] { completeOnboarding(onComplete); });
    window_->show(std::make_shared<OnboardingFlow>(settings_, PermissionManager::shared(), std::move(complete)));
}

void OnboardingService::completeOnboarding(const std::function<void()>& onComplete) {
    logSuccess("Onboarding completed", LogCategory::onboarding);
    if (window_) window_->close();
    // Dropped before the callback, so hasWindow() is already false when the start-up continues.
    window_.reset();
    if (onComplete) onComplete();
}

}  // namespace quorvel
