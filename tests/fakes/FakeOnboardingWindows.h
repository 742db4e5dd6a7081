#pragma once

#include <memory>
#include <vector>

#include "onboarding/OnboardingFlow.h"
#include "platform/OnboardingWindows.h"

namespace quorvel {

// What happened to one onboarding window; it outlives the window.
struct OnboardingWindowRecord {
    std::vector<std::shared_ptr<OnboardingFlow>> shownFlows;
    bool closed = false;
    bool destroyed = false;
};

// Onboarding windows that record what they were asked to do. Like the real window, a
// window keeps the flows it showed until it is freed; with `releaseFlowsOnClose` it drops
// them as soon as it is closed, so a flow is freed inside its own completion.
class FakeOnboardingWindows final : public OnboardingWindows {
public:
    class Window final : public OnboardingWindow {
    public:
        Window(std::shared_ptr<OnboardingWindowRecord> record, bool releaseFlowsOnClose)
            : record_(std::move(record)), releaseFlowsOnClose_(releaseFlowsOnClose) {}
        ~Window() override { record_->destroyed = true; }

        void show(std::shared_ptr<OnboardingFlow> flow) override {
            record_->closed = false;
            record_->shownFlows.push_back(std::move(flow));
        }
        void close() override {
            record_->closed = true;
            if (releaseFlowsOnClose_) record_->shownFlows.clear();
        }

    private:
        std::shared_ptr<OnboardingWindowRecord> record_;
        bool releaseFlowsOnClose_;
    };

    std::unique_ptr<OnboardingWindow> createWindow() override {
        windows.push_back(std::make_shared<OnboardingWindowRecord>());
        return std::make_unique<Window>(windows.back(), releaseFlowsOnClose);
    }

    // The flow shown last, in the window built last.
    OnboardingFlow& currentFlow() const { return *windows.back()->shownFlows.back(); }

    std::vector<std::shared_ptr<OnboardingWindowRecord>> windows;
    bool releaseFlowsOnClose = false;
};

}  // namespace quorvel
