#pragma once

#include <memory>

#include "common/NotificationCenter.h"
#include "fakes/FakeAlerts.h"
#include "fakes/FakeOnboardingWindows.h"
#include "fakes/InsertionTestbed.h"
#include "onboarding/OnboardingFlow.h"
#include "onboarding/QuickSlotPage.h"
#include "shell/PermissionManager.h"

namespace quorvel {

// What the onboarding stands on, on the fakes: fresh settings (the default shortcut
// table), the library with the built-in prompts, and the shared permission manager on a
// trusted session.
struct OnboardingTestbed : InsertionTestbed {
    FakeAlerts alerts;
    FakeOnboardingWindows windows;
    NotificationCenter notifications;

    OnboardingTestbed() {
        PermissionManager::configure(&trust, &workspace, &alerts, &env.loop);
        PermissionManager::shared();
    }
    ~OnboardingTestbed() { PermissionManager::configure(nullptr, nullptr, nullptr, nullptr); }
    OnboardingTestbed(const OnboardingTestbed&) = delete;
    OnboardingTestbed& operator=(const OnboardingTestbed&) = delete;

    PermissionManager& permissions() { return PermissionManager::shared(); }

    // The permission changes as the next check finds it.
    void setTrusted(bool trusted) {
        trust.trusted = trusted;
        permissions().checkAccessibilityPermission();
    }

    std::unique_ptr<OnboardingFlow> makeFlow(std::function<void()> onComplete = {}) {
        return std::make_unique<OnboardingFlow>(settings, permissions(), std::move(onComplete));
    }

    QuickSlotPage::Environment quickSlotEnvironment() {
        return QuickSlotPage::Environment{store, settings, builtIns, env.uuids, env.clock};
    }

    // The onboarding events handed to analytics so far, as "name" or "name:step".
    std::vector<std::string> onboardingEvents() {
        env.loop.advance(AnalyticsService::handOverDelay);
        std::vector<std::string> events;
        for (const auto& captured : env.analyticsClient.captured) {
            if (captured.event.rfind("onboarding_", 0) != 0) continue;
            const auto step = captured.properties.find("step");
            events.push_back(step == captured.properties.end()
                                 ? captured.event
                                 : captured.event + ":" + std::to_string(std::get<std::int64_t>(step->second)));
        }
        env.analyticsClient.captured.clear();
        return events;
    }
};

}  // namespace quorvel
