/*
 * Assembles the whole program on fakes as a test fixture, extending the insertion testbed with the
 * shell's fakes, services and controllers. Members are constructed in declaration order, so every
 * reference passed to a later constructor names a member already built, and they are destroyed in
 * reverse. The permission scope binds the shared permission manager to the fakes before the
 * delegate takes PermissionManager::shared(). It unbinds the manager only after the delegate is
 * gone.
 */
#pragma once

#include "fakes/FakeAlerts.h"
#include "fakes/FakeAppWindows.h"
#include "fakes/FakeKeyMonitors.h"
#include "fakes/FakeOnboardingPresenter.h"
#include "fakes/FakeOnboardingWindows.h"
#include "fakes/FakePaletteWindows.h"
#include "fakes/FakeStatusBar.h"
#include "fakes/InsertionTestbed.h"
#include "fakes/RecordingCrashReporter.h"
#include "foundation/DiagnosticService.h"
#include "onboarding/OnboardingService.h"
#include "palette/PaletteController.h"
#include "palette/WindowController.h"
#include "shell/AppDelegate.h"
#include "shell/AppSetupService.h"
#include "shell/KeyboardController.h"
#include "shell/MenuBarController.h"
#include "shell/PermissionManager.h"
#include "shell/ServiceCoordinator.h"
#include "shell/WindowManagementService.h"

namespace quorvel {

// The whole program on the fakes, built in the composition root's order: the models,
// the services, the controllers and the application delegate, not launched yet.
// Shortcut labels are the log's symbol form. The onboarding is the recording presenter,
// or the real service on fake windows.
struct ShellTestbed : InsertionTestbed {
    enum class Onboarding { recorded, service };
    // Both presenters always exist; the kind only chooses which one onboardingPresenter points at.
    // Taking onboardingService's address before that member is constructed only stores a pointer,
    // and the pointer is passed on only when the delegate is built.
    explicit ShellTestbed(Onboarding kind = Onboarding::recorded)
        : onboardingPresenter(kind == Onboarding::service ? static_cast<OnboardingPresenter*>(&onboardingService)
                                                          : &onboarding) {}

    // The shared permission manager runs on the fakes while the testbed lives.
    struct PermissionScope {
        PermissionScope(FakeAccessibilityTrust& trust, FakeWorkspace& workspace, FakeAlerts& alerts, MainLoop& loop) {
            PermissionManager::configure(&trust, &workspace, &alerts, &loop);
        }
        // Passing null pointers clears the manager's ports, so a later test cannot reach these
        // fakes after they are destroyed.
        ~PermissionScope() { PermissionManager::configure(nullptr, nullptr, nullptr, nullptr); }
    };

    FakeKeyMonitors monitors;
    FakeAlerts alerts;
    FakePaletteWindows paletteWindows;
    FakeStatusBar statusBar;
    FakeAppWindows appWindows;
    FakeOnboardingPresenter onboarding;
    FakeOnboardingWindows onboardingWindows;
    RecordingCrashReporter crashReporter;
    int quitCount = 0;
    PermissionScope permissionScope{trust, workspace, alerts, env.loop};
    OnboardingService onboardingService{settings, onboardingWindows};
    OnboardingPresenter* onboardingPresenter;

    WindowManagementService windowManagement{appWindows, settings};
    ServiceCoordinator coordinator{
        store, settings, {workspace, pasteboard, env.loop, env.uuids, env.clock}, [](const KeyboardShortcut& shortcut) {
            return shortcut.displayString();
        }};
    DiagnosticService diagnostics;
    AppSetupService setup;
    PaletteController paletteController{&store};
    MenuBarController menuBar{
        nullptr, store, settings, {statusBar, env.preferences, env.loop, [this] { ++quitCount; }}};
    KeyboardController keyboard{nullptr, settings, {monitors, workspace, trust, env.loop, env.clock, flag}};
    WindowController windowController{nullptr, paletteWindows, env.preferences, env.loop};
    // The first braces carry the program's models, services and controllers, and the second its
    // platform ports and crash-report address. The delegate receives onboardingPresenter as the
    // constructor chose it.
    AppDelegate delegate{
        {store, settings, coordinator, diagnostics, setup, insertion, windowManagement, PermissionManager::shared(),
         paletteController, menuBar, keyboard, windowController, onboardingPresenter},
        {crashReporter, trust, workspace, env.loop, "https://crash.quorvel.test/1"}};
};

}  // namespace quorvel
