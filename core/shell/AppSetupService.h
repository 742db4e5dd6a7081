#pragma once

#include <functional>

#include "common/LifetimeGuard.h"
#include "common/Signal.h"

namespace quorvel {

// What the test relays post for "TestShowPalette" and "TestHidePalette".
inline constexpr char kShowPaletteActionNotification[] = "ShowPaletteAction";
inline constexpr char kHidePaletteActionNotification[] = "HidePaletteAction";

class AppSettings;
class OnboardingPresenter;
class PermissionManager;

// The last stage of every launch: applies the theme, counts the launch, shows the
// onboarding while the user has not finished it once (and waits for it), asks for the
// permission, and reports completion, telling whether onboarding was shown in this
// launch. Main thread only.
class AppSetupService {
public:
    using Completion = std::function<void(bool justCompletedOnboarding)>;

    AppSetupService();
    AppSetupService(const AppSetupService&) = delete;
    AppSetupService& operator=(const AppSetupService&) = delete;

    // None of the three is owned; `completion` runs once, when the sequence reaches its
    // end: before this returns when no onboarding is due, else after the user finished it.
    void performApplicationSetup(AppSettings& appSettings, OnboardingPresenter* onboarding,
                                 PermissionManager* permissionService, Completion completion);
    // At termination: ends the test relays and forgets everything it was handed.
    void cleanup();

    bool justCompletedOnboarding() const { return justCompletedOnboarding_; }

private:
    void setupInitialAppState();
    void handleOnboardingFlow();
    void setupPermissions();
    void finalizeSetup();
    void setupTestNotificationHandlers();

    AppSettings* appSettings_ = nullptr;
    OnboardingPresenter* onboarding_ = nullptr;
    PermissionManager* permissionService_ = nullptr;
    Completion setupCompletionCallback_;
    bool justCompletedOnboarding_ = false;
    Connection showPaletteRelay_;
    Connection hidePaletteRelay_;
    LifetimeGuard lifetime_;
};

}  // namespace quorvel
