#pragma once

#include <functional>

namespace quorvel {

// Shows the onboarding flow at start-up. The start-up sequence asks for it while the
// user has not finished or skipped it once; `onComplete` runs once, on the main thread,
// after the user finished or skipped the flow and its window is closed, never while it
// stays open.
class OnboardingPresenter {
public:
    virtual ~OnboardingPresenter() = default;

    virtual void showOnboarding(std::function<void()> onComplete) = 0;
};

}  // namespace quorvel
