/*
 * Tests KeyboardController: how it matches key events against the shortcut table in AppSettings,
 * how the palette's own keys are handled, and how it keeps its global and local key monitors
 * installed through retries, health checks, app activation and sleep/wake. Events come in either
 * through handleKeyboardEvent directly or through FakeKeyMonitors. Every delegate call is recorded
 * as a string by RecordingDelegate, which also reports whether the palette is visible. The shared
 * KeystrokeSynthesisFlag and the fake loop and clock decide when quick slots are skipped and when
 * timers fire.
 */
#include "shell/KeyboardController.h"

#include <gtest/gtest.h>

#include <set>

#include "fakes/FakeAccessibilityTrust.h"
#include "fakes/FakeAppearance.h"
#include "fakes/FakeKeyMonitors.h"
#include "fakes/FakeWorkspace.h"
#include "fakes/TestEnvironment.h"
#include "foundation/AppSettings.h"
#include "shell/KeyboardControllerDelegate.h"
#include "shell/KeystrokeSynthesisFlag.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;
using namespace ModifierFlag;

constexpr std::uint16_t kPeriod = 47, kDigit1 = 18, kDigit3 = 20, kDigit5 = 23, kKeyA = 0, kKeyN = 45, kKeyP = 35,
                        kReturn = 36, kEscape = 53, kDown = 125, kUp = 126;

// Fills the event in declaration order and leaves the last flag false; tests that need it set
// isSynthesized by hand.
KeyEvent key(std::uint16_t code, std::uint64_t flags = 0, bool isRepeat = false) {
    return KeyEvent{code, flags, isRepeat, false};
}

class RecordingDelegate final : public KeyboardControllerDelegate {
public:
    void keyboardShowPalette() override { calls.push_back("showPalette"); }
    // The controller asks this to decide whether Escape, the arrows and the other palette keys
    // apply.
    bool keyboardIsPaletteVisible() override { return paletteVisible; }
    void keyboardHidePalette() override { calls.push_back("hidePalette"); }
    void keyboardNavigateUp() override { calls.push_back("up"); }
    void keyboardNavigateDown() override { calls.push_back("down"); }
    void keyboardNewPrompt() override { calls.push_back("newPrompt"); }
    void keyboardQuickSlot(int slot) override { calls.push_back("slot " + std::to_string(slot)); }

    bool paletteVisible = false;
    std::vector<std::string> calls;
};

class KeyboardControllerTest : public ::testing::Test {
protected:
    // Bundles the fakes the controller installs monitors on, observes and schedules with.
    KeyboardController::Ports ports() { return {monitors, workspace, trust, env.loop, env.clock, flag}; }

    // Handled by the shortcut handler: the delegate calls it made, or "not handled".
    std::vector<std::string> handle(const KeyEvent& event) {
        delegate.calls.clear();
        // Calls the shortcut handler directly, without any monitor, and turns a false return into
        // "not handled" so the result can be compared as a list.
        if (!controller.handleKeyboardEvent(event)) delegate.calls.push_back("not handled");
        return delegate.calls;
    }
    // Counts failure events whose error_message matches exactly, telling global failures apart
    // from local ones.
    std::size_t failureEvents(std::string_view message) {
        std::size_t count = 0;
        for (const auto& event : env.capturedAnalyticsEvents("keyboard_shortcut_failed")) {
            const auto found = event.properties.find("error_message");
            if (found != event.properties.end() && std::get<std::string>(found->second) == message) ++count;
        }
        return count;
    }

    TestEnvironment env;
    FakeKeyMonitors monitors;
    FakeWorkspace workspace;
    FakeAccessibilityTrust trust;
    FakeAppearance appearance;
    KeystrokeSynthesisFlag flag{env.loop};
    AppSettings settings{env.preferences, env.loop, appearance};
    RecordingDelegate delegate;
    // Declared last, so every port, the flag and the settings it is built from already exist when
    // it is constructed.
    KeyboardController controller{&delegate, settings, ports()};
};

TEST_F(KeyboardControllerTest, MatchingTableWithTheDefaultShortcuts) {
    struct Case {
        const char* name;
        KeyEvent event;
        std::vector<std::string> expected;
    };
    // Caps Lock, numeric-pad and function bits are ignored when matching, but an extra or missing
    // real modifier stops a match. Escape is not a shortcut, so the plain handler ignores it.
    const Case cases[] = {
        {"palette", key(kPeriod, command | shift), {"showPalette"}},
        {"palette with Caps Lock", key(kPeriod, command | shift | capsLock), {"showPalette"}},
        {"palette with pad and function bits", key(kPeriod, command | shift | numericPad | function), {"showPalette"}},
        {"palette with Option too", key(kPeriod, command | shift | option), {"not handled"}},
        {"palette without Shift", key(kPeriod, command), {"not handled"}},
        {"quick slot 1", key(kDigit1, command | shift), {"slot 1"}},
        {"quick slot 5 (key code 23)", key(kDigit5, command | shift | capsLock), {"slot 5"}},
        {"quick slot with Control too", key(kDigit1, command | shift | control), {"not handled"}},
        {"digit without modifiers", key(kDigit1), {"not handled"}},
        {"Escape is a palette key only", key(kEscape), {"not handled"}},
        {"unbound combination", key(kKeyA, command | option), {"not handled"}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(handle(each.event), each.expected);
    }
}

TEST_F(KeyboardControllerTest, UnboundActionsMatchNothingAndChangesApplyAtOnce) {
    // A missing binding matches nothing, and a new binding works at once without reinstalling
    // anything.
    settings.setShortcut(ShortcutAction::showPalette, std::nullopt);
    settings.setShortcut(ShortcutAction::quickSlot1, std::nullopt);
    EXPECT_EQ(handle(key(kPeriod, command | shift)), std::vector<std::string>{"not handled"});
    EXPECT_EQ(handle(key(kDigit1, command | shift)), std::vector<std::string>{"not handled"});

    settings.setShortcut(ShortcutAction::showPalette, KeyboardShortcut(kKeyP, control | option));
    EXPECT_EQ(handle(key(kKeyP, control | option)), std::vector<std::string>{"showPalette"});
}

TEST_F(KeyboardControllerTest, ThePaletteWinsOverQuickSlotsAndTheLowestSlotWins) {
    // Slots 7 and 2 share a chord and slot 4 takes the palette chord. The palette is checked
    // first, then slots in ascending order.
    ShortcutMap table = settings.shortcuts.get();
    table.insert_or_assign(ShortcutAction::quickSlot7, KeyboardShortcut(kKeyA, command | option));
    table.insert_or_assign(ShortcutAction::quickSlot2, KeyboardShortcut(kKeyA, command | option));
    table.insert_or_assign(ShortcutAction::quickSlot4, KeyboardShortcut(kPeriod, command | shift));
    settings.shortcuts.set(table);

    EXPECT_EQ(handle(key(kKeyA, command | option)), std::vector<std::string>{"slot 2"});
    EXPECT_EQ(handle(key(kPeriod, command | shift)), std::vector<std::string>{"showPalette"});
}

// A chord without modifiers is never matched by the shortcut handler. Only the palette monitor,
// while the palette is visible, acts on it.
TEST_F(KeyboardControllerTest, AQuickSlotWithoutModifiersMatchesOnlyInThePalette) {
    ShortcutMap table = settings.shortcuts.get();
    table.insert_or_assign(ShortcutAction::quickSlot3, KeyboardShortcut(kKeyA, 0));
    settings.shortcuts.set(table);
    EXPECT_EQ(handle(key(kKeyA)), std::vector<std::string>{"not handled"});

    controller.startPaletteMonitoring();
    delegate.paletteVisible = true;
    delegate.calls.clear();
    EXPECT_TRUE(monitors.pressLocal(key(kKeyA)));
    EXPECT_EQ(delegate.calls, std::vector<std::string>{"slot 3"});
}

// The monitors hold back from the application in front only chords the global monitor
// acts on, so they learn of every change of the table at once.
TEST_F(KeyboardControllerTest, TheMonitorsKnowTheChordsTheGlobalMonitorActsOnAsTheTableChanges) {
    const auto chords = [&] { return std::set<KeyChord>(monitors.globalChords.begin(), monitors.globalChords.end()); };
    EXPECT_TRUE(chords().contains(KeyChord{kPeriod, command | shift}));
    EXPECT_TRUE(chords().contains(KeyChord{kDigit1, command | shift}));
    // Defaults give 10 chords: the palette and nine quick slots.
    EXPECT_EQ(chords().size(), 10u);

    ShortcutMap table = settings.shortcuts.get();
    table.insert_or_assign(ShortcutAction::showPalette, KeyboardShortcut(kKeyP, control | shift));
    // Caps Lock is stripped when chords are handed to the monitors, so this one is known as Digit1
    // with Control.
    table.insert_or_assign(ShortcutAction::quickSlot1, KeyboardShortcut(kDigit1, control | capsLock));
    table.insert_or_assign(ShortcutAction::quickSlot3, KeyboardShortcut(kKeyA, 0));  // fires in the palette only
    table.erase(ShortcutAction::quickSlot2);
    settings.shortcuts.set(table);

    const std::set<KeyChord> now = chords();
    EXPECT_TRUE(now.contains(KeyChord{kKeyP, control | shift}));
    EXPECT_TRUE(now.contains(KeyChord{kDigit1, control}));
    EXPECT_FALSE(now.contains(KeyChord{kPeriod, command | shift}));
    EXPECT_FALSE(now.contains(KeyChord{kKeyA, 0}));
    // Palette plus slot 1 plus slots 4 to 9 gives 1 + 1 + 6 = 8. Slot 2 is erased and slot 3 has
    // no modifier.
    EXPECT_EQ(now.size(), 8u) << "palette, slot 1 and slots 4 to 9";
}

TEST_F(KeyboardControllerTest, WithoutMarksQuickSlotsAreSkippedWhileASynthesizedKeystrokeIsInFlight) {
    // Marking a keystroke blocks quick slots for 100 ms: at 99 ms they are still skipped and at
    // 100 ms they match again.
    flag.markKeystroke();
    EXPECT_EQ(handle(key(kDigit3, command | shift)), std::vector<std::string>{"not handled"});
    EXPECT_EQ(handle(key(kPeriod, command | shift)), std::vector<std::string>{"showPalette"})
        << "the palette shortcut does not look at the flag";
    env.loop.advance(99ms);
    EXPECT_EQ(handle(key(kDigit3, command | shift)), std::vector<std::string>{"not handled"});
    env.loop.advance(1ms);
    EXPECT_EQ(handle(key(kDigit3, command | shift)), std::vector<std::string>{"slot 3"});

    KeyEvent ours = key(kDigit3, command | shift);
    ours.isSynthesized = true;
    // An event marked as synthesized is refused even after the flag has expired.
    EXPECT_EQ(handle(ours), std::vector<std::string>{"not handled"}) << "our own keys are never a quick slot";
}

TEST_F(KeyboardControllerTest, MonitorsThatMarkOurKeysDecideAloneWhichKeysAreOurs) {
    // When the monitors mark synthesized events themselves, that mark alone decides, and the
    // time-based flag is ignored.
    monitors.marksSynthesized = true;
    flag.markKeystroke();
    KeyEvent ours = key(kDigit3, command | shift);
    ours.isSynthesized = true;
    EXPECT_EQ(handle(ours), std::vector<std::string>{"not handled"});
    EXPECT_EQ(handle(key(kDigit3, command | shift)), std::vector<std::string>{"slot 3"})
        << "the user's quick slot right after one of our keystrokes";
}

TEST_F(KeyboardControllerTest, PaletteKeysAreHandledOnlyWhileThePaletteIsVisible) {
    controller.setupGlobalHotkey();
    controller.startPaletteMonitoring();
    // The second start adds nothing: one shortcut monitor from setup plus one palette monitor
    // gives 2.
    controller.startPaletteMonitoring();
    EXPECT_EQ(monitors.localCount(), 2u) << "one shortcut monitor and at most one palette monitor";

    struct Case {
        KeyEvent event;
        bool consumed;
        std::vector<std::string> calls;
    };
    // Escape, the arrows, Cmd+N and the shortcuts are consumed. Return and a plain letter pass
    // through to the palette's own fields.
    const Case visible[] = {
        {key(kEscape), true, {"hidePalette"}},
        {key(kUp), true, {"up"}},
        {key(kDown), true, {"down"}},
        {key(kReturn), false, {}},
        {key(kKeyN, command), true, {"newPrompt"}},
        {key(kDigit1, command | shift), true, {"slot 1"}},
        {key(kKeyA), false, {}},
        {key(kPeriod, command | shift), true, {"showPalette"}},
    };
    delegate.paletteVisible = true;
    for (const Case& each : visible) {
        delegate.calls.clear();
        EXPECT_EQ(monitors.pressLocal(each.event), each.consumed) << each.event.keyCode;
        EXPECT_EQ(delegate.calls, each.calls) << each.event.keyCode;
    }

    delegate.paletteVisible = false;
    delegate.calls.clear();
    for (const KeyEvent& event : {key(kEscape), key(kUp), key(kDown), key(kKeyN, command)}) {
        EXPECT_FALSE(monitors.pressLocal(event));
    }
    EXPECT_TRUE(delegate.calls.empty());

    delegate.paletteVisible = true;
    // With the palette monitor removed, nothing consumes Escape even though the palette is
    // visible.
    controller.stopPaletteMonitoring();
    EXPECT_FALSE(monitors.pressLocal(key(kEscape)));
    EXPECT_TRUE(delegate.calls.empty());
}

// The palette hears that it lost the focus only after the server moved it: a chord typed
// at once in the application that took the focus is still a quick slot, and one typed in
// the palette is one quick slot, not two.
TEST_F(KeyboardControllerTest, AChordTypedElsewhereWhileThePaletteIsShownIsAQuickSlot) {
    controller.setupGlobalHotkey();
    controller.startPaletteMonitoring();
    delegate.paletteVisible = true;

    // A global press while the palette is shown is still a quick slot, and its key repeat is
    // ignored, so only one call is made.
    monitors.pressGlobal(key(kDigit1, command | shift));
    monitors.pressGlobal(key(kDigit1, command | shift, true));
    EXPECT_EQ(delegate.calls, std::vector<std::string>{"slot 1"});

    delegate.calls.clear();
    // Consumed locally and acted on once, so the same chord does not also fire from the global
    // monitor.
    EXPECT_TRUE(monitors.pressLocal(key(kDigit3, command | shift)));
    EXPECT_EQ(delegate.calls, std::vector<std::string>{"slot 3"});
}

// A chord being recorded as a shortcut must not also act: the global monitor still
// sees it during the recorder's keyboard grab, and the recorder's own window gets it.
TEST_F(KeyboardControllerTest, NothingMatchesWhileAShortcutIsRecorded) {
    controller.setupGlobalHotkey();
    controller.startPaletteMonitoring();
    // Matching stays paused while this connection is held; disconnecting it resumes matching.
    Connection recording = controller.matchingPause().hold();

    monitors.pressGlobal(key(kPeriod, command | shift));
    monitors.pressGlobal(key(kDigit1, command | shift));
    // Even the palette chord is not consumed while recording, so the recorder's window receives
    // it.
    EXPECT_FALSE(monitors.pressLocal(key(kPeriod, command | shift)));
    delegate.paletteVisible = true;
    EXPECT_FALSE(monitors.pressLocal(key(kEscape)));
    EXPECT_TRUE(delegate.calls.empty());

    recording.disconnect();
    delegate.paletteVisible = false;
    monitors.pressGlobal(key(kDigit1, command | shift));
    delegate.paletteVisible = true;
    EXPECT_TRUE(monitors.pressLocal(key(kEscape)));
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"slot 1", "hidePalette"}));
}

TEST_F(KeyboardControllerTest, KeyRepeatsOfThePaletteShortcutAndQuickSlotsAreIgnored) {
    controller.setupGlobalHotkey();
    // Only the first press of each chord acts; repeats are dropped.
    monitors.pressGlobal(key(kPeriod, command | shift));
    monitors.pressGlobal(key(kPeriod, command | shift, true));
    monitors.pressGlobal(key(kDigit1, command | shift));
    monitors.pressGlobal(key(kDigit1, command | shift, true));
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"showPalette", "slot 1"}));
    // A repeat of the palette chord acts on nothing but is still consumed, so it does not reach
    // the application in front.
    EXPECT_TRUE(monitors.pressLocal(key(kPeriod, command | shift, true))) << "a repeat is still swallowed locally";

    controller.startPaletteMonitoring();
    delegate.paletteVisible = true;
    delegate.calls.clear();
    EXPECT_TRUE(monitors.pressLocal(key(kDigit1, command | shift, true)));
    // Repeats of quick slots are consumed without acting, but arrow repeats still move the
    // selection.
    EXPECT_TRUE(monitors.pressLocal(key(kDown, 0, true)));
    EXPECT_EQ(delegate.calls, std::vector<std::string>{"down"}) << "navigation keeps its auto-repeat";
}

TEST_F(KeyboardControllerTest, KeysMatchingNoShortcutLeaveNoTraceInTheLog) {
    controller.setupGlobalHotkey();
    // Counts every entry, since any text contains the empty string.
    const std::size_t before = env.logEntriesContaining("").size();
    // Ctrl+P, Ctrl+Alt+A, a shifted letter: what a user types into a password field.
    monitors.pressGlobal(key(kKeyP, command));
    monitors.pressGlobal(key(kKeyA, command | option));
    monitors.pressGlobal(key(kKeyA, shift));
    EXPECT_EQ(env.logEntriesContaining("").size(), before);
    EXPECT_TRUE(env.logEntriesContaining("keyCode").empty());
    // No entry may contain a raw key code, whether as the word or as the number.
    EXPECT_TRUE(env.logEntriesContaining(std::to_string(kKeyP)).empty());

    monitors.pressGlobal(key(kDigit1, command | shift));
    const auto matched = env.logEntriesContaining("Quick slot 1 triggered: ");
    ASSERT_EQ(matched.size(), 1u);
    // A matched chord is logged with its slot and its display form, never its key code.
    EXPECT_EQ(matched[0].message, "Quick slot 1 triggered: \u21E7\u23181");
}

TEST_F(KeyboardControllerTest, FailedRegistrationsAreRetriedFiveTimesWhicheverMonitorFails) {
    struct Case {
        bool refuseGlobal;
        bool refuseLocal;
    };
    for (const Case& each : {Case{true, true}, Case{true, false}, Case{false, true}}) {
        // Each case builds its own loop, settings, flag and refusing monitors, so attempt counts
        // and timers cannot mix between cases.
        TestEnvironment local;
        FakeKeyMonitors refusing;
        refusing.refuseGlobal = each.refuseGlobal;
        refusing.refuseLocal = each.refuseLocal;
        KeystrokeSynthesisFlag localFlag{local.loop};
        AppSettings localSettings{local.preferences, local.loop, appearance};
        KeyboardController failing{
            &delegate, localSettings, {refusing, workspace, trust, local.loop, local.clock, localFlag}};

        failing.setupGlobalHotkey();
        // The first attempt happens at once and fails. Five retries 2 s apart follow within 10 s,
        // making 6 attempts in all.
        EXPECT_EQ(failing.monitorRegistrationFailures(), 1);
        local.loop.advance(10s);
        EXPECT_EQ(refusing.globalAttempts(), 6);
        EXPECT_EQ(failing.monitorRegistrationFailures(), 6);
        EXPECT_FALSE(failing.isRetryPending());
        local.loop.advance(60s);
        EXPECT_EQ(refusing.globalAttempts(), 6) << "no retry after the cap, and no health check while failing";
        EXPECT_EQ(local.logEntriesContaining("attempting recovery in 2 seconds").size(), 5u);
        EXPECT_EQ(local.logEntriesContaining("Max retries reached for monitor registration").size(), 1u);
        const auto exhausted = local.analyticsClient.capturedNamed("keyboard_shortcut_failed");
        // One failure event for each refused monitor on each of the 6 attempts, plus one event
        // when retries run out. For example, both refused gives 6 + 6 + 1 = 13.
        EXPECT_EQ(exhausted.size(), (each.refuseGlobal ? 6u : 0u) + (each.refuseLocal ? 6u : 0u) + 1u);

        failing.forceReregisterMonitors();
        // The explicit attempt also fails, so the count restarts at 1 and a new retry is
        // scheduled.
        EXPECT_EQ(failing.monitorRegistrationFailures(), 1) << "an explicit re-registration starts a new count";
        EXPECT_TRUE(failing.isRetryPending());
    }
}

TEST_F(KeyboardControllerTest, OnlyAFullySuccessfulAttemptResetsTheCountAndOneRetryIsPendingAtMost) {
    monitors.refuseLocal = true;
    controller.setupGlobalHotkey();
    env.loop.advance(1s);
    // Fails at t = 1 s and replaces the retry that was due at 2 s with one due at 3 s.
    controller.handleAppActivation();  // another failed attempt before the retry is due
    EXPECT_EQ(controller.monitorRegistrationFailures(), 2);
    // At t = 2.5 s no retry has run, so local attempts are still 2.
    env.loop.advance(1500ms);
    EXPECT_EQ(monitors.localAttempts(), 2) << "the first retry was replaced by the second";
    env.loop.advance(500ms);
    EXPECT_EQ(monitors.localAttempts(), 3);

    monitors.refuseLocal = false;
    // The retry due at t = 5 s succeeds, which resets the count and clears the pending retry.
    env.loop.advance(2s);
    EXPECT_EQ(controller.monitorRegistrationFailures(), 0);
    EXPECT_TRUE(controller.hasGlobalMonitor());
    EXPECT_TRUE(controller.hasLocalMonitor());
    EXPECT_FALSE(controller.isRetryPending());
    // Three local failures (at 0 s, 1 s and 3 s) and none for the global monitor, which always
    // registered.
    EXPECT_EQ(failureEvents("Failed to register local event monitor"), 3u);
    EXPECT_EQ(failureEvents("Failed to register global event monitor"), 0u);
}

TEST_F(KeyboardControllerTest, TheHealthCheckInstallsMissingMonitorsAfterSixtySecondsWithoutKeys) {
    EXPECT_EQ(monitors.globalCount(), 0u) << "construction installs no key monitor";
    // The check only fires after more than 60 s of idle time, so exactly 60 s does nothing.
    env.loop.advance(60s);
    EXPECT_TRUE(env.logEntriesContaining("Performing health check").empty()) << "60 s is not more than 60 s";
    env.loop.advance(30s);
    EXPECT_EQ(env.logEntriesContaining("Performing health check - 90s since last activity").size(), 1u);
    EXPECT_EQ(env.logEntriesContaining("Health check failed, re-registering monitors").size(), 1u);
    EXPECT_EQ(monitors.globalCount(), 1u);
    EXPECT_EQ(monitors.localCount(), 1u);

    // At 120 s the monitors are present, so the check logs but reinstalls nothing.
    env.loop.advance(30s);
    EXPECT_EQ(env.logEntriesContaining("Performing health check - 120s since last activity").size(), 1u);
    EXPECT_EQ(env.logEntriesContaining("Health check failed").size(), 1u) << "healthy monitors are left alone";
    EXPECT_EQ(monitors.globalAttempts(), 1);

    monitors.pressGlobal(key(kKeyA));
    workspace.didResignActive.emit();
    // Idle time restarts at 120 s, so by 180 s only 60 s have passed and no check runs.
    env.loop.advance(60s);
    EXPECT_EQ(env.logEntriesContaining("Performing health check").size(), 2u)
        << "a key press or a deactivation restarts the idle time";
}

TEST_F(KeyboardControllerTest, SleepStopsTheHealthTimerAndWakeReinstallsEverything) {
    monitors.refuseGlobal = true;
    controller.setupGlobalHotkey();
    env.loop.advance(10s);
    ASSERT_EQ(controller.monitorRegistrationFailures(), 6);

    workspace.willSleep.emit();
    // Sleep is handled in a queued task, so the timer is still running until the loop drains.
    EXPECT_TRUE(controller.isHealthMonitoring()) << "handled in a queued task";
    env.loop.runUntilIdle();
    EXPECT_FALSE(controller.isHealthMonitoring());
    EXPECT_EQ(env.logEntriesContaining("Handling system sleep").size(), 1u);

    monitors.refuseGlobal = false;
    // Wake reinstalls the monitors, restarts health checks and clears the failure count.
    workspace.didWake.emit();
    env.loop.runUntilIdle();
    EXPECT_TRUE(controller.isHealthMonitoring());
    EXPECT_TRUE(controller.areMonitorsHealthy());
    EXPECT_EQ(controller.monitorRegistrationFailures(), 0);
}

TEST_F(KeyboardControllerTest, ActivationReinstallsOnlyMissingMonitors) {
    // With no monitors installed, activation logs each missing one and installs both.
    workspace.didBecomeActive.emit();
    env.loop.runUntilIdle();
    EXPECT_EQ(env.logEntriesContaining("App activation detected unhealthy monitors, re-registering").size(), 1u);
    EXPECT_EQ(env.logEntriesContaining("Global event monitor is nil").size(), 1u);
    EXPECT_EQ(env.logEntriesContaining("Local event monitor is nil").size(), 1u);
    EXPECT_TRUE(controller.areMonitorsHealthy());

    // Both monitors are now present, so a second activation leaves them alone and the global
    // attempt count stays at 1.
    workspace.didBecomeActive.emit();
    env.loop.runUntilIdle();
    EXPECT_EQ(monitors.globalAttempts(), 1);
}

TEST_F(KeyboardControllerTest, CleanupRemovesMonitorsTimersObserversAndAPendingRetry) {
    monitors.refuseLocal = true;
    controller.setupGlobalHotkey();
    controller.startPaletteMonitoring();
    controller.cleanup();
    EXPECT_EQ(monitors.globalCount(), 0u);
    EXPECT_EQ(monitors.localCount(), 0u);
    EXPECT_FALSE(controller.isHealthMonitoring());
    EXPECT_FALSE(controller.isRetryPending());

    // After cleanup, neither wake nor the passing of time installs monitors again.
    workspace.didWake.emit();
    env.loop.advance(120s);
    EXPECT_EQ(monitors.globalAttempts(), 1);
    EXPECT_EQ(env.logEntriesContaining("System event observers cleaned up").size(), 1u);
}

TEST_F(KeyboardControllerTest, WithoutADelegateShortcutsDoNothingButThePaletteShortcutIsStillSwallowed) {
    controller.setupGlobalHotkey();
    controller.startPaletteMonitoring();
    controller.setDelegate(nullptr);
    // With no delegate, only the palette chord is still consumed; quick slots and Escape pass
    // through.
    EXPECT_TRUE(monitors.pressLocal(key(kPeriod, command | shift)));
    EXPECT_FALSE(monitors.pressLocal(key(kDigit1, command | shift)));
    EXPECT_FALSE(monitors.pressLocal(key(kEscape)));
    EXPECT_EQ(env.logEntriesContaining("No delegate available for quick slots").size(), 1u);
    EXPECT_TRUE(delegate.calls.empty());
}

TEST_F(KeyboardControllerTest, UntrustedInstallationWarnsButInstallsAnyway) {
    // Without trust the controller logs a warning but installs the monitors anyway.
    trust.trusted = false;
    controller.setupGlobalHotkey();
    EXPECT_TRUE(controller.areMonitorsHealthy());
    EXPECT_EQ(env.logEntriesContaining("Accessibility permissions not granted, monitors may not receive events until "
                                       "permission is granted")
                  .size(),
              1u);
}

}  // namespace
}  // namespace quorvel
