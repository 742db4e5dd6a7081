#pragma once

#include <functional>
#include <utility>

#include "shell/OnboardingPresenter.h"

namespace quorvel {

// Records that the onboarding was shown; the test plays the user finishing it.
class FakeOnboardingPresenter final : public OnboardingPresenter {
public:
    void showOnboarding(std::function<void()> onComplete) override {
        ++shownCount;
        onComplete_ = std::move(onComplete);
    }

    bool isShown() const { return static_cast<bool>(onComplete_); }
    // The user finished or skipped the flow: the window closes, then the callback runs.
    void finish() { std::exchange(onComplete_, nullptr)(); }

    int shownCount = 0;

private:
    std::function<void()> onComplete_;
};

}  // namespace quorvel
