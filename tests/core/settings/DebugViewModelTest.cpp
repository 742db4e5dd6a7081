/*
 * Tests DebugViewModel against fakes. The fixture builds the model with ports wired to fake
 * alerts, files, session probe, pasteboard and workspace, plus a real KeyboardController running
 * over fake key monitors. The fixture's own fields record crash-report hook calls and printed
 * lines. Each test sets state in settings, the store or a fake, calls one model action, then
 * inspects what the fakes captured: alert texts and buttons, clipboard contents, written files and
 * opened URLs. FakeAlerts.answer is the button index the next alert returns: 0 picks the first,
 * acting button and 1 picks Cancel. Tests therefore set it before every confirm call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/ConfiguredPermissions.h"
#include "fakes/FakeAlerts.h"
#include "fakes/FakeKeyMonitors.h"
#include "fakes/FakePrivateFiles.h"
#include "fakes/FakeSessionProbe.h"
#include "fakes/PaletteTestbed.h"
#include "fakes/UnopenedLocationAlert.h"
#include "library/PromptPersistenceService.h"
#include "settings/DebugReports.h"
#include "settings/DebugViewModel.h"
#include "shell/KeyboardController.h"
#include "shell/KeyboardControllerDelegate.h"
#include "shell/PermissionManager.h"

namespace quorvel {
namespace {

// Delegate whose callbacks do nothing and which always reports the palette as hidden. The
// KeyboardController can run without a palette, and these tests look only at its monitor state.
class NoKeyboardDelegate final : public KeyboardControllerDelegate {
    void keyboardShowPalette() override {}
    bool keyboardIsPaletteVisible() override { return false; }
    void keyboardHidePalette() override {}
    void keyboardNavigateUp() override {}
    void keyboardNavigateDown() override {}
    void keyboardNewPrompt() override {}
    void keyboardQuickSlot(int) override {}
};

// settings, store, env, pasteboard, workspace, trust and flag are used here but not declared.
// testing::Test supplies none of them, so they come from the PaletteTestbed base.
class DebugViewModelTest : public testing::Test, protected PaletteTestbed {
protected:
    // The constructor body runs after every member initializer, so keyboard and model already
    // exist. Each test therefore starts with the global hotkey installed, which is why the first
    // shortcut status reports both monitors installed.
    DebugViewModelTest() { keyboard.setupGlobalHotkey(); }

    // Builds a model from the fixture's parts. The crash-report hook counts its calls and returns
    // crashReportsSent as read at call time, so a test can flip the field between calls. The print
    // hook appends each line to printed. Passing nullptr gives a model with no keyboard
    // controller, which tests use for the "No keyboard controller is running" and "Shortcuts Not
    // Reset" paths.
    DebugViewModel makeModel(KeyboardController* controller) {
        return DebugViewModel(DebugViewModel::Ports{settings, store, env.preferences, alerts, pasteboard, workspace,
                                                    env.systemInfo, session, files, env.clock,
                                                    PermissionManager::shared(), controller,
                                                    [this] {
                                                        ++crashReportTests;
                                                        return crashReportsSent;
                                                    },
                                                    [this](const std::string& line) { printed.push_back(line); }});
    }

    // nullopt removes the key, as if no version had ever been stored; the version-row test expects
    // that case to show as v0.
    void setStoredVersion(std::optional<std::int64_t> version) {
        const std::string key(PromptPersistenceService::defaultsVersionKey);
        if (version) {
            env.preferences.set(key, *version);
        } else {
            env.preferences.remove(key);
        }
    }

    // Appends one prompt. hoursAgo is turned into seconds and subtracted from the virtual clock's
    // now for the second date. For example, 50.5 hours becomes 181800 seconds earlier. The first
    // date is now, and uses, archived, slot and displayOrder pass through as given.
    void addPrompt(const std::string& title, std::int64_t displayOrder, std::int64_t uses, double hoursAgo,
                   bool archived = false, std::optional<std::int64_t> slot = std::nullopt) {
        // modify edits the stored list in place, so prompts added earlier stay and keep their
        // order.
        store.prompts.modify([&](std::vector<Prompt>& list) {
            list.emplace_back(env.uuids, env.uuids.newUuid(), title, "text", std::set<std::string>{}, std::nullopt,
                              Enhancement::standard(PlacementMode::cursor), false, archived, slot, env.clock.now(),
                              env.clock.now().addingSeconds(-hoursAgo * 3600), uses,
                              std::map<std::string, Enhancement>{}, displayOrder);
        });
    }

    FakeAlerts alerts;
    // A separate fake from alerts, so tests can tell the model's own alert apart from the
    // permission request. The permission test expects that request on this fake.
    FakeAlerts permissionAlerts;
    ConfiguredPermissions permissions{trust, workspace, permissionAlerts, env.loop};
    FakePrivateFiles files;
    FakeSessionProbe session;
    FakeKeyMonitors monitors;
    NoKeyboardDelegate keyboardDelegate;
    // Runs over the monitors fake, so refuseGlobal controls whether a global monitor installs and
    // globalAttempts counts install attempts.
    KeyboardController keyboard{&keyboardDelegate, settings,
                                KeyboardController::Ports{monitors, workspace, trust, env.loop, env.clock, flag}};
    // Number of times the crash-report hook ran.
    int crashReportTests = 0;
    // Value the crash-report hook returns; true selects the "Sent" alert and false the "Logged"
    // alert.
    bool crashReportsSent = true;
    std::vector<std::string> printed;
    // Declared after keyboard, so the pointer handed to makeModel refers to an already constructed
    // controller.
    DebugViewModel model = makeModel(&keyboard);
};

TEST_F(DebugViewModelTest, PromptManagementTextsFollowTheStoredDefaultsVersion) {
    struct Case {
        std::optional<std::int64_t> stored;
        bool latest;
        std::string version, status, button, confirmation;
    };
    const std::string update = "This will update your prompts from v";
    const std::string replace =
        "This will replace all current prompts with the default sample prompts (25 prompts). "
        "Your custom prompts will be lost.";
    // Latest is v4. An unset version (read as v0) and v3 are older, so they offer an update. v4 is
    // latest. v5 is not latest, so the row still reads "v4 available", but the button and the
    // confirmation fall back to the reset wording.
    const std::vector<Case> cases = {
        {std::nullopt, false, "v0", "v4 available", "Update to Latest (v4)",
         update + "0 to v4 (25 prompts). Your current prompts will be replaced."},
        {3, false, "v3", "v4 available", "Update to Latest (v4)",
         update + "3 to v4 (25 prompts). Your current prompts will be replaced."},
        {4, true, "v4", "Latest", "Reset to Defaults", replace},
        {5, false, "v5", "v4 available", "Reset to Defaults", replace},
    };
    // Cancel makes confirmResetPrompts only show its alert. Neither prompts nor the stored version
    // change, so each case reads only the version it set.
    alerts.answer = 1;  // Cancel
    for (const Case& c : cases) {
        // Labels any failure with the case's version text.
        SCOPED_TRACE(c.version);
        setStoredVersion(c.stored);
        const auto row = model.defaultsVersionRow();
        EXPECT_EQ(row.isLatest, c.latest);
        EXPECT_EQ(row.version, c.version);
        EXPECT_EQ(row.status, c.status);
        EXPECT_EQ(row.symbol, c.latest ? "checkmark.circle.fill" : "arrow.up.circle.fill");
        EXPECT_EQ(model.resetPromptsButtonTitle(), c.button);
        model.confirmResetPrompts();
        EXPECT_EQ(alerts.shown.back().messageText, "Reset to Default Prompts");
        EXPECT_EQ(alerts.shown.back().informativeText, c.confirmation);
    }
}

TEST_F(DebugViewModelTest, ConfirmationsActOnlyOnTheirButton) {
    // Starts from exactly one user prompt so the counts below move 1, 0, 25.
    store.prompts.set({});
    addPrompt("Mine", 0, 0, 1);
    settings.debugMode.set(true);
    // With Cancel, none of the three confirmations may change prompts or settings.
    alerts.answer = 1;  // Cancel
    model.confirmClearPrompts();
    model.confirmResetAllSettings();
    model.confirmResetPrompts();
    EXPECT_EQ(model.libraryCountText(), "Current prompts: 1");
    EXPECT_TRUE(settings.debugMode.get());

    alerts.answer = 0;
    model.confirmClearPrompts();
    EXPECT_EQ(model.libraryCountText(), "Current prompts: 0");
    EXPECT_EQ(alerts.shown.back().buttonTitles, (std::vector<std::string>{"Clear All", "Cancel"}));
    // The reset-all confirmation is checked through debugMode returning to false.
    model.confirmResetAllSettings();
    EXPECT_FALSE(settings.debugMode.get());
    model.confirmResetPrompts();
    // Resetting loads the 25 defaults and also records the latest version, so the row turns to
    // "Latest".
    EXPECT_EQ(model.libraryCountText(), "Current prompts: 25");
    EXPECT_EQ(model.defaultsVersionRow().status, "Latest");
}

TEST_F(DebugViewModelTest, ResetOnboardingClearsTheFlagTheVersionAndEveryQuickSlot) {
    settings.hasCompletedOnboarding.set(true);
    settings.onboardingVersion.set(2);
    settings.launchCount.set(7);
    addPrompt("Slotted", 0, 0, 1, false, 3);
    // Copy taken before the reset so the shortcut map can be compared afterwards.
    const ShortcutMap shortcuts = settings.shortcuts.get();

    // Cancelled: the onboarding flag must survive.
    alerts.answer = 1;
    model.confirmResetOnboarding();
    EXPECT_TRUE(settings.hasCompletedOnboarding.get());

    alerts.answer = 0;
    model.confirmResetOnboarding();
    EXPECT_FALSE(settings.hasCompletedOnboarding.get());
    EXPECT_EQ(settings.onboardingVersion.get(), 0);
    // Only onboarding state is reset: the launch count and the shortcut map stay as they were.
    EXPECT_EQ(settings.launchCount.get(), 7);
    EXPECT_EQ(settings.shortcuts.get(), shortcuts);
    // Slot 3 was set above; no prompt may keep a quick slot.
    for (const Prompt& prompt : store.prompts.get()) EXPECT_FALSE(prompt.quickSlot) << prompt.title;
}

TEST_F(DebugViewModelTest, ShortcutStatusReportsTheLabelAndTheRealMonitorState) {
    model.showShortcutStatus();
    EXPECT_EQ(alerts.shown.back().messageText, "Keyboard Shortcut Status");
    EXPECT_EQ(alerts.shown.back().informativeText,
              "Current Shortcut: Ctrl+Shift+.\n"
              "Monitor Status: Active (global monitor installed, in-app monitor installed)\n\n"
              "If the shortcut isn't working:\n"
              "\u2022 Try using \"Reset Shortcuts\" below\n"
              "\u2022 Check that the session is X11 with the XTEST and XInput 2 extensions\n"
              "\u2022 Restart the app if issues persist");

    // Unbinding the palette shortcut and refusing the global monitor before reinstalling makes the
    // next status show "Not configured". It also shows the missing global monitor and one failed
    // attempt.
    settings.setShortcut(ShortcutAction::showPalette, std::nullopt);
    monitors.refuseGlobal = true;
    keyboard.setupGlobalHotkey();
    model.showShortcutStatus();
    const std::string& text = alerts.shown.back().informativeText;
    EXPECT_TRUE(
        text.starts_with("Current Shortcut: Not configured\nMonitor Status: Not active (global monitor "
                         "missing, in-app monitor installed, 1 failed attempt)\n"))
        << text;

    // A model built without a controller reports that no controller is running instead of a
    // monitor state.
    DebugViewModel withoutController = makeModel(nullptr);
    withoutController.showShortcutStatus();
    EXPECT_NE(alerts.shown.back().informativeText.find("Monitor Status: No keyboard controller is running"),
              std::string::npos);
}

TEST_F(DebugViewModelTest, PermissionStatusOffersTheExplanationOnlyWhenMissing) {
    // The explanation block appears in both states; only the first line, the closing sentence and
    // the buttons differ.
    const std::string needs =
        "\n\nQuorvel requires Accessibility permission to:\n\u2022 Capture global keyboard shortcuts\n"
        "\u2022 Insert text at cursor position\n\u2022 Switch between applications\n\n";
    PermissionManager::shared().hasAccessibilityPermission.set(true);
    model.showPermissionStatus();
    EXPECT_EQ(alerts.shown.back().informativeText,
              "Accessibility Permission: \u2714 Granted" + needs + "All required permissions are granted.");
    // Granted: only an OK button, so nothing can start a permission request.
    EXPECT_EQ(alerts.shown.back().buttonTitles, std::vector<std::string>{"OK"});

    PermissionManager::shared().hasAccessibilityPermission.set(false);
    alerts.answer = 1;
    model.showPermissionStatus();
    EXPECT_EQ(alerts.shown.back().informativeText,
              "Accessibility Permission: \u2718 Not Granted" + needs +
                  "Missing permissions may prevent the app from working properly.");
    EXPECT_EQ(alerts.shown.back().buttonTitles, (std::vector<std::string>{"Grant Permissions", "Cancel"}));
    // Cancel on "Grant Permissions" must not reach the permission manager's own alert.
    EXPECT_TRUE(permissionAlerts.shown.empty());
    alerts.answer = 0;
    model.showPermissionStatus();
    // Accepting produces exactly one permission request, shown on the separate fake.
    ASSERT_EQ(permissionAlerts.shown.size(), 1u);
    EXPECT_EQ(permissionAlerts.shown[0].messageText, "Accessibility Permission Required");
}

TEST_F(DebugViewModelTest, ResetShortcutsReinstallsOnceAndReportsTheOutcome) {
    const ShortcutMap shortcuts = settings.shortcuts.get();
    // Baseline taken after the constructor's install, so later counts show only this test's
    // attempts.
    const int attemptsBefore = monitors.globalAttempts();
    alerts.answer = 1;  // Cancel
    model.resetShortcuts();
    EXPECT_EQ(monitors.globalAttempts(), attemptsBefore);
    // Cancelled: no install attempt, and only the confirmation alert was shown.
    EXPECT_EQ(alerts.shown.size(), 1u);

    alerts.answer = 0;
    model.resetShortcuts();
    // Accepting reinstalls exactly once and leaves the shortcut map unchanged.
    EXPECT_EQ(monitors.globalAttempts(), attemptsBefore + 1);
    EXPECT_EQ(alerts.shown.back().messageText, "Shortcuts Reset");
    EXPECT_EQ(alerts.shown.back().informativeText, "Please restart the app to fully reset keyboard shortcuts.");
    EXPECT_EQ(settings.shortcuts.get(), shortcuts);

    // A refused global monitor still counts an attempt, and the alert names the missing monitor.
    monitors.refuseGlobal = true;
    model.resetShortcuts();
    EXPECT_EQ(monitors.globalAttempts(), attemptsBefore + 2);
    EXPECT_EQ(alerts.shown.back().messageText, "Shortcuts Not Reset");
    EXPECT_NE(alerts.shown.back().informativeText.find("global monitor missing"), std::string::npos);

    // Without a controller there is nothing to reinstall, so the result is "Not Reset".
    DebugViewModel withoutController = makeModel(nullptr);
    withoutController.resetShortcuts();
    EXPECT_EQ(alerts.shown.back().messageText, "Shortcuts Not Reset");
}

TEST_F(DebugViewModelTest, DebugInformationGoesToTheClipboardWithUnknownFallbacks) {
    // Missing version and build are printed as "Unknown".
    env.systemInfo.version = std::nullopt;
    env.systemInfo.build = std::nullopt;
    settings.launchCount.set(12);
    settings.debugMode.set(true);
    // Clearing leaves one entry, the clear's own, so the report ends with exactly that entry's
    // line and no trailing newline.
    LogService::shared().clearLogs();
    model.exportDebugInfo();
    EXPECT_EQ(*pasteboard.string(),
              "Quorvel Debug Information\n"
              "==========================\n"
              "Version: Unknown\n"
              "Build: Unknown\n"
              "OS: Debian GNU/Linux 12 (bookworm)\n"
              "Launch Count: 12\n"
              "Debug Mode: true\n"
              "\n"
              "Recent Logs:\n"
              "===========\n" +
                  LogService::shared().logs().front().formattedLine());
    // Success goes only to the clipboard; no alert is shown.
    EXPECT_TRUE(alerts.shown.empty());

    // With an empty log text the report stops right after the underline of "Recent Logs:".
    EXPECT_EQ(debugInformationReport({"1.4.0", "42", "Fedora Linux 41", 0, false, ""}),
              "Quorvel Debug Information\n==========================\nVersion: 1.4.0\nBuild: 42\n"
              "OS: Fedora Linux 41\nLaunch Count: 0\nDebug Mode: false\n\nRecent Logs:\n===========\n");
}

TEST_F(DebugViewModelTest, ExportFileNameIsTheShortestDecimalWithAFraction) {
    // Whole seconds still get ".0", fractions keep only the digits they need, and 1e21 is written
    // out in full digits rather than exponent form.
    const std::vector<std::pair<double, std::string>> cases = {
        {1765729812.0, "quorvel_debug_logs_1765729812.0.txt"},
        {1765729812.25, "quorvel_debug_logs_1765729812.25.txt"},
        {1765729812.123, "quorvel_debug_logs_1765729812.123.txt"},
        {1e9, "quorvel_debug_logs_1000000000.0.txt"},
        {1e21, "quorvel_debug_logs_1000000000000000000000.0.txt"},
    };
    for (const auto& [seconds, name] : cases) EXPECT_EQ(debugLogFileName(Date::fromSecondsSince1970(seconds)), name);
}

TEST_F(DebugViewModelTest, ExportedLogsOpenTheCreatedFileOrFallBackToTheClipboard) {
    // Fixed clock so the file name, and therefore the path, is known: 1765729812.5 gives
    // "..._1765729812.5.txt".
    env.clock.set(Date::fromSecondsSince1970(1765729812.5));
    LogService::shared().clearLogs();
    model.exportDebugLogs();
    const std::string path = "/private/quorvel_debug_logs_1765729812.5.txt";
    ASSERT_TRUE(files.files.contains(path));
    EXPECT_EQ(files.files[path], LogService::shared().exportLogs());
    EXPECT_EQ(workspace.openedUrls, std::vector<std::string>{"file://" + path});
    EXPECT_TRUE(alerts.shown.empty());
    // The file opened, so nothing falls back to the clipboard.
    EXPECT_FALSE(pasteboard.string());

    // Failed write: the URL list stays at one entry, the logs go to the clipboard instead, and one
    // alert explains it.
    files.failWrites = true;
    model.exportDebugLogs();
    EXPECT_EQ(workspace.openedUrls.size(), 1u);
    EXPECT_EQ(*pasteboard.string(), LogService::shared().exportLogs());
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].messageText, "Debug Logs Copied");
    EXPECT_EQ(alerts.shown[0].informativeText,
              "Could not create temporary file. Debug logs have been copied to your clipboard instead.");
}

// Without xdg-open nothing opens the page or the written log file: an alert says where it is.
TEST_F(DebugViewModelTest, APageOrFileNothingCouldOpenIsNamedInAnAlert) {
    // Workspace refuses every URL, so each action should end in an alert naming what it could not
    // open.
    env.clock.set(Date::fromSecondsSince1970(1765729812.5));
    workspace.opensUrls = false;
    // Table of member-function pointers, so both actions run through the same check.
    const struct {
        void (DebugViewModel::*action)();
        std::string title, location;
    } cases[] = {
        {&DebugViewModel::openFeedbackPage, "Could Not Open the Contact Page", kContactAddress},
        {&DebugViewModel::exportDebugLogs, "Could Not Open the Debug Logs",
         "/private/quorvel_debug_logs_1765729812.5.txt"},
    };
    for (const auto& c : cases) {
        // Cleared per case so the comparison sees only this action's alerts.
        alerts.shown.clear();
        (model.*c.action)();
        EXPECT_EQ(alerts.shown, std::vector<Alert>{unopenedLocationAlert(c.title, c.location)}) << c.title;
    }
    // The file is written before the open fails, and the clipboard fallback is not used because
    // the write worked.
    EXPECT_TRUE(files.files.contains(cases[1].location)) << "the log file stays written";
    EXPECT_FALSE(pasteboard.string());
}

TEST_F(DebugViewModelTest, DisplayOrderReportFormatsOrdersAndFrecencyOnTheVirtualClock) {
    store.prompts.set({});
    // Titles containing "%s%n" must come out literally in both sections.
    addPrompt("Used now %s%n", 123, 3, 0);
    addPrompt("Old", 7, 0, 200);
    addPrompt("Half", 7, 1, 50.5, true);
    model.printDisplayOrder();
    // The inspector section lists every prompt, archived ones included, ordered by displayOrder,
    // and pads orders below 100 to two digits; the two order-7 prompts keep insertion order here.
    // The filtered section drops archived "Half", orders by frecency (130.0 before 0.0), and
    // numbers rows by position, not by displayOrder.
    EXPECT_EQ(printed, (std::vector<std::string>{
                           "\n=== DISPLAYORDER INSPECTOR ===",
                           "07: Old (frecency: 0.0, usage: 0)",
                           "07: Half (frecency: 59.5, usage: 1)",
                           "123: Used now %s%n (frecency: 130.0, usage: 3)",
                           "\n=== FILTERED PROMPTS (as shown in palette) ===",
                           "00: Used now %s%n (displayOrder: 123, frecency: 130.0)",
                           "01: Old (displayOrder: 7, frecency: 0.0)",
                           "==============================\n",
                       }));
    // inspectorRows returns the same order and padding as the printed inspector section.
    EXPECT_EQ(model.inspectorRows(), (std::vector<std::pair<std::string, std::string>>{
                                         {"07", "Old"}, {"07", "Half"}, {"123", "Used now %s%n"}}));
}

// The inspector shows each title on one line; the printed report keeps it as stored.
TEST_F(DebugViewModelTest, TheInspectorShowsEachTitleOnOneLine) {
    store.prompts.set({});
    const struct {
        std::string title;
        std::string row;
    } cases[] = {
        {"Two\nLines", "Two Lines"},
        {"\r\nLeading breaks", "Leading breaks"},
        {"\tTab\tbed", " Tab bed"},
        {"Carriage\rreturn", "Carriage return"},
        {"Next\u0085line\x01"
         "control",
         "Next line control"},
    };
    // Rising displayOrder keeps rows in case order, so rows[i] matches cases[i].
    std::int64_t order = 0;
    for (const auto& each : cases) addPrompt(each.title, order++, 0, 1);
    const auto rows = model.inspectorRows();
    ASSERT_EQ(rows.size(), std::size(cases));
    for (std::size_t row = 0; row < rows.size(); ++row) EXPECT_EQ(rows[row].second, cases[row].row);
    model.printDisplayOrder();
    // The printed report keeps the raw title, newline included; order 0 prints as "00".
    EXPECT_TRUE(printed.at(1).starts_with("00: Two\nLines (")) << printed.at(1);
}

TEST_F(DebugViewModelTest, SystemInformationChecksTheSessionEachTime) {
    // With no own identifier the application id reads "Unknown".
    workspace.setOwnIdentifier(std::nullopt);
    PermissionManager::shared().hasAccessibilityPermission.set(false);
    // Probe answers for X11 session, XTEST and XInput 2, in that order, after the Accessibility
    // row.
    session.capabilities = {true, false, true};
    const auto information = model.systemInformation();
    EXPECT_EQ(information.osVersion, "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(information.applicationId, "Unknown");
    std::vector<std::pair<std::string, bool>> rows;
    for (const auto& row : information.permissions) rows.emplace_back(row.name, row.granted);
    EXPECT_EQ(rows, (std::vector<std::pair<std::string, bool>>{
                        {"Accessibility", false}, {"X11 session", true}, {"XTEST", false}, {"XInput 2", true}}));
    model.systemInformation();
    // A second call probes again, so results are not cached.
    EXPECT_EQ(session.probes, 2);
}

// A build without a crash-report endpoint only logs the test error, and says so.
TEST_F(DebugViewModelTest, TheCrashReportTestSaysWhereTheErrorWent) {
    const struct {
        bool sent;
        std::string title, text;
    } cases[] = {
        {true, "Crash Reporter Test Sent",
         "A test error has been sent to the crash reporter for verification.\n\n"
         "Look for it among the reported errors where this build sends its crash reports.\n\n"
         "The test error should appear within a few minutes."},
        {false, "Crash Reporter Test Logged",
         "This build sends no crash reports: the test error was written to the log instead.\n\n"
         "\"View Logs\" shows it."},
    };
    for (const auto& c : cases) {
        // The hook reads this field on each call, so the same model yields both alert variants.
        crashReportsSent = c.sent;
        model.testCrashReport();
        ASSERT_FALSE(alerts.shown.empty());
        EXPECT_EQ(alerts.shown.back().messageText, c.title);
        EXPECT_EQ(alerts.shown.back().informativeText, c.text);
    }
    // One hook call per testCrashReport.
    EXPECT_EQ(crashReportTests, 2);
}

TEST_F(DebugViewModelTest, SmallActionsReachTheirServices) {
    model.testCrashReport();
    EXPECT_EQ(crashReportTests, 1);
    EXPECT_EQ(alerts.shown.back().buttonTitles, std::vector<std::string>{"OK"});
    model.openFeedbackPage();
    EXPECT_EQ(workspace.openedUrls, std::vector<std::string>{kContactAddress});
    // The entry is logged through the loop; running it until idle makes sure the entry exists
    // before clearing.
    logError("boom", LogCategory::ui);
    env.loop.runUntilIdle();
    model.clearLogs();
    // Only the clear's own entry remains.
    ASSERT_EQ(LogService::shared().logs().size(), 1u);
    store.prompts.set({});
    // Reload fills an empty store with the 25 defaults.
    model.forceReloadDefaults();
    EXPECT_EQ(store.prompts.get().size(), 25u);
}

}  // namespace
}  // namespace quorvel
