#pragma once

#include <functional>
#include <string>

#include "common/Signal.h"
#include "platform/MainLoop.h"

namespace quorvel {

class AppSettings;
class PermissionManager;

// The first-run flow: four steps (welcome with the palette shortcut, the permission, the
// first quick slot, ready), when each may be left, the buttons and keys that move between
// them, and the end of the flow, which records that onboarding is done and calls back
// once. The pages are built by the views on top of it. Main thread only.
class OnboardingFlow {
public:
    enum Step : int { welcome = 0, permissions = 1, quickSlot = 2, ready = 3 };
    static constexpr int kTotalSteps = 4;
    static constexpr std::int64_t kOnboardingVersion = 2;

    // The keys the flow handles while its window has the keyboard focus.
    enum class Key { left, right, returnKey };

    OnboardingFlow(AppSettings& settings, PermissionManager& permissions, std::function<void()> onComplete);
    OnboardingFlow(const OnboardingFlow&) = delete;
    OnboardingFlow& operator=(const OnboardingFlow&) = delete;

    int currentStep() const { return currentStep_; }
    bool isLastStep() const { return currentStep_ == kTotalSteps - 1; }
    // Whether the current step may be left forward: a palette shortcut exists, the
    // permission is granted, slot 1 was given a prompt; always on the last step.
    bool canProceed() const;
    bool showsSkip() const { return currentStep_ < kTotalSteps - 1; }
    bool showsBack() const { return currentStep_ >= 1; }
    // "Continue", or "Get Started" on the last step, where it is always enabled.
    std::string primaryButtonTitle() const;
    bool isPrimaryButtonEnabled() const { return isLastStep() || canProceed(); }
    // True once the flow was finished or skipped: nothing moves any more.
    bool isFinished() const { return finished_; }

    // Set by the quick-slot page: slot 1 holds the prompt the user chose or wrote.
    bool quickSlotSelected() const { return quickSlotSelected_; }
    void setQuickSlotSelected(bool selected);

    // The buttons. Continue tells analytics which step was left; Get Started finishes.
    void pressPrimaryButton();
    void goBack();
    void skip();
    // Left, right and Return; answers whether the key was used (else it is passed on).
    bool handleKey(Key key);

    // The permission page's pending re-check: it belongs to the flow, so that it still
    // runs after the page is gone, and ends with the flow.
    TimerHandle& permissionRecheck() { return permissionRecheck_; }

    // The step, the quick-slot flag or a condition of canProceed() changed.
    Signal<> changed;

private:
    void moveTo(int step);
    // Records the completion and calls back; runs once, however often it is asked to.
    void finishOnboarding();

    AppSettings& settings_;
    PermissionManager& permissions_;
    std::function<void()> onComplete_;
    int currentStep_ = welcome;
    bool quickSlotSelected_ = false;
    bool finished_ = false;
    TimerHandle permissionRecheck_;
    Connection shortcutsObserver_;
    Connection permissionObserver_;
};

}  // namespace quorvel
