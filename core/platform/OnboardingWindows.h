#pragma once

#include <memory>

namespace quorvel {

class OnboardingFlow;

// The onboarding's window: a fixed-size frameless window above the others, moved by
// dragging its background. Main thread only.
class OnboardingWindow {
public:
    virtual ~OnboardingWindow() = default;

    // Shows `flow`'s pages in place of what the window showed, in front and with the
    // keyboard focus. The window keeps the flow alive for as long as it draws it.
    virtual void show(std::shared_ptr<OnboardingFlow> flow) = 0;
    // Takes the window off the screen. Called from inside the flow's own handlers, so the
    // window is freed only once they have returned.
    virtual void close() = 0;
};

// Builds onboarding windows. Main thread only.
class OnboardingWindows {
public:
    virtual ~OnboardingWindows() = default;

    virtual std::unique_ptr<OnboardingWindow> createWindow() = 0;
};

}  // namespace quorvel
