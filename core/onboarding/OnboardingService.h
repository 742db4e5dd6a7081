#pragma once

#include <functional>
#include <memory>

#include "common/LifetimeGuard.h"
#include "platform/OnboardingWindows.h"
#include "shell/OnboardingPresenter.h"

namespace quorvel {

class AppSettings;
class OnboardingFlow;

// Puts the first-run flow on screen and takes it down again. The start-up calls
// showOnboarding while onboarding has not been completed and continues in the callback,
// which runs once, after the flow was finished or skipped and its window closed.
// Main thread only.
class OnboardingService final : public OnboardingPresenter {
public:
    OnboardingService(AppSettings& settings, OnboardingWindows& windows);
    OnboardingService(const OnboardingService&) = delete;
    OnboardingService& operator=(const OnboardingService&) = delete;

    // Shows a fresh flow at its first step, in the window already held or a new one.
    void showOnboarding(std::function<void()> onComplete) override;
    // Closes and drops the window, then calls `onComplete`.
    void completeOnboarding(const std::function<void()>& onComplete);

    bool hasWindow() const { return window_ != nullptr; }

private:
    AppSettings& settings_;
    OnboardingWindows& windows_;
    std::unique_ptr<OnboardingWindow> window_;
    LifetimeGuard lifetime_;
};

}  // namespace quorvel
