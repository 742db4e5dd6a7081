/*
 * Drives MenuBarController through a fake status bar, with the store, settings and environment
 * from InsertionTestbed, and records every delegate call in order. The controller is built lazily
 * on first use, so a test can change settings before it exists. item() first runs the fake loop
 * until idle, so queued menu rebuilds and icon changes are applied before the fake status item is
 * inspected. Menu titles are compared as whole ordered lists, in which a "-" marks a separator.
 */
#include "shell/MenuBarController.h"

#include <gtest/gtest.h>

#include "common/NotificationCenter.h"
#include "fakes/FakeStatusBar.h"
#include "fakes/InsertionTestbed.h"
#include "foundation/ShortcutLabel.h"
#include "shell/MenuBarDelegate.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;

// Each callback appends one string, the prompt id included where there is one, so a test can
// compare the exact order of calls.
struct RecordingMenuBarDelegate final : MenuBarDelegate {
    void menuBarDidRequestPalette() override { calls.push_back("palette"); }
    void menuBarDidRequestQuickAdd() override { calls.push_back("quick add"); }
    void menuBarDidSelectRecentPrompt(const std::string& id) override { calls.push_back("recent " + id); }
    void menuBarDidSelectQuickSlotPrompt(const std::string& id) override { calls.push_back("slot " + id); }
    void menuBarDidRequestSettings() override { calls.push_back("settings"); }
    std::vector<std::string> calls;
};

// The combination an item shows beside its title, "" for none.
std::string keyLabel(const StatusMenuItem& item) {
    // keyEquivalent is optional, and an item without one yields "", the same value as a key code
    // whose table entry is empty.
    return item.keyEquivalent ? shortcutLabel(*item.keyEquivalent) : "";
}

// The items that always follow the quick slots, in this order, whatever the library and settings
// hold.
const std::vector<std::string> kFixedItems = {
    "Recent Prompts", "Open Palette", "Quick Add from Clipboard", "Settings...", "-", "Quit Quorvel"};

class MenuBarControllerTest : public ::testing::Test, protected InsertionTestbed {
protected:
    // Empties the library so that each test holds only the prompts it adds.
    MenuBarControllerTest() { store.prompts.set({}); }

    // A prompt titled "P<slot>" holding the slot.
    std::string addSlotHolder(std::int64_t slot, bool archived = false) {
        // Only the title, the archived flag and the slot vary, so slot 3 gives a prompt titled
        // "P3" holding slot 3.
        Prompt prompt(env.uuids, env.uuids.newUuid(), "P" + std::to_string(slot), "text", {}, std::nullopt,
                      Enhancement::standard(PlacementMode::cursor), false, archived, slot, env.clock.now(),
                      env.clock.now(), 0, {}, 0);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_TRUE(store.addPrompt(prompt).accepted());
        return prompt.id();
    }
    MenuBarController& controller() {
        // The controller is built once and then reused, so settings changed later must reach it
        // through its own observation. The quit port only counts calls, so choosing Quit never
        // ends the test process.
        if (!controller_) {
            controller_ = std::make_unique<MenuBarController>(
                &delegate, store, settings,
                MenuBarController::Ports{statusBar, env.preferences, env.loop, [this] { ++quitCount; }});
        }
        return *controller_;
    }
    FakeStatusItem& item() {
        controller();
        // Without this, rebuilds queued by the controller would not yet show, and the dereference
        // requires that a status item currently exists.
        env.loop.runUntilIdle();
        return *statusBar.item();
    }

    FakeStatusBar statusBar;
    RecordingMenuBarDelegate delegate;
    int quitCount = 0;
    std::unique_ptr<MenuBarController> controller_;
};

struct QuickSlotCase {
    const char* name;
    std::vector<std::int64_t> holders;
    // Added with archived set, after the live holders.
    std::int64_t archivedHolder;  // 0: none
    // Goes to menuBarQuickSlotCount.
    std::int64_t count;
    // Goes to showQuickSlotsInMenuBar; when false, no quick slot appears whatever the count.
    bool shown;
    // The separator after the last quick slot is part of this list, so a case showing no quick
    // slots has no separator either.
    std::vector<std::string> quickSlotTitles;  // before the fixed items
};

TEST_F(MenuBarControllerTest, TheMenuListsUpToFiveQuickSlotsThenTheFixedItems) {
    // Seven holders with count 7 still show only P1 to P5, the menu's limit of five. An archived
    // holder of slot 2 is still listed, and count 0 shows neither slots nor a separator.
    const std::vector<QuickSlotCase> cases = {
        {"no holder", {}, 0, 5, true, {}},
        {"two holders, count 2", {1, 3}, 0, 2, true, {"P1", "-"}},
        {"seven holders, count 7", {1, 2, 3, 4, 5, 6, 7}, 0, 7, true, {"P1", "P2", "P3", "P4", "P5", "-"}},
        {"an archived holder", {}, 2, 5, true, {"P2", "-"}},
        {"quick slots hidden", {1, 2}, 0, 5, false, {}},
        {"count 0", {1, 2}, 0, 0, true, {}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // The fixture and its controller persist across all cases, so the library is emptied again
        // before each case.
        store.prompts.set({});
        for (const auto slot : each.holders) addSlotHolder(slot);
        if (each.archivedHolder) addSlotHolder(each.archivedHolder, true);
        settings.menuBarQuickSlotCount.set(each.count);
        settings.showQuickSlotsInMenuBar.set(each.shown);

        auto expected = each.quickSlotTitles;
        expected.insert(expected.end(), kFixedItems.begin(), kFixedItems.end());
        // Every case reuses the controller built in the first one, so the new library and settings
        // must rebuild its menu.
        EXPECT_EQ(item().titles(), expected);
    }
}

TEST_F(MenuBarControllerTest, ItemsShowTheirShortcutsTheLinuxWayWhereTheMenuHasAKeyEquivalent) {
    addSlotHolder(1);
    addSlotHolder(2);
    // The table below maps key code 96 to "", so P2 gets no key equivalent, while P1 keeps its
    // default label.
    settings.setShortcut(ShortcutAction::quickSlot2, KeyboardShortcut(96, kCommandModifier | kOptionModifier));
    EXPECT_EQ(keyLabel(item().item("P1")), "Ctrl+Shift+1");
    EXPECT_EQ(keyLabel(item().item("P2")), "") << "F5 has no key equivalent";
    // Command appears as Ctrl in these labels, as the defaults here and the change below show.
    EXPECT_EQ(keyLabel(item().item("Open Palette")), "Ctrl+Shift+.");
    EXPECT_EQ(keyLabel(item().item("Quick Add from Clipboard")), "Ctrl+N");
    EXPECT_EQ(keyLabel(item().item("Settings...")), "Ctrl+,");
    EXPECT_EQ(keyLabel(item().item("Quit Quorvel")), "Ctrl+Q");

    settings.setShortcut(ShortcutAction::showPalette, KeyboardShortcut(44, kCommandModifier | kShiftModifier));
    // Key code 44 maps to "/" in the table, so after the notification the label becomes
    // "Ctrl+Shift+/".
    NotificationCenter::defaultCenter().post(kShortcutsChangedNotification);
    EXPECT_EQ(keyLabel(item().item("Open Palette")), "Ctrl+Shift+/");
    // Clearing the shortcut leaves the item with no key equivalent and therefore no label.
    settings.setShortcut(ShortcutAction::showPalette, std::nullopt);
    EXPECT_EQ(keyLabel(item().item("Open Palette")), "");
}

TEST_F(MenuBarControllerTest, TheKeyEquivalentTableCoversLettersDigitsAndAFewKeys) {
    // Pairs of key code and menu equivalent. Codes 10, 24 and 96 map to "", and a few codes map to
    // control characters or a space rather than a letter or digit.
    const std::vector<std::pair<std::uint16_t, std::string>> table = {
        {0, "a"},  {9, "v"},  {12, "q"}, {18, "1"}, {22, "6"},    {23, "5"}, {29, "0"}, {36, "\r"}, {43, ","},
        {44, "/"}, {45, "n"}, {47, "."}, {49, " "}, {53, "\x1b"}, {10, ""},  {24, ""},  {96, ""}};
    for (const auto& [keyCode, equivalent] : table) {
        EXPECT_EQ(MenuBarController::keyEquivalent(keyCode), equivalent) << keyCode;
    }
}

TEST_F(MenuBarControllerTest, RecentPromptsIsThereEvenEmptyAndItsItemsReachTheDelegate) {
    // The submenu exists even when the library is empty, with no children.
    EXPECT_TRUE(item().item("Recent Prompts").children.empty());
    const std::string id = addSlotHolder(1);
    const auto& recent = item().item("Recent Prompts");
    ASSERT_EQ(recent.children.size(), 1u);
    // A child is run through its own action, since choose() picks top-level items by title.
    recent.children[0].action();
    item().choose("P1");
    item().choose("Open Palette");
    item().choose("Quick Add from Clipboard");
    item().choose("Settings...");
    item().choose("Quit Quorvel");
    // Quit never reaches the delegate and is counted by quitCount. Settings is the only choice
    // here that also sends an analytics event.
    EXPECT_EQ(delegate.calls,
              (std::vector<std::string>{"recent " + id, "slot " + id, "palette", "quick add", "settings"}));
    EXPECT_EQ(quitCount, 1);
    const auto opened = env.capturedAnalyticsEvents("settings_opened");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(std::get<std::string>(opened[0].properties.at("source")), "menu_bar");
}

// A menu item has one line: a title's line breaks and tabs show as spaces there (a tab
// would open the column of the item's shortcut), the breaks it begins with not at all.
TEST_F(MenuBarControllerTest, APromptsTitleShowsOnOneLineInTheMenu) {
    // The title begins with "\n" and U+2028, which are dropped. Then "\r\n", "\r", U+2029 and the
    // tab each become a single space, which gives "Daily standup notes now Ctl T".
    Prompt prompt(env.uuids, env.uuids.newUuid(), "\n\u2028Daily\r\nstandup\rnotes\u2029now\tCtl T", "text", {},
                  std::nullopt, Enhancement::standard(PlacementMode::cursor), false, false, 1, env.clock.now(),
                  env.clock.now(), 0, {}, 0);
    ASSERT_TRUE(store.addPrompt(prompt).accepted());
    const auto& recent = item().item("Recent Prompts");
    ASSERT_EQ(recent.children.size(), 1u);
    EXPECT_EQ(recent.children[0].title, "Daily standup notes now Ctl T");
    // The prompt holds slot 1, so the same cleaned title also heads the quick slots.
    EXPECT_EQ(item().titles().front(), "Daily standup notes now Ctl T");
}

TEST_F(MenuBarControllerTest, OnlyAnAltClickOnTheIconOpensThePalette) {
    // The emitted bool is the Alt state. A plain click only opens the menu and calls no delegate
    // method.
    item().clicked.emit(false);
    EXPECT_TRUE(delegate.calls.empty());
    item().clicked.emit(true);
    EXPECT_EQ(delegate.calls, std::vector<std::string>{"palette"});
}

TEST_F(MenuBarControllerTest, TheIconFollowsTheSettingWithFallbacks) {
    // Each case gives the stored symbol, the symbols the status bar offers and the expected look.
    // An unknown name falls back to "text.bubble", then to "command" when only that is offered,
    // and to a text title with no symbol when nothing is offered.
    const std::vector<std::tuple<std::string, std::set<std::string>, StatusItemLook>> cases = {
        {"doc.text", statusBar.symbols, {"doc.text", ""}},
        {"no.such.symbol", statusBar.symbols, {"text.bubble", ""}},
        {"text.quote", {"command"}, {"command", ""}},
        {"doc.text", {}, {std::nullopt, "\u2318."}},
    };
    for (const auto& [stored, available, look] : cases) {
        SCOPED_TRACE(stored);
        // The available symbols are set before the setting changes, so the rebuild that the change
        // causes sees them.
        statusBar.symbols = available;
        settings.menuBarIcon.set(stored);
        EXPECT_EQ(item().look, look);
    }
}

TEST_F(MenuBarControllerTest, TheItemComesAndGoesWithTheSetting) {
    // Turned off before the controller exists, so no item is ever created.
    settings.showMenuBarIcon.set(false);
    controller();
    env.loop.runUntilIdle();
    EXPECT_EQ(statusBar.item(), nullptr);

    settings.showMenuBarIcon.set(true);
    env.loop.runUntilIdle();
    ASSERT_NE(statusBar.item(), nullptr);
    EXPECT_EQ(statusBar.item()->look.symbolName, "text.bubble");
    EXPECT_EQ(statusBar.item()->titles().back(), "Quit Quorvel");

    settings.showMenuBarIcon.set(false);
    env.loop.runUntilIdle();
    EXPECT_EQ(statusBar.item(), nullptr);
    // Only one item is ever created across the show and hide: none while the setting was off at
    // start, one when it turned on.
    EXPECT_EQ(statusBar.createdCount, 1);
}

TEST_F(MenuBarControllerTest, TheLibraryAndTheShortcutsRebuildTheMenu) {
    // menuCount counts menu builds. Adding a prompt and posting the notification each rebuild at
    // least once, so the count exceeds before + 1.
    const int before = item().menuCount;
    addSlotHolder(4);
    EXPECT_EQ(item().titles().front(), "P4");
    NotificationCenter::defaultCenter().post(kShortcutsChangedNotification);
    EXPECT_GT(item().menuCount, before + 1);
}

TEST_F(MenuBarControllerTest, TheCheckMarkLastsOneSecondAfterTheLastInsertionAndTheIconComesBack) {
    // The check mark is drawn as a text title with no symbol, in place of the icon.
    const StatusItemLook icon{"text.bubble", ""};
    const StatusItemLook checkMark{std::nullopt, "\u2713"};
    EXPECT_EQ(item().look, icon);

    controller().showSuccessFeedback();
    EXPECT_EQ(item().look, checkMark);
    env.loop.advance(500ms);
    // Marks at 0 ms and 500 ms: the look stays a check mark through 1499 ms and returns to the
    // icon at 1500 ms, so each call restarts the one-second timer.
    controller().showSuccessFeedback();
    env.loop.advance(999ms);
    EXPECT_EQ(statusBar.item()->look, checkMark);
    env.loop.advance(1ms);
    EXPECT_EQ(statusBar.item()->look, icon) << "a second insertion within the second must not leave the check mark";

    controller().showSuccessFeedback();
    // The icon changes while the check mark shows, and the restored look uses the new setting, not
    // the icon that was shown before.
    settings.menuBarIcon.set("doc.text");
    env.loop.advance(MenuBarController::kSuccessFeedbackDuration);
    EXPECT_EQ(statusBar.item()->look, (StatusItemLook{"doc.text", ""}));
}

}  // namespace
}  // namespace quorvel
