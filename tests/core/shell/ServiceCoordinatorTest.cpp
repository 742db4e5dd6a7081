/*
 * Tests ServiceCoordinator over fakes, first with its palette, keyboard and insertion
 * collaborators wired by hand, then as the launched shell wires it. The hand-wired fixture stores
 * prompts in quick slots 1 and 3, installs the global hotkey and brings an application with pid 42
 * to the front. It records the clipboard text at each synthesized Command-V as what was pasted.
 * Nothing asynchronous happens until a test advances env.loop, and analytics events reach the fake
 * client only after AnalyticsService::handOverDelay, which capturedNames advances.
 * WiredCoordinatorTest launches through the application delegate instead and covers shortcut
 * reload debouncing, permission polling, reading the clipboard for new prompts, and editor saves.
 */
#include "shell/ServiceCoordinator.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/NotificationCenter.h"
#include "fakes/CoordinatorKeyboardDelegate.h"
#include "fakes/FakeAppWindows.h"
#include "fakes/FakeKeyMonitors.h"
#include "fakes/FakePaletteWindows.h"
#include "fakes/InsertionTestbed.h"
#include "fakes/ShellTestbed.h"
#include "palette/PaletteController.h"
#include "palette/WindowController.h"
#include "shell/KeyboardController.h"
#include "shell/KeyboardControllerDelegate.h"
#include "shell/WindowManagementService.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;
using Step = FakeKeySynthesizer::Step;

class ServiceCoordinatorTest : public ::testing::Test, protected InsertionTestbed {
protected:
    ServiceCoordinatorTest() {
        // Starts from an empty library, so the prompts below are the only ones: "Greeting" in slot
        // 1, "Review" in slot 3, and slots 2 and 4 empty.
        store.prompts.set({});
        addPrompt("Greeting", "Hello from slot one", 1);
        addPrompt("Review", "Review this", 3);
        coordinator.registerControllers(&paletteController, nullptr, &controller, &windowController);
        coordinator.registerServices(&insertion, &windowManagement, nullptr);
        controller.setupGlobalHotkey();
        workspace.bringToFront(workspace.addApp(42, "editor", "Editor"));
        pasteboard.setTextByOtherApplication("user's clipboard");
        // Only Command-V steps count as a paste. The text on the clipboard at that moment is what
        // the target application would receive.
        keys.onStep = [this](Step step) {
            if (step != Step::commandV) return;
            pasted.push_back(pasteboard.string().value_or(""));
            pasteboard.fetch();
        };
        // Only the events of the test itself count.
        env.loop.advance(AnalyticsService::handOverDelay);
        env.analyticsClient.captured.clear();
    }

    // The last argument is the library's size before the add, so the two setup prompts get 0 and
    // 1.
    void addPrompt(const std::string& title, const std::string& content, std::int64_t slot) {
        Prompt prompt(env.uuids, env.uuids.newUuid(), title, content, {}, std::nullopt,
                      Enhancement::standard(PlacementMode::cursor), false, false, slot, env.clock.now(),
                      env.clock.now(), 0, {}, static_cast<std::int64_t>(store.prompts.get().size()));
        ASSERT_TRUE(store.addPrompt(prompt).accepted());
    }

    // Advances the loop first so that queued events reach the fake client. It returns only the
    // event names, in the order they were captured.
    std::vector<std::string> capturedNames() {
        env.loop.advance(AnalyticsService::handOverDelay);
        std::vector<std::string> names;
        for (const auto& each : env.analyticsClient.captured) names.push_back(each.event);
        return names;
    }

    FakeKeyMonitors monitors;
    FakePaletteWindows windows;
    FakeAppWindows appWindows;
    WindowManagementService windowManagement{appWindows, settings};
    // The coordinator is given a formatter that shows a shortcut as its displayString.
    ServiceCoordinator coordinator{
        store, settings, {workspace, pasteboard, env.loop, env.uuids, env.clock}, [](const KeyboardShortcut& shortcut) {
            return shortcut.displayString();
        }};
    PaletteController paletteController{&store};
    WindowController windowController{nullptr, windows, env.preferences, env.loop};
    CoordinatorKeyboardDelegate delegate{coordinator, paletteController};
    // Key events reach the coordinator and the palette controller through the delegate, not
    // directly.
    KeyboardController controller{&delegate, settings, {monitors, workspace, trust, env.loop, env.clock, flag}};
    std::vector<std::string> pasted;
};

TEST_F(ServiceCoordinatorTest, AQuickSlotShortcutInAnotherApplicationPastesThatSlotsPrompt) {
    // Key code 18 with Command-Shift is the slot-1 shortcut (kDigit1 below). The one-second
    // advance lets the asynchronous insertion finish.
    monitors.pressGlobal(KeyEvent{18, ModifierFlag::command | ModifierFlag::shift, false, false});
    env.loop.advance(1s);

    EXPECT_EQ(pasted, std::vector<std::string>{"Hello from slot one"});
    // After the paste, the user's own clipboard text is put back.
    EXPECT_EQ(pasteboard.string(), "user's clipboard");
    EXPECT_EQ(store.prompts.get().front().usageCount, 1);
    EXPECT_EQ(env.logEntriesContaining("Quick slot 1 selection initiated").size(), 1u);
    EXPECT_EQ(env.logEntriesContaining("Available quick slots: [1, 3]").size(), 1u);
    EXPECT_EQ(env.logEntriesContaining("Found prompt for quick slot 1: 'Greeting'").size(), 1u);

    const auto names = capturedNames();
    // The three events arrive in a fixed order, so the properties below are checked by index.
    EXPECT_EQ(names, (std::vector<std::string>{"quick_slot_used", "prompt_inserted", "prompt_inserted_direct"}));
    const auto& events = env.analyticsClient.captured;
    EXPECT_EQ(std::get<std::int64_t>(events[0].properties.at("slot")), 1);
    EXPECT_EQ(std::get<std::string>(events[1].properties.at("method")), "quick_slot");
    EXPECT_EQ(std::get<std::string>(events[2].properties.at("method")), "direct");
}

TEST_F(ServiceCoordinatorTest, AnEmptySlotLogsAndChangesNothing) {
    coordinator.selectQuickSlot(4);
    env.loop.advance(1s);
    EXPECT_EQ(env.logEntriesContaining("No prompt found for quick slot 4").size(), 1u);
    EXPECT_TRUE(pasted.empty());
    EXPECT_EQ(pasteboard.string(), "user's clipboard");
    EXPECT_TRUE(capturedNames().empty());
}

// Without accessibility trust no keys are synthesized. The rendered text of slot 3 stays on the
// clipboard, and "Review" (index 1) keeps a usage count of 0.
TEST_F(ServiceCoordinatorTest, WithoutThePermissionTheRenderedPromptStaysOnTheClipboardAndNoUseIsRecorded) {
    trust.trusted = false;
    coordinator.selectQuickSlot(3);
    env.loop.advance(1s);
    EXPECT_TRUE(keys.steps.empty());
    EXPECT_EQ(pasteboard.string(), "Review this");
    EXPECT_EQ(store.prompts.get()[1].usageCount, 0);
}

TEST_F(ServiceCoordinatorTest, AfterCleanupQuickSlotsInsertNothing) {
    coordinator.cleanup();
    coordinator.selectQuickSlot(1);
    env.loop.advance(1s);
    EXPECT_TRUE(pasted.empty());
}

// Key codes used to drive the palette: the period and 1 with Command-Shift are the palette and
// slot-1 shortcuts, and the others are plain keys.
constexpr std::uint16_t kPeriod = 47, kDigit1 = 18, kKeyN = 45, kReturn = 36, kEscape = 53, kDown = 125, kUp = 126;
constexpr std::uint64_t kCommandShift = ModifierFlag::command | ModifierFlag::shift;

class PaletteRoadTest : public ServiceCoordinatorTest {
protected:
    // The palette shortcut pressed in the editor; the palette then is the active window.
    void openPalette() {
        monitors.pressGlobal(KeyEvent{kPeriod, kCommandShift, false, false});
        // The palette's own application (pid 7) comes to the front, while the remembered target
        // stays pid 42.
        workspace.bringToFront(workspace.addApp(7, "quorvel", "Quorvel"));
    }
    // Returns whether the palette's local monitor consumed the key. False means the key passes on,
    // for example Return to the search field.
    bool pressInPalette(std::uint16_t keyCode, std::uint64_t flags = 0) {
        return monitors.pressLocal(KeyEvent{keyCode, flags, false, false});
    }
    PaletteViewModel& view() { return *windowController.paletteView(); }
};

TEST_F(PaletteRoadTest, TheShortcutShowsAFreshPaletteAndRemembersTheApplicationInFront) {
    // Leftover search text and selection from an earlier showing must be reset by the opening.
    store.searchText.set("left over");
    paletteController.selectedIndex.set(1);
    openPalette();

    ASSERT_EQ(windows.panels.size(), 1u);
    EXPECT_TRUE(windows.panel().isVisible());
    EXPECT_TRUE(windows.panel().isKey());
    EXPECT_EQ(store.searchText.get(), "");
    EXPECT_EQ(paletteController.selectedIndex.get(), 0);
    EXPECT_TRUE(paletteController.isVisible.get());
    ASSERT_TRUE(insertion.savedTargetApp());
    EXPECT_EQ(insertion.savedTargetApp()->pid, 42);
    EXPECT_TRUE(controller.hasPaletteMonitor());
    EXPECT_EQ(capturedNames(), std::vector<std::string>{"palette_opened"});
}

// Counts the filter log entries already there, so only the filtering caused by this opening is
// measured.
TEST_F(PaletteRoadTest, AnOpeningWithNoSearchTextLeftOverFiltersTheLibraryOnce) {
    const std::size_t before = env.logEntriesContaining("filterPrompts called").size();
    openPalette();
    EXPECT_EQ(env.logEntriesContaining("filterPrompts called").size(), before + 1);
}

TEST_F(PaletteRoadTest, TheShortcutAgainOrEscapeHidesIt) {
    openPalette();
    EXPECT_TRUE(pressInPalette(kPeriod, kCommandShift));
    env.loop.advance(1s);
    EXPECT_FALSE(windows.panel().isVisible());
    EXPECT_FALSE(controller.hasPaletteMonitor());
    EXPECT_EQ(capturedNames(), (std::vector<std::string>{"palette_opened", "palette_closed"}));

    openPalette();
    EXPECT_EQ(windows.panels.size(), 2u) << "every opening after a hide builds a new panel";
    EXPECT_TRUE(pressInPalette(kEscape));
    env.loop.advance(1s);
    EXPECT_FALSE(windows.panel().isVisible());
    // Once the palette is hidden its local monitor is gone, so Escape is no longer consumed.
    EXPECT_FALSE(pressInPalette(kEscape)) << "the palette keys end with the palette";
}

TEST_F(PaletteRoadTest, AVisiblePaletteWithoutTheFocusIsShownAgainWithItsSelectionAndSearchReset) {
    openPalette();
    view().setSearchText("rev");
    paletteController.selectPrompt(3);
    windows.panel().loseFocus();
    // The editor application comes to the front again, so the shortcut is pressed while the
    // visible palette lacks focus.
    workspace.bringToFront(workspace.addApp(42, "editor", "Editor"));

    openPalette();
    // The same panel is reused and made key again, rather than a second one being built.
    EXPECT_EQ(windows.panels.size(), 1u);
    EXPECT_TRUE(windows.panel().isKey());
    EXPECT_EQ(store.searchText.get(), "");
    EXPECT_EQ(paletteController.selectedIndex.get(), 0);
}

TEST_F(PaletteRoadTest, ArrowsMoveTheSelectionAndReturnIsLeftToTheSearchField) {
    openPalette();
    EXPECT_TRUE(pressInPalette(kDown));
    EXPECT_EQ(paletteController.selectedIndex.get(), 1);
    EXPECT_TRUE(pressInPalette(kUp));
    EXPECT_EQ(paletteController.selectedIndex.get(), 0);
    // Return is not consumed, so the search field's own submit handles it.
    EXPECT_FALSE(pressInPalette(kReturn));
    // Command-N starts a new prompt. After the loop runs, the editor opens in place of the palette
    // with the clipboard text as its content.
    EXPECT_TRUE(pressInPalette(kKeyN, ModifierFlag::command));
    EXPECT_EQ(env.logEntriesContaining("New prompt creation initiated").size(), 1u);
    env.loop.advance(1s);
    EXPECT_FALSE(windows.panel().isVisible()) << "the prompt editor takes the palette's place";
    ASSERT_EQ(appWindows.editorPanels.size(), 1u);
    EXPECT_EQ(appWindows.editorPanel().request->prompt.content, "user's clipboard");
}

TEST_F(PaletteRoadTest, ReturnHidesThePaletteAndPastesTheSelectedPromptIntoTheRememberedApplication) {
    openPalette();
    // "revi" matches only "Review", so submit inserts that prompt. Two seconds cover the hiding,
    // the reactivation of pid 42 and the paste.
    view().setSearchText("revi");
    view().submit();
    env.loop.advance(2s);

    EXPECT_FALSE(windows.panel().isVisible());
    EXPECT_EQ(pasted, std::vector<std::string>{"Review this"});
    ASSERT_FALSE(workspace.activationRequests.empty());
    EXPECT_EQ(workspace.activationRequests.back().pid, 42);
    EXPECT_EQ(pasteboard.string(), "user's clipboard");
    EXPECT_EQ(store.prompts.get()[1].usageCount, 1);

    EXPECT_EQ(capturedNames(),
              (std::vector<std::string>{"palette_opened", "search_performed", "prompt_inserted", "palette_closed"}));
    // Index 2 is the prompt_inserted event in the list checked above.
    const auto& inserted = env.analyticsClient.captured[2];
    EXPECT_EQ(std::get<std::string>(inserted.properties.at("method")), "palette");
}

TEST_F(PaletteRoadTest, AQuickSlotWhileThePaletteIsShownPastesIntoTheRememberedApplicationNotTheSearchField) {
    openPalette();
    // The slot shortcut is consumed by the palette's monitor. The prompt goes to the remembered
    // application, not into the search text.
    EXPECT_TRUE(pressInPalette(kDigit1, kCommandShift));
    env.loop.advance(2s);

    EXPECT_FALSE(windows.panel().isVisible());
    EXPECT_EQ(pasted, std::vector<std::string>{"Hello from slot one"});
    ASSERT_FALSE(workspace.activationRequests.empty());
    EXPECT_EQ(workspace.activationRequests.back().pid, 42);
    EXPECT_EQ(pasteboard.string(), "user's clipboard");
    EXPECT_EQ(capturedNames(),
              (std::vector<std::string>{"palette_opened", "quick_slot_used", "prompt_inserted", "palette_closed"}));
}

TEST_F(PaletteRoadTest, ADoubleClickInsertsTheClickedRow) {
    openPalette();
    // Two clicks on row 1, the second counted as the double click. They insert "Review", the
    // second prompt.
    view().clickRow(1, 1);
    view().clickRow(1, 2);
    env.loop.advance(2s);
    EXPECT_EQ(pasted, std::vector<std::string>{"Review this"});
}

TEST_F(PaletteRoadTest, AfterCleanupThePaletteNoLongerOpens) {
    coordinator.cleanup();
    coordinator.showPalette();
    EXPECT_TRUE(windows.panels.empty());
    // Cleanup also removes the global monitor, so the hotkey cannot reopen the palette.
    EXPECT_FALSE(controller.hasGlobalMonitor()) << "cleanup ends the key monitors";
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

// The coordinator as the launched program wires it.
class WiredCoordinatorTest : public ::testing::Test, protected ShellTestbed {
protected:
    // Onboarding is marked complete before launch, and two seconds let the launch work run.
    WiredCoordinatorTest() {
        settings.hasCompletedOnboarding.set(true);
        delegate.applicationDidFinishLaunching();
        env.loop.advance(2s);
    }

    std::size_t logged(std::string_view text) { return env.logEntriesContaining(text).size(); }
    // Copies the prompt the editor panel was opened with and changes only its title, as a save
    // from that editor would.
    Prompt newPromptTitled(const std::string& title) {
        Prompt edited = appWindows.editorPanel().request->prompt;
        edited.title = title;
        return edited;
    }
};

// Each post restarts the debounce. Posts land at 0, 100 and 200 ms and the loop stands at 300 ms,
// so advancing by the delay minus 101 ms reaches 1 ms before 200 ms plus the delay. The last
// millisecond triggers exactly one update.
TEST_F(WiredCoordinatorTest, ABurstOfShortcutChangesReloadsTheShortcutsOnceAfterTheLast) {
    auto& center = NotificationCenter::defaultCenter();
    for (int each = 0; each < 3; ++each) {
        center.post(kShortcutsChangedNotification);
        env.loop.advance(100ms);
    }
    env.loop.advance(ServiceCoordinator::kShortcutReloadDelay - 100ms - 1ms);
    EXPECT_EQ(logged("Performing debounced keyboard shortcut update"), 0u);
    env.loop.advance(1ms);
    EXPECT_EQ(logged("Performing debounced keyboard shortcut update"), 1u);
    env.loop.advance(1s);
    EXPECT_EQ(logged("Keyboard shortcuts reloaded successfully"), 1u);
}

// Permission is polled every kPollInterval. A loss is logged once, and a regain reinstalls the
// global monitor, which shows up as more install attempts.
TEST_F(WiredCoordinatorTest, AGrantedPermissionReinstallsTheKeyMonitors) {
    trust.trusted = false;
    env.loop.advance(PermissionManager::kPollInterval);
    EXPECT_EQ(logged("Accessibility permission lost, monitors may not work"), 1u);

    const int attempts = monitors.globalAttempts();
    trust.trusted = true;
    env.loop.advance(PermissionManager::kPollInterval);
    EXPECT_EQ(logged("Accessibility permission restored, re-registering monitors"), 1u);
    EXPECT_GT(monitors.globalAttempts(), attempts);
}

TEST_F(WiredCoordinatorTest, QuickAddTakesEvenAnEmptyClipboardTextButNeedsText) {
    // A clipboard with no text at all opens no editor. An empty text, set below, still opens one
    // with the default title and content.
    pasteboard.setByOtherApplication({});
    delegate.menuBarDidRequestQuickAdd();
    env.loop.runUntilIdle();
    EXPECT_TRUE(appWindows.editorPanels.empty());
    EXPECT_EQ(logged("No text in clipboard for quick add"), 1u);

    pasteboard.setTextByOtherApplication("");
    delegate.menuBarDidRequestQuickAdd();
    env.loop.runUntilIdle();
    ASSERT_EQ(appWindows.editorPanels.size(), 1u);
    const Prompt& prompt = appWindows.editorPanel().request->prompt;
    EXPECT_EQ(prompt.title, "New Prompt");
    EXPECT_EQ(prompt.content, "");
    EXPECT_EQ(prompt.quickSlot, std::nullopt);
    EXPECT_EQ(prompt.usageCount, 0);
    EXPECT_TRUE(appWindows.editorPanel().visible);
}

// The editor opens when the clipboard's owner answers, or at the read limit if it never does. Text
// that is too large counts as unreadable and logs the same timeout message. A new prompt then
// falls back to empty content, while quick add opens nothing.
TEST_F(WiredCoordinatorTest, ANewPromptWaitsForTheClipboardsTextBesideTheMainLoopAtMostTheReadLimit) {
    const auto limit = ServiceCoordinator::kClipboardTextLimits.time;
    struct Case {
        const char* name;
        bool quickAdd;
        std::optional<Milliseconds> answerAfter;  // none: an owner that never answers
        bool incomplete;
        Milliseconds editorAfter;
        std::optional<std::string> content;  // none: no editor opens, quick add has no text
    };
    const Case cases[] = {
        {"new prompt, owner answers", false, 40ms, false, 40ms, "copied text"},
        {"quick add, owner answers", true, 40ms, false, 40ms, "copied text"},
        {"new prompt, owner never answers", false, std::nullopt, false, limit, ""},
        {"new prompt, text too large", false, 40ms, true, 40ms, ""},
        {"quick add, owner never answers", true, std::nullopt, false, limit, std::nullopt},
        {"quick add, text too large", true, 40ms, true, 40ms, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Closes and forgets the previous case's editor and requests, and takes log counts as
        // baselines, so each case measures only itself.
        windowManagement.closePromptEditor();
        appWindows.editorPanels.clear();
        pasteboard.snapshotRequests.clear();
        pasteboard.setTextByOtherApplication("copied text");
        pasteboard.snapshotDelay = c.answerAfter;
        pasteboard.snapshotIncomplete = c.incomplete;
        const std::size_t timeouts = logged("clipboard's text could not be read within 500 ms");
        const std::size_t noText = logged("No text in clipboard for quick add");
        if (c.quickAdd) {
            delegate.menuBarDidRequestQuickAdd();
        } else {
            coordinator.createNewPrompt();
        }
        ASSERT_EQ(pasteboard.snapshotRequests.size(), 1u);
        // Every case makes exactly one clipboard request, with a 500 ms time limit.
        EXPECT_EQ(pasteboard.snapshotRequests[0].time, 500ms);

        // One millisecond before the expected moment, nothing has opened or been logged.
        env.loop.advance(c.editorAfter - 1ms);
        EXPECT_TRUE(appWindows.editorPanels.empty()) << "opened before the clipboard's answer";
        EXPECT_EQ(logged("No text in clipboard for quick add"), noText);
        env.loop.advance(1ms);
        // Only a non-empty text counts as read. The empty-content cases are the timeout and
        // too-large ones, each of which logs the timeout once.
        const bool read = c.content && !c.content->empty();
        EXPECT_EQ(logged("clipboard's text could not be read within 500 ms") - timeouts, read ? 0u : 1u);
        EXPECT_EQ(logged("No text in clipboard for quick add") - noText, c.content ? 0u : 1u);
        ASSERT_EQ(appWindows.editorPanels.size(), c.content ? 1u : 0u);
        if (c.content) {
            EXPECT_EQ(appWindows.editorPanel().request->prompt.content, *c.content);
        }
        // A second later, an answer that arrived after the timeout must not have opened another
        // editor.
        env.loop.advance(1s);
        EXPECT_EQ(appWindows.editorPanels.size(), c.content ? 1u : 0u) << "a late answer opened an editor";
    }
}

TEST_F(WiredCoordinatorTest, ARefusedPromptKeepsTheEditorOpenWithTheFirstReasonAndLogsNoSuccess) {
    pasteboard.setTextByOtherApplication("Summarise {{topic}}");
    coordinator.createNewPrompt();
    env.loop.runUntilIdle();
    const auto before = store.prompts.get().size();

    // A title with a colon and a title of 101 characters are each refused. The save returns a
    // non-empty reason, and the editor stays open and visible.
    for (const std::string& title : {std::string("Notes: draft"), std::string(101, 'x')}) {
        SCOPED_TRACE(title);
        const auto shown = appWindows.editorPanel().save(newPromptTitled(title));
        ASSERT_TRUE(shown.has_value());
        EXPECT_FALSE(shown->empty());
        EXPECT_FALSE(appWindows.editorPanel().dropped);
        EXPECT_TRUE(appWindows.editorPanel().visible);
    }
    EXPECT_EQ(store.prompts.get().size(), before);
    EXPECT_EQ(logged("New prompt created and saved"), 0u);

    // A valid title saves, drops the editor and logs success. The stored content is still the
    // clipboard text the editor started with.
    EXPECT_EQ(appWindows.editorPanel().save(newPromptTitled("Summary")), std::nullopt);
    EXPECT_TRUE(appWindows.editorPanel().dropped);
    EXPECT_EQ(logged("New prompt created and saved: Summary"), 1u);
    ASSERT_EQ(store.prompts.get().size(), before + 1);
    EXPECT_EQ(store.prompts.get().back().content, "Summarise {{topic}}");

    // The Recent Prompts menu is rebuilt only after kLibraryChangeDelay.
    env.loop.advance(ServiceCoordinator::kLibraryChangeDelay);
    const auto& recent = statusBar.item()->item("Recent Prompts").children;
    EXPECT_TRUE(std::any_of(recent.begin(), recent.end(), [](const auto& item) { return item.title == "Summary"; }));
}

// The quick-slot paste raises the usage count and archiving sets isArchived while the editor is
// open. Saving then applies only the fields the editor owns on top of the current stored prompt.
TEST_F(WiredCoordinatorTest, SavingAnEditedPromptKeepsWhatChangedElsewhereWhileTheEditorWasOpen) {
    Prompt opened(env.uuids, env.uuids.newUuid(), "Greeting", "Hello", {}, std::nullopt,
                  Enhancement::standard(PlacementMode::cursor), false, false, 1, env.clock.now(), env.clock.now(), 0,
                  {}, 0);
    ASSERT_TRUE(store.addPrompt(opened).accepted());
    opened = store.prompts.get().back();
    coordinator.showPromptEditor(opened, false);

    // Meanwhile its quick slot pastes it, and the Organization tab files it away.
    workspace.bringToFront(workspace.addApp(42, "editor", "Editor"));
    // Each synthesized step calls fetch on the pasteboard.
    keys.onStep = [this](FakeKeySynthesizer::Step) { pasteboard.fetch(); };
    env.loop.advance(10s);
    coordinator.selectQuickSlot(1);
    env.loop.advance(2s);
    store.archivePrompts({opened.id()});
    Prompt elsewhere = store.prompts.get().back();
    ASSERT_EQ(elsewhere.usageCount, 1);
    ASSERT_TRUE(elsewhere.isArchived);

    Prompt edited = opened;  // what the editor rebuilds from the prompt it was opened with
    edited.title = "Greeting (edited)";
    edited.content = "Hello there";
    edited.tags = {"kind"};
    edited.category = "Work";
    edited.defaultEnhancement = Enhancement::standard(PlacementMode::bottom);
    ASSERT_EQ(appWindows.editorPanel().save(edited), std::nullopt);

    Prompt expected = elsewhere;
    expected.title = edited.title;
    expected.content = edited.content;
    expected.tags = edited.tags;
    expected.category = edited.category;
    // Only the placement is taken from the edit, so the rest of the stored default enhancement is
    // expected to stay as it was.
    expected.defaultEnhancement.placement = PlacementMode::bottom;
    EXPECT_EQ(store.prompts.get().back(), expected);
}

TEST_F(WiredCoordinatorTest, TheEditorTakesThePalettesPlaceAndCancelClosesIt) {
    coordinator.showPalette();
    ASSERT_TRUE(paletteWindows.panel().isVisible());
    coordinator.createNewPrompt();
    env.loop.advance(1s);
    // Showing the editor hides the palette.
    EXPECT_FALSE(paletteWindows.panel().isVisible());
    EXPECT_TRUE(appWindows.editorPanel().visible);

    // Cancel drops the editor and logs the cancellation.
    appWindows.editorPanel().cancel();
    EXPECT_TRUE(appWindows.editorPanel().dropped);
    EXPECT_EQ(logged("New prompt creation cancelled"), 1u);
}

TEST_F(WiredCoordinatorTest, TheSettingsItemOpensTheSettingsWindow) {
    statusBar.item()->choose("Settings...");
    ASSERT_EQ(appWindows.settingsWindows.size(), 1u);
    EXPECT_TRUE(appWindows.settingsWindows[0]->visible);
}

TEST_F(WiredCoordinatorTest, TheCheckMarkFollowsOnlyATextThatWasPasted) {
    Prompt prompt(env.uuids, env.uuids.newUuid(), "Greeting", "Hello", {}, std::nullopt,
                  Enhancement::standard(PlacementMode::cursor), false, false, 1, env.clock.now(), env.clock.now(), 0,
                  {}, 0);
    ASSERT_TRUE(store.addPrompt(prompt).accepted());
    workspace.bringToFront(workspace.addApp(42, "editor", "Editor"));
    keys.onStep = [this](FakeKeySynthesizer::Step) { pasteboard.fetch(); };

    // Without trust nothing is pasted, so the status bar title stays empty. With trust the paste
    // sets it to a check mark.
    trust.trusted = false;
    coordinator.selectQuickSlot(1);
    env.loop.advance(500ms);
    EXPECT_EQ(statusBar.item()->look.title, "") << "nothing was pasted without the permission";

    trust.trusted = true;
    coordinator.selectQuickSlot(1);
    env.loop.advance(500ms);
    EXPECT_EQ(statusBar.item()->look.title, "\u2713");
}

}  // namespace
}  // namespace quorvel
