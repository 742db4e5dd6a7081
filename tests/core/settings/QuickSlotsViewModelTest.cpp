/*
 * Tests for QuickSlotsViewModel, which assigns prompts to numbered quick slots, lists the prompts
 * a slot can take, records and stores slot shortcuts, and drives the menu-bar quick-slot options.
 * The fixture puts prompts straight into the PaletteTestbed store and then checks the results
 * three ways: by reading the store, by asking the model, and by counting "prompt_edited" analytics
 * events. The model is built on the same store and settings the testbed exposes, so any change the
 * model makes shows up in the store at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/NotificationCenter.h"
#include "fakes/PaletteTestbed.h"
#include "library/PromptSearchService.h"
#include "settings/QuickSlotsViewModel.h"

namespace quorvel {
namespace {

class QuickSlotsViewModelTest : public testing::Test, protected PaletteTestbed {
protected:
    // Empties the library and lets the analytics hand-over delay pass before clearing the captured
    // events. Anything queued while the testbed was being built is dropped, so every test's event
    // counts start from zero.
    QuickSlotsViewModelTest() {
        store.prompts.set({});
        env.loop.advance(AnalyticsService::handOverDelay);
        env.analyticsClient.captured.clear();
    }

    // Appended as the library holds it (no validation), so a test can set up any state.
    const Prompt& add(const std::string& title, std::optional<std::int64_t> slot = std::nullopt, bool archived = false,
                      std::set<std::string> tags = {}) {
        // Every prompt gets a fresh id, the same two-line content and a creation and update time
        // of "now". Only title, slot, archived flag and tags differ between calls.
        Prompt prompt(env.uuids, env.uuids.newUuid(), title, "First line\nsecond", std::move(tags), std::nullopt,
                      Enhancement::standard(PlacementMode::cursor), false, archived, slot, env.clock.now(),
                      env.clock.now(), 0, {}, 0);
        store.prompts.modify([&](std::vector<Prompt>& list) { list.push_back(prompt); });
        // The reference points into the store's list, so it is only good until the next change to
        // that list. Callers use it straight away.
        return store.prompts.get().back();
    }

    // Linear search in library order. When titles repeat it returns the first match, and it throws
    // if none matches, so a typo fails the test loudly instead of reading garbage.
    const Prompt& named(const std::string& title) const {
        for (const Prompt& prompt : store.prompts.get()) {
            if (prompt.title == title) return prompt;
        }
        throw std::logic_error("no prompt " + title);
    }

    // quickSlot is optional, and an empty one never equals slot, so unslotted prompts are never
    // listed. Titles come back in library order, which lets a test catch both a missing holder and
    // a second one.
    std::vector<std::string> holdersOf(int slot) const {
        std::vector<std::string> titles;
        for (const Prompt& prompt : store.prompts.get()) {
            if (prompt.quickSlot == slot) titles.push_back(prompt.title);
        }
        return titles;
    }

    std::size_t editEvents() { return env.capturedAnalyticsEvents("prompt_edited").size(); }

    static std::vector<std::string> titles(const std::vector<Prompt>& prompts) {
        std::vector<std::string> result;
        for (const Prompt& prompt : prompts) result.push_back(prompt.title);
        return result;
    }

    // Declared after the PaletteTestbed base, so store and settings already exist when the model
    // is built from them.
    QuickSlotsViewModel model{store, settings};
};

// Expected edits are one for the chosen prompt plus one for each other holder losing the slot. For
// example, "two holders" gives 2 + 1 = 3, and an archived holder still counts.
TEST_F(QuickSlotsViewModelTest, AssigningTakesTheSlotFromEveryOtherHolder) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, bool>> holders;  // title, archived
        std::size_t expectedEdits;
    };
    const std::vector<Case> cases = {
        {"empty slot", {}, 1},
        {"held by another prompt", {{"Other", false}}, 2},
        {"already held by the chosen prompt", {{"Chosen", false}}, 1},
        {"archived holder", {{"Archived", true}}, 2},
        {"two holders", {{"Other", false}, {"Second", false}}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty library, so holders from the previous case cannot leak
        // into this one.
        store.prompts.set({});
        bool chosenHolds = false;
        for (const auto& [title, archived] : c.holders) {
            add(title, 4, archived);
            chosenHolds = chosenHolds || title == "Chosen";
        }
        // The chosen prompt is added without a slot unless a case already made it the holder.
        if (!chosenHolds) add("Chosen");
        // A prompt in a different slot shows that assigning slot 4 leaves other slots untouched.
        add("Bystander", 5);
        editEvents();
        // The adds go straight into the store, and clearing here makes sure only the assignment's
        // edits are counted.
        env.analyticsClient.captured.clear();

        model.assignPrompt(4, named("Chosen"));

        EXPECT_EQ(holdersOf(4), std::vector<std::string>{"Chosen"});
        EXPECT_EQ(holdersOf(5), std::vector<std::string>{"Bystander"});
        EXPECT_EQ(model.assignedPrompt(4)->title, "Chosen");
        EXPECT_EQ(editEvents(), c.expectedEdits);
    }
}

// The row, the shortcut and the tray menu all name the same prompt, and clearing leaves
// no holder behind for the shortcut to paste.
TEST_F(QuickSlotsViewModelTest, RowShowsTheHolderTheShortcutPastesAndClearTakesEvery) {
    // Both prompts hold slot 2. The later one wins the slot even though it is archived, and the
    // row and the shortcut's lookup agree on it.
    add("First", 2);
    add("Archived last", 2, true);
    const auto pasted = PromptSearchService::quickSlotPrompts(store.prompts.get());
    EXPECT_EQ(model.assignedPrompt(2)->title, pasted.at(2).title);
    EXPECT_EQ(model.assignedPrompt(2)->title, "Archived last");

    // Clearing removes the slot from every holder, so the first clear makes two edits and the
    // second finds nothing, leaving the total at 2.
    model.clearSlot(2);
    EXPECT_TRUE(holdersOf(2).empty());
    EXPECT_FALSE(model.assignedPrompt(2));
    EXPECT_FALSE(PromptSearchService::quickSlotPrompts(store.prompts.get()).contains(2));

    model.clearSlot(2);  // nothing left to clear
    EXPECT_EQ(editEvents(), 2u);
}

TEST_F(QuickSlotsViewModelTest, AssigningKeepsTheVariablesAndTheirLastValues) {
    add("Greeting");
    // Gives the prompt a variable with a remembered value, so the test can show that reassigning
    // the slot does not rebuild or reset the variables.
    store.prompts.modify([](std::vector<Prompt>& list) {
        list[0].content = "Hello {{name}}";
        list[0].variables = {Variable("V1", "name", VariableType::text, std::nullopt, "Ada", std::nullopt, true)};
    });
    model.assignPrompt(1, named("Greeting"));
    ASSERT_EQ(named("Greeting").variables.size(), 1u);
    EXPECT_EQ(named("Greeting").variables[0].lastValue, "Ada");
    EXPECT_EQ(named("Greeting").quickSlot, 1);
}

// The offer list keeps unslotted prompts and the holder of the asked slot, and drops archived
// prompts and holders of other slots. Sorting is by code point, so uppercase comes before
// lowercase ("Alpha", "Zulu" before "alpha"). The decomposed title compares as its composed form,
// which lies above 'z', so it comes last. Equal titles keep library order.
TEST_F(QuickSlotsViewModelTest, AvailablePromptsLeaveOutArchivedAndOtherSlotsAndSortByCodePoint) {
    add("beta");
    add("Alpha", 3);  // holds this slot: offered
    add("Gamma", 6);  // holds another slot
    add("Archived", std::nullopt, true);
    add("alpha");
    add("Zulu");
    add("E\u0301cole");  // decomposed: sorts as the composed "\u00C9cole", after "Zulu"
    add("beta");         // equal titles keep library order
    const std::vector<Prompt> offered = model.availablePrompts(3);
    EXPECT_EQ(titles(offered), (std::vector<std::string>{"Alpha", "Zulu", "alpha", "beta", "beta", "E\u0301cole"}));
    // The first "beta" offered is library entry 0 and the second is entry 7, which shows the sort
    // is stable.
    EXPECT_EQ(offered[3].id(), store.prompts.get()[0].id());
    EXPECT_EQ(offered[4].id(), store.prompts.get()[7].id());
    // Slot 9 has no holder among these prompts, and "Alpha" is now a holder of another slot. That
    // leaves the two "beta", "alpha", "Zulu" and the decomposed title: 5.
    EXPECT_EQ(model.availablePrompts(9).size(), 5u);  // "Alpha" holds slot 3
}

TEST_F(QuickSlotsViewModelTest, TagLineShowsAtMostThreeTags) {
    // No tags give an empty line, and two tags are joined with ", ". The std::set keeps them
    // sorted, so "a, b" is exact.
    EXPECT_EQ(QuickSlotsViewModel::tagLine(add("None")), "");
    EXPECT_EQ(QuickSlotsViewModel::tagLine(add("Two", std::nullopt, false, {"a", "b"})), "a, b");
    const std::string four = QuickSlotsViewModel::tagLine(add("Four", std::nullopt, false, {"a", "b", "c", "d"}));
    // Four tags are cut to three, so exactly two separators appear. Which three are shown is not
    // checked.
    EXPECT_EQ(std::count(four.begin(), four.end(), ','), 2);
}

// Counts every post of the shortcuts-changed notification while the observer connection is alive.
TEST_F(QuickSlotsViewModelTest, ChordRecordedForOneSlotUnbindsAnotherAndEndsRecording) {
    int posted = 0;
    Connection observer =
        NotificationCenter::defaultCenter().addObserver(kShortcutsChangedNotification, [&](auto&) { ++posted; });
    // Slot 1's default binding is read and reused, so the recorded chord is certain to clash with
    // it.
    const KeyboardShortcut slotOne = *model.readSlotShortcut(1);

    model.startEditing(2);
    // Recording slot 1's chord for slot 2 moves it: slot 1 becomes unbound, one notification is
    // posted and recording stops.
    EXPECT_TRUE(model.writeSlotShortcut(2, KeyboardShortcut(slotOne.keyCode(), slotOne.modifierFlags())));

    EXPECT_FALSE(model.readSlotShortcut(1));
    EXPECT_EQ(model.readSlotShortcut(2)->keyCode(), slotOne.keyCode());
    EXPECT_EQ(posted, 1);
    EXPECT_FALSE(model.editingSlot());

    model.startEditing(2);
    // Writing an empty shortcut unbinds slot 2 and still posts a notification, which makes 2 in
    // total.
    EXPECT_TRUE(model.writeSlotShortcut(2, std::nullopt));  // the field was cleared
    EXPECT_FALSE(model.readSlotShortcut(2));
    EXPECT_EQ(posted, 2);
}

// A chord without Ctrl, Alt or Super would fire while the user types.
TEST_F(QuickSlotsViewModelTest, ChordWithoutCtrlAltOrSuperIsRefusedWithAHint) {
    struct Case {
        const char* name;
        std::uint64_t modifiers;
        bool stored;
    };
    // A chord is stored only when it has at least one of the three modifier constants other than
    // Shift. Shift alone or no modifier at all is refused.
    const std::vector<Case> cases = {
        {"plain key", 0, false},           {"Shift", kShiftModifier, false},
        {"Ctrl", kCommandModifier, true},  {"Alt+Shift", kOptionModifier | kShiftModifier, true},
        {"Super", kControlModifier, true},
    };
    constexpr std::uint16_t kKeyA = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restores the default table each round, so a chord stored by an earlier case cannot
        // satisfy this case's checks.
        settings.resetToDefaults();
        model.startEditing(5);
        EXPECT_EQ(model.writeSlotShortcut(5, KeyboardShortcut(kKeyA, c.modifiers)), c.stored);
        const auto bound = model.readSlotShortcut(5);
        // Slot 5 is expected to keep a bound shortcut in every case. A refused write leaves its
        // default chord, whose key code differs from kKeyA.
        EXPECT_EQ(bound->keyCode() == kKeyA, c.stored);
        // After a refusal the row goes on recording and shows a hint; after a successful store
        // both are cleared.
        EXPECT_EQ(model.editingSlot() == 5, !c.stored);
        EXPECT_EQ(model.editingHint().empty(), c.stored);
    }
}

TEST_F(QuickSlotsViewModelTest, OnlyOneRowRecordsAtATime) {
    int changes = 0;
    // Counts every editingChanged emission; the three calls below must produce three in all.
    Connection observer = model.editingChanged.connect([&] { ++changes; });
    model.startEditing(1);
    // A chord with no modifiers is refused, so row 1 stays the one recording.
    model.writeSlotShortcut(1, KeyboardShortcut(0, 0));  // refused: row 1 keeps recording, with the hint
    model.startEditing(7);
    EXPECT_EQ(model.editingSlot(), 7);
    // Moving to another row clears the previous row's hint.
    EXPECT_TRUE(model.editingHint().empty());
    EXPECT_EQ(changes, 3);
    // Switching rows wrote nothing.
    EXPECT_EQ(settings.shortcuts.get(), KeyboardShortcut::defaultShortcuts());
}

// Escape in a row's idle field; a row that shows no field is left alone.
TEST_F(QuickSlotsViewModelTest, MenuBarBoxFollowsTheTrayIconAndStepsWithinOneToFive) {
    struct Case {
        bool icon, quickSlots, toggleEnabled, stepperEnabled;
    };
    // The on/off box is enabled whenever the tray icon is shown. The count stepper also needs the
    // box itself to be on.
    for (const Case& c : std::vector<Case>{{true, true, true, true},
                                           {true, false, true, false},
                                           {false, true, false, false},
                                           {false, false, false, false}}) {
        settings.showMenuBarIcon.set(c.icon);
        model.setShowQuickSlotsInMenuBar(c.quickSlots);
        EXPECT_EQ(model.isShowInMenuBarEnabled(), c.toggleEnabled);
        EXPECT_EQ(model.isSlotCountEnabled(), c.stepperEnabled);
    }

    EXPECT_EQ(model.menuBarQuickSlotCount(), 5);
    // The count is held within 1 to 5: stepping up from 5 stays at 5, and six steps down from 5
    // stop at 1.
    model.stepMenuBarQuickSlotCount(+1);
    EXPECT_EQ(settings.menuBarQuickSlotCount.get(), 5);
    for (int i = 0; i < 6; ++i) model.stepMenuBarQuickSlotCount(-1);
    EXPECT_EQ(settings.menuBarQuickSlotCount.get(), 1);
    // An out-of-range stored value reads as 5, and stepping starts from that clamped value, so one
    // step down stores 4, not 39.
    settings.menuBarQuickSlotCount.set(40);  // stored by another version
    EXPECT_EQ(model.menuBarQuickSlotCount(), 5);
    model.stepMenuBarQuickSlotCount(-1);
    EXPECT_EQ(settings.menuBarQuickSlotCount.get(), 4);
}

}  // namespace
}  // namespace quorvel
