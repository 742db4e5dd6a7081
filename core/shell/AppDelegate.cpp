/*
 * Runs the application's life against parts built elsewhere. At launch it starts analytics and the
 * crash reporter, registers controllers and services with the coordinator, then hands over to
 * AppSetupService, whose completion calls `completeSetup`. Activation, termination and the
 * keyboard, window and menu-bar callbacks are passed on, mostly to the coordinator. Delayed work
 * goes through the main loop inside `lifetime_` guards, and both pending timers are kept so
 * termination can cancel them.
 */
#include "shell/AppDelegate.h"

#include <algorithm>

#include "foundation/AnalyticsService.h"
#include "foundation/AppSettings.h"
#include "foundation/DiagnosticService.h"
#include "foundation/LogService.h"
#include "library/PromptStore.h"
#include "palette/PaletteController.h"
#include "platform/AccessibilityTrust.h"
#include "platform/CrashReporter.h"
#include "platform/Workspace.h"
#include "shell/AppSetupService.h"
#include "shell/KeyboardController.h"
#include "shell/MenuBarController.h"
#include "shell/PermissionManager.h"
#include "shell/ServiceCoordinator.h"

namespace quorvel {

// Subscribes to workspace activation here, so every activation after construction schedules a
// monitor check; the connection is kept in `activationObserver_`.
AppDelegate::AppDelegate(Parts parts, Ports ports) : parts_(parts), ports_(std::move(ports)) {
    parts_.keyboardController.setDelegate(this);
    parts_.menuBarController.setDelegate(this);
    parts_.windowController.setDelegate(this);
    activationObserver_ = ports_.workspace.didBecomeActive.connect([this] { applicationDidBecomeActive(); });
}

// Resets each controller's delegate to null, undoing the constructor, so none keeps a pointer to
// this object once it is gone.
AppDelegate::~AppDelegate() {
    parts_.keyboardController.setDelegate(nullptr);
    parts_.menuBarController.setDelegate(nullptr);
    parts_.windowController.setDelegate(nullptr);
}

// Coordination is set up before the start-up sequence, because that sequence's completion can show
// the palette through the coordinator.
void AppDelegate::applicationDidFinishLaunching() {
    logInfo("Application launched", LogCategory::app);
    AnalyticsService::shared().initialize();
    startCrashReporter();
    setupServiceCoordination();
    startApplicationSetup();
}

void AppDelegate::startCrashReporter() {
    // Reports never carry the user's personal details, and go only where the build says.
    ports_.crashReporter.start(CrashReporterOptions{ports_.crashReportEndpoint, true, false});
}

void AppDelegate::setupServiceCoordination() {
    parts_.coordinator.registerControllers(&parts_.paletteController, &parts_.menuBarController,
                                           &parts_.keyboardController, &parts_.windowController);
    parts_.coordinator.registerServices(&parts_.textInsertionService, &parts_.windowManagementService,
                                        &parts_.permissionService);
    parts_.diagnosticService.registerServices(&parts_.keyboardController, &parts_.permissionService);
    logInfo("Service coordination setup completed", LogCategory::app);
}

void AppDelegate::startApplicationSetup() {
    // The completion may run before this call returns, when no onboarding is due, or later once
    // the user finishes onboarding.
    parts_.appSetupService.performApplicationSetup(
        parts_.appSettings, parts_.onboarding, &parts_.permissionService,
        lifetime_.guard([this](bool justCompletedOnboarding) { completeSetup(justCompletedOnboarding); }));
}

void AppDelegate::completeSetup(bool justCompletedOnboarding) {
    parts_.keyboardController.setupGlobalHotkey();
    // The launch was counted by the start-up sequence: the first launch ever reads 1.
    const bool firstLaunch = parts_.appSettings.launchCount.get() < 2;
    AnalyticsService::shared().track(firstLaunch ? AnalyticsEvent::firstLaunch : AnalyticsEvent::appLaunched);
    AnalyticsService::shared().startSession();
    if (justCompletedOnboarding) {
        logInfo("Onboarding just completed, showing palette after delay", LogCategory::app);
        // Keeps the timer handle so termination can cancel a palette that has not been shown yet.
        paletteAfterOnboarding_ = ports_.loop.postAfter(kPaletteAfterOnboardingDelay,
                                                        lifetime_.guard([this] { parts_.coordinator.showPalette(); }));
    }
    logSuccess("Application setup completed successfully", LogCategory::app);
}

void AppDelegate::applicationDidBecomeActive() {
    logDebug("Application became active, ensuring keyboard monitors are functional", LogCategory::app);
    // Replacing `activationCheck_` cancels a check still pending from an earlier activation, so
    // only the latest one runs, `kActivationCheckDelay` after it.
    activationCheck_ = ports_.loop.postAfter(kActivationCheckDelay, lifetime_.guard([this] {
        // Re-registers only when accessibility is trusted; otherwise it only logs and leaves the
        // monitors as they are.
        if (ports_.accessibility.isTrusted()) {
            logInfo("Accessibility confirmed on activation, force re-registering keyboard monitors", LogCategory::app);
            parts_.keyboardController.forceReregisterMonitors();
        } else {
            logWarning("Accessibility permission not confirmed on app activation", LogCategory::app);
        }
    }));
}

void AppDelegate::applicationWillTerminate() {
    logInfo("Application terminating, cleaning up resources", LogCategory::app);
    // The termination event is tracked and analytics shut down before the timers are cancelled and
    // the coordinator and setup service are cleaned up.
    AnalyticsService::shared().track(AnalyticsEvent::appTerminated);
    AnalyticsService::shared().shutdown();
    paletteAfterOnboarding_.cancel();
    activationCheck_.cancel();
    parts_.coordinator.cleanup();
    parts_.appSetupService.cleanup();
}

bool AppDelegate::testCrashReportCapture() {
    ports_.crashReporter.captureError(
        ReportedError{kTestErrorDomain, kTestErrorCode, "This is a test error to verify that crash reporting works."});
    logInfo("A test error was sent to the crash reporter for verification", LogCategory::app);
    // The result reports whether an endpoint is configured, not whether the capture reached
    // anyone.
    return !ports_.crashReportEndpoint.empty();
}

void AppDelegate::keyboardShowPalette() { parts_.coordinator.showPalette(); }
bool AppDelegate::keyboardIsPaletteVisible() { return parts_.coordinator.isPaletteVisible(); }
void AppDelegate::keyboardHidePalette() { parts_.coordinator.hidePalette(); }
void AppDelegate::keyboardNavigateUp() { parts_.paletteController.navigateUp(); }
void AppDelegate::keyboardNavigateDown() { parts_.paletteController.navigateDown(); }
void AppDelegate::keyboardNewPrompt() { parts_.coordinator.createNewPrompt(); }

void AppDelegate::keyboardQuickSlot(int slot) {
    logInfo("AppDelegate: Quick slot " + std::to_string(slot) + " keyboard shortcut triggered", LogCategory::keyboard);
    parts_.coordinator.selectQuickSlot(slot);
}

void AppDelegate::windowControllerShouldHidePalette() { parts_.coordinator.hidePalette(); }

void AppDelegate::menuBarDidRequestPalette() { parts_.coordinator.showPalette(); }
void AppDelegate::menuBarDidRequestQuickAdd() { parts_.coordinator.quickAddFromClipboard(); }
void AppDelegate::menuBarDidRequestSettings() { parts_.coordinator.showSettings(); }

// Linear search by id over the library; null when no prompt has that id.
const Prompt* AppDelegate::findPrompt(const std::string& promptId) const {
    const auto& prompts = parts_.promptStore.prompts.get();
    const auto found =
        std::find_if(prompts.begin(), prompts.end(), [&](const Prompt& prompt) { return prompt.id() == promptId; });
    return found == prompts.end() ? nullptr : &*found;
}

void AppDelegate::menuBarDidSelectRecentPrompt(const std::string& promptId) {
    const Prompt* prompt = findPrompt(promptId);
    // An id no longer in the library is ignored without any event.
    if (!prompt) return;
    // Works on a copy, so tracking and insertion do not read from the store's list.
    const Prompt chosen = *prompt;
    AnalyticsService::shared().trackPromptEvent(AnalyticsEvent::promptInserted, chosen.id(), "menu_bar_recent");
    parts_.coordinator.insertPrompt(chosen);
}

void AppDelegate::menuBarDidSelectQuickSlotPrompt(const std::string& promptId) {
    const Prompt* prompt = findPrompt(promptId);
    if (!prompt) return;
    const Prompt chosen = *prompt;
    // Quick-slot picks send `menuBarPromptUsed` ahead of the same `promptInserted` event that
    // recent picks send, each with its own source string.
    AnalyticsService::shared().track(AnalyticsEvent::menuBarPromptUsed, {{"type", std::string("quick_slot")}});
    AnalyticsService::shared().trackPromptEvent(AnalyticsEvent::promptInserted, chosen.id(), "menu_bar_quick_slot");
    parts_.coordinator.insertPrompt(chosen);
}

}  // namespace quorvel
