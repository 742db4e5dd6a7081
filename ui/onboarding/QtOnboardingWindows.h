#pragma once

#include "OnboardingEnvironment.h"
#include "platform/OnboardingWindows.h"

namespace quorvel {

// Onboarding windows on Qt: each one an OnboardingWindowWidget, centred on the primary
// screen and kept within its available area, and given the keyboard focus when shown.
class QtOnboardingWindows final : public OnboardingWindows {
public:
    explicit QtOnboardingWindows(OnboardingEnvironment environment) : environment_(environment) {}

    std::unique_ptr<OnboardingWindow> createWindow() override;

private:
    OnboardingEnvironment environment_;
};

}  // namespace quorvel
