/*
 * Runs the four onboarding steps as a small state machine: currentStep_ changes by one through
 * moveTo, goes forward only when canProceed allows, and every change is announced on `changed`.
 * The observers on the shortcut map and the accessibility permission re-emit `changed`, so views
 * re-query canProceed when either condition moves. finishOnboarding is the single exit for Get
 * Started, Return on the last step and skip. It sets finished_ before anything else, after which
 * every input is ignored.
 */
#include "onboarding/OnboardingFlow.h"

#include "foundation/AnalyticsService.h"
#include "foundation/AppSettings.h"
#include "shell/PermissionManager.h"

namespace quorvel {

OnboardingFlow::OnboardingFlow(AppSettings& settings, PermissionManager& permissions, std::function<void()> onComplete)
    : settings_(settings), permissions_(permissions), onComplete_(std::move(onComplete)) {
    // The connections are members, so they end with the flow and never call into a destroyed one.
    shortcutsObserver_ = settings_.shortcuts.changed.connect([this](const ShortcutMap&) { changed.emit(); });
    permissionObserver_ = permissions_.hasAccessibilityPermission.changed.connect([this](bool) { changed.emit(); });
}

bool OnboardingFlow::canProceed() const {
    switch (currentStep_) {
        // Welcome waits until the shortcut map holds a palette shortcut.
        case welcome: return settings_.shortcuts.get().contains(ShortcutAction::showPalette);
        case permissions: return permissions_.hasAccessibilityPermission.get();
        case quickSlot: return quickSlotSelected_;
        default: return true;
    }
}

std::string OnboardingFlow::primaryButtonTitle() const { return isLastStep() ? "Get Started" : "Continue"; }

void OnboardingFlow::setQuickSlotSelected(bool selected) {
    quickSlotSelected_ = selected;
    changed.emit();
}

void OnboardingFlow::pressPrimaryButton() {
    if (finished_) return;
    // The last step finishes without consulting canProceed.
    if (isLastStep()) {
        finishOnboarding();
        return;
    }
    if (!canProceed()) return;
    // Analytics gets the step being left: Continue on step 1 records 1, then moves to 2.
    AnalyticsService::shared().track(AnalyticsEvent::onboardingStepCompleted, {{"step", std::int64_t{currentStep_}}});
    moveTo(currentStep_ + 1);
}

void OnboardingFlow::goBack() {
    if (!finished_ && showsBack()) moveTo(currentStep_ - 1);
}

void OnboardingFlow::skip() {
    if (finished_ || !showsSkip()) return;
    AnalyticsService::shared().track(AnalyticsEvent::onboardingSkipped, {{"step", std::int64_t{currentStep_}}});
    finishOnboarding();
}

bool OnboardingFlow::handleKey(Key key) {
    // Once finished, Return is still claimed so it reaches nothing else, but it does nothing.
    if (finished_) return key == Key::returnKey;
    switch (key) {
        case Key::left:
            if (!showsBack()) return false;
            moveTo(currentStep_ - 1);
            return true;
        case Key::right:
            // Moves like Continue but records no analytics event.
            if (isLastStep() || !canProceed()) return false;
            moveTo(currentStep_ + 1);
            return true;
        case Key::returnKey:
            // Return is handled here only (the primary button claims no key), so one press
            // moves one step, and finishes at most once.
            if (isLastStep()) {
                finishOnboarding();
            } else if (canProceed()) {
                moveTo(currentStep_ + 1);
            }
            return true;
    }
    return false;
}

void OnboardingFlow::moveTo(int step) {
    currentStep_ = step;
    changed.emit();
}

void OnboardingFlow::finishOnboarding() {
    if (finished_) return;
    // Set before the callback, so a re-entrant call from it returns at once.
    finished_ = true;
    AnalyticsService::shared().track(AnalyticsEvent::onboardingCompleted, {{"total_steps", std::int64_t{kTotalSteps}}});
    // Ends the permission polling that the permission page starts when it appears.
    permissions_.stopMonitoring();
    settings_.hasCompletedOnboarding.set(true);
    settings_.onboardingVersion.set(kOnboardingVersion);
    // The callback closes the window and continues the start-up; it may drop this flow's
    // views, so nothing of the flow is touched after it.
    const std::function<void()> complete = std::move(onComplete_);
    if (complete) complete();
}

}  // namespace quorvel
