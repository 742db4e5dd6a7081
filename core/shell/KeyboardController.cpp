/*
 * Turns key events into palette, navigation and quick-slot actions using the shortcuts stored in
 * AppSettings. A global and a local monitor feed `handleKeyboardEvent`, and a second local
 * monitor, present while the palette runs, feeds `handlePaletteEvent`; matches go to the delegate.
 * `setupGlobalHotkey` re-registers the first two and schedules capped retries on failure. A
 * repeating health check, system wake and app activation call it again when monitors drop, and
 * `lastHealthCheck_` records the last activity so the health check runs only after idling.
 */
#include "shell/KeyboardController.h"

#include <optional>
#include <string>

#include "foundation/AnalyticsService.h"
#include "foundation/AppSettings.h"
#include "foundation/KeyboardShortcut.h"
#include "foundation/LogService.h"
#include "platform/AccessibilityTrust.h"
#include "platform/Clock.h"
#include "platform/Workspace.h"
#include "shell/KeyboardControllerDelegate.h"
#include "shell/KeystrokeSynthesisFlag.h"

namespace quorvel {
namespace {

// Returns a pointer into the settings' shortcut table, or null when the action has no binding.
const KeyboardShortcut* shortcutFor(const AppSettings& settings, ShortcutAction action) {
    const ShortcutMap& table = settings.shortcuts.get();
    const auto found = table.find(action);
    return found == table.end() ? nullptr : &found->second;
}

// A quick slot fires only on a chord with a modifier: a plain key is typed text.
bool hasShortcutModifier(std::uint64_t modifierFlags) { return (modifierFlags & ModifierFlag::shortcutMask) != 0; }

void reportRegistrationFailure(const std::string& message) {
    logError(message, LogCategory::keyboard);
    AnalyticsService::shared().track(AnalyticsEvent::keyboardShortcutFailed, {{"error_message", message}});
}

}  // namespace

// Compares the key code and only the modifier bits in `shortcutMask`, so other flag bits on the
// event do not stop a match.
bool KeyboardController::matches(const KeyEvent& event, const KeyboardShortcut& shortcut) {
    return event.keyCode == shortcut.keyCode() && (event.modifierFlags & ModifierFlag::shortcutMask) ==
                                                      (shortcut.modifierFlags() & ModifierFlag::shortcutMask);
}

// `lastHealthCheck_` starts at construction, so the first idle time is measured from here.
KeyboardController::KeyboardController(KeyboardControllerDelegate* delegate, AppSettings& appSettings, Ports ports)
    : delegate_(delegate), appSettings_(appSettings), ports_(ports), lastHealthCheck_(ports.clock.now()) {
    setupSystemEventObservers();
    startHealthMonitoring();
    // Hands the current chords to the monitors now, and again after every change the shortcut
    // table signals.
    ports_.keyMonitors.setGlobalChords(globalChords());
    shortcutsObserver_ = appSettings_.shortcuts.changed.connect(
        [this](const ShortcutMap&) { ports_.keyMonitors.setGlobalChords(globalChords()); });
}

KeyboardController::~KeyboardController() = default;

// Logs only what matched and what failed: the global monitor sees every key typed in
// every application, passwords included, and the log can be exported.
bool KeyboardController::handleKeyboardEvent(const KeyEvent& event, bool typedInAnotherApplication) {
    // Every event, matched or not, counts as activity for the health check, even while matching is
    // paused.
    lastHealthCheck_ = ports_.clock.now();
    // While matching is paused nothing is handled, not even the palette shortcut.
    if (matchingPause_.isPaused()) return false;

    // The palette shortcut is tested ahead of the own-key, modifier and visibility checks. So it
    // fires as a synthesized key, without a modifier and while the palette is visible, and it is
    // consumed even with no delegate.
    if (const KeyboardShortcut* palette = shortcutFor(appSettings_, ShortcutAction::showPalette);
        palette && matches(event, *palette)) {
        // Holding the shortcut must not toggle the palette over and over.
        if (event.isRepeat) return true;
        logDebug("Shortcut triggered: " + palette->displayString(), LogCategory::keyboard);
        if (delegate_) delegate_->keyboardShowPalette();
        return true;
    }

    if (isOurOwnKey(event)) return false;
    if (!hasShortcutModifier(event.modifierFlags)) return false;
    if (!delegate_) {
        logWarning("No delegate available for quick slots", LogCategory::keyboard);
        return false;
    }
    // While the palette is shown its own monitor handles the quick slots typed in it. A
    // chord typed in another application never reaches that monitor: the palette is still
    // shown only because it has not heard yet that it lost the focus, or stays open by
    // setting.
    if (delegate_->keyboardIsPaletteVisible() && !typedInAnotherApplication) return false;

    // Slots are tried from 1 upward and the first match wins, so when two slots share a chord the
    // lower one fires.
    for (int slot = 1; slot <= kQuickSlotCount; ++slot) {
        const KeyboardShortcut* shortcut = shortcutFor(appSettings_, quickSlotAction(slot));
        if (!shortcut || !matches(event, *shortcut)) continue;
        // A held chord is consumed on each repeat but fires its slot only once.
        if (event.isRepeat) return true;
        logInfo("Quick slot " + std::to_string(slot) + " triggered: " + shortcut->displayString(),
                LogCategory::keyboard);
        delegate_->keyboardQuickSlot(slot);
        return true;
    }
    return false;
}

// The palette shortcut and the quick slots the global monitor can fire.
std::vector<KeyChord> KeyboardController::globalChords() const {
    std::vector<KeyChord> chords;
    const auto add = [&](const KeyboardShortcut* shortcut) {
        // Stores only the masked modifier bits, the same bits `matches` compares.
        if (shortcut) chords.push_back({shortcut->keyCode(), shortcut->modifierFlags() & ModifierFlag::shortcutMask});
    };
    // The palette chord is added without the modifier test, while quick-slot chords without a
    // modifier are left out, since `handleKeyboardEvent` would ignore them.
    add(shortcutFor(appSettings_, ShortcutAction::showPalette));
    for (int slot = 1; slot <= kQuickSlotCount; ++slot) {
        const KeyboardShortcut* shortcut = shortcutFor(appSettings_, quickSlotAction(slot));
        if (shortcut && hasShortcutModifier(shortcut->modifierFlags())) add(shortcut);
    }
    return chords;
}

// Our own keys never count as a quick slot. Monitors that mark them tell exactly;
// with the others every key in the 100 ms after one of ours is taken for ours.
bool KeyboardController::isOurOwnKey(const KeyEvent& event) const {
    // When the monitors mark synthesized keys, only that mark counts and the synthesis flag is not
    // consulted.
    if (ports_.keyMonitors.marksSynthesizedKeys()) return event.isSynthesized;
    return event.isSynthesized || ports_.synthesisFlag.isSet();
}

bool KeyboardController::handlePaletteEvent(const KeyEvent& event) {
    // Handles nothing unless the palette is visible, so a leftover palette monitor stays inert.
    if (matchingPause_.isPaused() || !delegate_ || !delegate_->keyboardIsPaletteVisible()) return false;
    struct Binding {
        ShortcutAction action;
        void (KeyboardControllerDelegate::*effect)();
    };
    // Tried in this order, before any quick slot; the first binding whose shortcut matches
    // decides.
    static constexpr Binding bindings[] = {
        {ShortcutAction::closePalette, &KeyboardControllerDelegate::keyboardHidePalette},
        {ShortcutAction::navigateUp, &KeyboardControllerDelegate::keyboardNavigateUp},
        {ShortcutAction::navigateDown, &KeyboardControllerDelegate::keyboardNavigateDown},
        {ShortcutAction::insertPrompt, nullptr},  // the palette view handles Return itself
        {ShortcutAction::newPrompt, &KeyboardControllerDelegate::keyboardNewPrompt},
    };
    for (const Binding& binding : bindings) {
        const KeyboardShortcut* shortcut = shortcutFor(appSettings_, binding.action);
        if (!shortcut || !matches(event, *shortcut)) continue;
        // The insert binding stops the search but returns false, leaving the event unhandled here.
        if (!binding.effect) return false;
        (delegate_->*binding.effect)();
        return true;
    }
    for (int slot = 1; slot <= kQuickSlotCount; ++slot) {
        const KeyboardShortcut* shortcut = shortcutFor(appSettings_, quickSlotAction(slot));
        if (!shortcut || !matches(event, *shortcut)) continue;
        // Unlike `handleKeyboardEvent`, no modifier or own-key check applies here, and a repeat is
        // consumed without firing.
        if (!event.isRepeat) delegate_->keyboardQuickSlot(slot);
        return true;
    }
    return false;
}

void KeyboardController::setupGlobalHotkey() {
    // Removes the current monitors first, so repeated calls replace them rather than adding more.
    removeMonitors();
    // Monitors are registered even without accessibility trust; the check only picks the log
    // message.
    if (ports_.accessibility.isTrusted()) {
        logDebug("Accessibility permissions confirmed active", LogCategory::keyboard);
    } else {
        logWarning("Accessibility permissions not granted, monitors may not receive events until permission is granted",
                   LogCategory::keyboard);
    }
    logInfo("Setting up global hotkey monitors", LogCategory::keyboard);

    // The global monitor passes `typedInAnotherApplication` as true and drops the result; the
    // local one uses the default argument and returns whether the event was handled.
    globalEventMonitor_ =
        ports_.keyMonitors.addGlobalMonitor([this](const KeyEvent& event) { handleKeyboardEvent(event, true); });
    if (globalEventMonitor_.isConnected()) {
        logSuccess("Global event monitor registered successfully", LogCategory::keyboard);
    } else {
        reportRegistrationFailure("Failed to register global event monitor");
    }

    localEventMonitor_ =
        ports_.keyMonitors.addLocalMonitor([this](const KeyEvent& event) { return handleKeyboardEvent(event); });
    if (localEventMonitor_.isConnected()) {
        logSuccess("Local event monitor registered successfully", LogCategory::keyboard);
    } else {
        reportRegistrationFailure("Failed to register local event monitor");
    }

    scheduleRetryIfNeeded();
}

// One failed attempt counts once, whichever monitor failed, and only a fully
// successful attempt resets the count, so the retries always end.
void KeyboardController::scheduleRetryIfNeeded() {
    // With both monitors connected, the failure count resets and any pending retry is cancelled.
    if (globalEventMonitor_.isConnected() && localEventMonitor_.isConnected()) {
        monitorRegistrationFailures_ = 0;
        retryTimer_.cancel();
        return;
    }
    ++monitorRegistrationFailures_;
    // Failure counts 1 through `kMaxRetries` each schedule one retry after `kRetryDelay`; the next
    // failure cancels any pending retry and reports that retries ran out.
    if (monitorRegistrationFailures_ <= kMaxRetries) {
        logWarning("Monitor registration failed, attempting recovery in 2 seconds...", LogCategory::keyboard);
        // Replacing the handle cancels an earlier pending retry: at most one is pending.
        retryTimer_ = ports_.loop.postAfter(kRetryDelay, lifetime_.guard([this] { setupGlobalHotkey(); }));
        return;
    }
    retryTimer_.cancel();
    logError("Max retries reached for monitor registration, manual intervention may be required",
             LogCategory::keyboard);
    AnalyticsService::shared().trackError(AnalyticsEvent::keyboardShortcutFailed,
                                          "Max retries reached for monitor registration", "retries_exhausted");
}

void KeyboardController::removeMonitors() {
    globalEventMonitor_.disconnect();
    localEventMonitor_.disconnect();
}

void KeyboardController::reloadShortcuts() {
    logInfo("Reloading keyboard shortcuts", LogCategory::keyboard);
    monitorRegistrationFailures_ = 0;
    setupGlobalHotkey();
}

void KeyboardController::forceReregisterMonitors() {
    logInfo("Force re-registering monitors", LogCategory::keyboard);
    monitorRegistrationFailures_ = 0;
    setupGlobalHotkey();
}

void KeyboardController::startPaletteMonitoring() {
    // Stopping first keeps at most one palette monitor connected.
    stopPaletteMonitoring();
    paletteLocalEventMonitor_ =
        ports_.keyMonitors.addLocalMonitor([this](const KeyEvent& event) { return handlePaletteEvent(event); });
}

void KeyboardController::stopPaletteMonitoring() { paletteLocalEventMonitor_.disconnect(); }

// Cancels the retry first, since a pending retry would register the monitors again after they are
// removed.
void KeyboardController::cleanup() {
    logInfo("Cleaning up keyboard controller", LogCategory::keyboard);
    retryTimer_.cancel();
    removeMonitors();
    stopPaletteMonitoring();
    stopHealthMonitoring();
    cleanupSystemEventObservers();
}

void KeyboardController::startHealthMonitoring() {
    logDebug("Starting keyboard shortcut health monitoring", LogCategory::keyboard);
    // Each tick posts the check to the main loop instead of running it inside the timer callback;
    // both steps are guarded by `lifetime_`.
    healthCheckTimer_ = ports_.loop.repeatEvery(kHealthCheckInterval, lifetime_.guard([this] {
        ports_.loop.post(lifetime_.guard([this] { performHealthCheck(); }));
    }));
}

void KeyboardController::stopHealthMonitoring() {
    healthCheckTimer_.cancel();
    logDebug("Stopped health monitoring", LogCategory::keyboard);
}

void KeyboardController::performHealthCheck() {
    const double idleSeconds = ports_.clock.now().secondsSince(lastHealthCheck_);
    // Runs only when more than `kInactivityBeforeHealthCheck` seconds have passed since the last
    // key or resign, and no registration failure is counted; the retry path owns that case.
    if (!(idleSeconds > kInactivityBeforeHealthCheck) || monitorRegistrationFailures_ != 0) return;
    logDebug(
        "Performing health check - " + std::to_string(static_cast<std::int64_t>(idleSeconds)) + "s since last activity",
        LogCategory::keyboard);
    // Healthy monitors are left alone; otherwise a full re-registration runs, which may start
    // retries.
    if (areMonitorsHealthy()) return;
    logWarning("Health check failed, re-registering monitors", LogCategory::keyboard);
    setupGlobalHotkey();
}

bool KeyboardController::areMonitorsHealthy() const {
    const bool global = globalEventMonitor_.isConnected();
    const bool local = localEventMonitor_.isConnected();
    if (!global) logWarning("Global event monitor is nil", LogCategory::keyboard);
    if (!local) logWarning("Local event monitor is nil", LogCategory::keyboard);
    return global && local;
}

void KeyboardController::setupSystemEventObservers() {
    Workspace& workspace = ports_.workspace;
    MainLoop& loop = ports_.loop;
    // Each observer only logs and posts its work to the main loop; entries 0 to 3 of
    // `systemEventObservers_` are disconnected together at cleanup.
    systemEventObservers_[0] = workspace.willSleep.connect([this, &loop] {
        logDebug("System will sleep - preparing monitors", LogCategory::keyboard);
        loop.post(lifetime_.guard([this] { handleSystemSleep(); }));
    });
    systemEventObservers_[1] = workspace.didWake.connect([this, &loop] {
        logDebug("System did wake - re-registering monitors", LogCategory::keyboard);
        loop.post(lifetime_.guard([this] { handleSystemWake(); }));
    });
    systemEventObservers_[2] = workspace.didBecomeActive.connect([this, &loop] {
        logDebug("App became active - verifying monitors", LogCategory::keyboard);
        loop.post(lifetime_.guard([this] { handleAppActivation(); }));
    });
    systemEventObservers_[3] = workspace.didResignActive.connect([this, &loop] {
        logDebug("App resigned active", LogCategory::keyboard);
        // Resigning active resets the idle clock, which delays the next health check.
        loop.post(lifetime_.guard([this] { lastHealthCheck_ = ports_.clock.now(); }));
    });
    logInfo("System event observers registered", LogCategory::keyboard);
}

void KeyboardController::cleanupSystemEventObservers() {
    for (Connection& observer : systemEventObservers_) observer.disconnect();
    logDebug("System event observers cleaned up", LogCategory::keyboard);
}

void KeyboardController::handleSystemSleep() {
    logInfo("Handling system sleep", LogCategory::keyboard);
    // Sleep only stops the health timer; the monitors stay registered until wake re-registers
    // them.
    stopHealthMonitoring();
}

void KeyboardController::handleSystemWake() {
    logInfo("Handling system wake, re-registering monitors", LogCategory::keyboard);
    // Wake resets the failure count, re-registers, and restarts the health timer that sleep
    // stopped.
    monitorRegistrationFailures_ = 0;
    setupGlobalHotkey();
    startHealthMonitoring();
}

void KeyboardController::handleAppActivation() {
    // Unlike the delegate's activation check, this one does not consult accessibility trust.
    if (areMonitorsHealthy()) return;
    logWarning("App activation detected unhealthy monitors, re-registering", LogCategory::keyboard);
    setupGlobalHotkey();
}

}  // namespace quorvel
