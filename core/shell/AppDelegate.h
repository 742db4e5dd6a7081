#pragma once

#include <string>

#include "common/LifetimeGuard.h"
#include "common/Signal.h"
#include "palette/WindowController.h"
#include "platform/MainLoop.h"
#include "shell/KeyboardControllerDelegate.h"
#include "shell/MenuBarDelegate.h"

namespace quorvel {

class AccessibilityTrust;
class AppSettings;
class AppSetupService;
class CrashReporter;
class DiagnosticService;
class KeyboardController;
class MenuBarController;
class OnboardingPresenter;
class PaletteController;
class PermissionManager;
class Prompt;
class PromptStore;
class ServiceCoordinator;
class TextInsertionService;
class WindowManagementService;
class Workspace;

// The program's life: wires the coordinator at launch, runs the start-up sequence and
// completes the launch (key monitors, launch analytics, the palette after onboarding),
// re-checks the key monitors whenever the program becomes active, and cleans up at
// termination. Also hears what the key monitors, the status menu and the palette window
// report, and hands it to the coordinator. Owns nothing. Main thread only.
class AppDelegate final : public KeyboardControllerDelegate, public WindowControllerDelegate, public MenuBarDelegate {
public:
    static constexpr Milliseconds kPaletteAfterOnboardingDelay{700};
    static constexpr Milliseconds kActivationCheckDelay{500};
    static constexpr const char* kTestErrorDomain = "QuorvelTestError";
    static constexpr std::int64_t kTestErrorCode = 999;

    // What the composition root built, in the order it built it. None is owned.
    struct Parts {
        PromptStore& promptStore;
        AppSettings& appSettings;
        ServiceCoordinator& coordinator;
        DiagnosticService& diagnosticService;
        AppSetupService& appSetupService;
        TextInsertionService& textInsertionService;
        WindowManagementService& windowManagementService;
        PermissionManager& permissionService;
        PaletteController& paletteController;
        MenuBarController& menuBarController;
        KeyboardController& keyboardController;
        WindowController& windowController;
        OnboardingPresenter* onboarding;  // none: the start-up goes on without onboarding
    };
    struct Ports {
        CrashReporter& crashReporter;
        AccessibilityTrust& accessibility;
        Workspace& workspace;
        MainLoop& loop;
        std::string crashReportEndpoint;  // a build setting; empty: nothing leaves the machine
    };

    // Becomes the delegate of the keyboard, menu-bar and window controllers.
    AppDelegate(Parts parts, Ports ports);
    ~AppDelegate() override;
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    void applicationDidFinishLaunching();
    void completeSetup(bool justCompletedOnboarding);
    void applicationDidBecomeActive();
    // Before the process ends: the last analytics, then the clean-ups.
    void applicationWillTerminate();
    // The Debug tab's check of the crash reporter: hands it one test error. True when the
    // build names an endpoint for reports, false when they are only logged.
    bool testCrashReportCapture();

    void keyboardShowPalette() override;
    bool keyboardIsPaletteVisible() override;
    void keyboardHidePalette() override;
    void keyboardNavigateUp() override;
    void keyboardNavigateDown() override;
    void keyboardNewPrompt() override;
    void keyboardQuickSlot(int slot) override;

    void windowControllerDidMovePalette() override {}
    void windowControllerShouldHidePalette() override;

    void menuBarDidRequestPalette() override;
    void menuBarDidRequestQuickAdd() override;
    void menuBarDidSelectRecentPrompt(const std::string& promptId) override;
    void menuBarDidSelectQuickSlotPrompt(const std::string& promptId) override;
    void menuBarDidRequestSettings() override;

private:
    void startCrashReporter();
    void setupServiceCoordination();
    void startApplicationSetup();
    const Prompt* findPrompt(const std::string& promptId) const;

    Parts parts_;
    Ports ports_;
    Connection activationObserver_;
    TimerHandle paletteAfterOnboarding_;
    TimerHandle activationCheck_;
    LifetimeGuard lifetime_;
};

}  // namespace quorvel
