#pragma once

#include "fakes/FakeAccessibilityTrust.h"
#include "fakes/FakeAlerts.h"
#include "fakes/FakeAppWindows.h"
#include "fakes/FakeAppearance.h"
#include "fakes/FakeDateText.h"
#include "fakes/FakeKeyMonitors.h"
#include "fakes/FakeKeySynthesizer.h"
#include "fakes/FakeOnboardingPresenter.h"
#include "fakes/FakeOnboardingWindows.h"
#include "fakes/FakePaletteWindows.h"
#include "fakes/FakePasteboard.h"
#include "fakes/FakeStatusBar.h"
#include "fakes/FakeWorkspace.h"
#include "fakes/RecordingCrashReporter.h"
#include "fakes/TestEnvironment.h"
#include "foundation/AppSettings.h"
#include "foundation/DiagnosticService.h"
#include "library/BuiltInPrompts.h"
#include "library/PromptStore.h"
#include "onboarding/OnboardingService.h"
#include "palette/PaletteController.h"
#include "palette/WindowController.h"
#include "shell/AppDelegate.h"
#include "shell/AppSetupService.h"
#include "shell/KeyboardController.h"
#include "shell/KeystrokeSynthesisFlag.h"
#include "shell/MenuBarController.h"
#include "shell/PermissionManager.h"
#include "shell/ServiceCoordinator.h"
#include "shell/TextInsertionService.h"
#include "shell/WindowManagementService.h"

namespace quorvel {

// The whole program on the fakes, built in the composition root's order: the models,
// the services, the controllers and the application delegate, not launched yet.
// Shortcut labels are the log's symbol form. The onboarding is the recording presenter,
// or the real service on fake windows.
struct ShellTestbed {
    enum class Onboarding { recorded, service };
    explicit ShellTestbed(Onboarding kind = Onboarding::recorded)
        : onboardingPresenter(kind == Onboarding::service ? static_cast<OnboardingPresenter*>(&onboardingService)
                                                          : &onboarding) {}

    // The shared permission manager runs on the fakes while the testbed lives.
    struct PermissionScope {
        PermissionScope(FakeAccessibilityTrust& trust, FakeWorkspace& workspace, FakeAlerts& alerts, MainLoop& loop) {
            PermissionManager::configure(&trust, &workspace, &alerts, &loop);
        }
        ~PermissionScope() { PermissionManager::configure(nullptr, nullptr, nullptr, nullptr); }
    };

    TestEnvironment env;
    FakeAppearance appearance;
    BuiltInPrompts builtIns{env.uuids, env.clock};
    PromptStore store{env.loop, env.clock, env.uuids, env.preferences, env.libraryFile, builtIns};
    AppSettings settings{env.preferences, env.loop, appearance};
    FakePasteboard pasteboard{env.loop};
    FakeWorkspace workspace;
    FakeKeySynthesizer keys;
    FakeKeyMonitors monitors;
    FakeAccessibilityTrust trust;
    FakeAlerts alerts;
    FakeDateText dateText;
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

    KeystrokeSynthesisFlag flag{env.loop};
    TextInsertionService insertion{store, {pasteboard, workspace, keys, trust, flag, env.loop, env.clock, dateText}};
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
    AppDelegate delegate{
        {store, settings, coordinator, diagnostics, setup, insertion, windowManagement, PermissionManager::shared(),
         paletteController, menuBar, keyboard, windowController, onboardingPresenter},
        {crashReporter, trust, workspace, env.loop, "https://crash.quorvel.test/1"}};
};

}  // namespace quorvel
