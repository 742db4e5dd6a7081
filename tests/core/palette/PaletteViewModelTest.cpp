/*
 * Tests the palette view model that the fixture's makeModel builds. It covers search filtering and
 * its analytics events, the body state and empty-state texts, key hints from the shortcut
 * settings, and sort-mode toggling with its timed toast. It also covers submitting and clicking
 * rows, scrolling on keyboard moves and what appearing does. The model reads the fixture's store,
 * controller and settings, so tests change those directly and read the model back; inserts,
 * dismissals and new-prompt requests land in the fixture's recorders.
 */
#include "palette/PaletteViewModel.h"

#include "PaletteFixture.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;
using Body = PaletteViewModel::Body;

class PaletteViewModelTest : public PaletteFixture {
protected:
    // Returns (query_length, results_count) pairs in capture order. at and std::get throw if a
    // property is missing or holds another type.
    std::vector<std::pair<std::int64_t, std::int64_t>> searchEvents() {
        std::vector<std::pair<std::int64_t, std::int64_t>> events;
        for (const auto& event : env.capturedAnalyticsEvents("search_performed")) {
            events.emplace_back(std::get<std::int64_t>(event.properties.at("query_length")),
                                std::get<std::int64_t>(event.properties.at("results_count")));
        }
        return events;
    }
};

TEST_F(PaletteViewModelTest, TypingFiltersTheRowsAndCountsThem) {
    addPrompt("Code review", "Review this code");
    addPrompt("Debug", "Find the bug");
    addPrompt("Old", "gone", true);
    auto model = makeModel();
    int refreshes = 0;
    // The counter shows that one setSearchText emits rowsChanged exactly once.
    Connection counting = model->rowsChanged.connect([&] { ++refreshes; });

    // The archived "Old" is left out of the rows.
    EXPECT_EQ(titles(model->rows()), (std::vector<std::string>{"Code review", "Debug"}));
    EXPECT_EQ(model->countText(), "2 enhancements");
    model->setSearchText("debu");
    EXPECT_EQ(titles(model->rows()), std::vector<std::string>{"Debug"});
    // The count text keeps the plural at one.
    EXPECT_EQ(model->countText(), "1 enhancements");
    EXPECT_EQ(store.searchText.get(), "debu");
    EXPECT_EQ(refreshes, 1);
}

TEST_F(PaletteViewModelTest, SearchEventsStartAtTwoCharactersAndCarryTheResultCount) {
    addPrompt("Alpha");
    addPrompt("Alpine");
    auto model = makeModel();
    // Trace: "a" sends nothing; "al"→{2,2}, "alp"→{3,2}, "alph"→{4,1}, back to "al"→{2,2}; "a" and
    // "" send nothing; "zz"→{2,0}. Shortening the text still sends events once it is two
    // characters or more.
    for (const char* text : {"a", "al", "alp", "alph", "al", "a", "", "zz"}) model->setSearchText(text);
    // Characters, not bytes: "é" and "🙂" are one each.
    model->setSearchText("é");
    // Two characters, so {2,0}; "é" alone counts as one and sends nothing.
    model->setSearchText("🙂x");
    EXPECT_EQ(searchEvents(),
              (std::vector<std::pair<std::int64_t, std::int64_t>>{{2, 2}, {3, 2}, {4, 1}, {2, 2}, {2, 0}, {2, 0}}));
}

TEST_F(PaletteViewModelTest, TheSearchTextTheViewStartsWithSendsNoEvent) {
    addPrompt("Alpha");
    // The text is put in the store before the model exists.
    store.searchText.set("alpha");
    auto model = makeModel();
    model->appear();
    EXPECT_TRUE(searchEvents().empty());
}

// firstUse when the library has no prompts, list when rows show, noResults when a search hides
// every row, and empty when prompts exist but all are archived.
TEST_F(PaletteViewModelTest, BodyShowsTheListOrTheRightEmptyState) {
    auto model = makeModel();
    EXPECT_EQ(model->body(), Body::firstUse);
    // "⌘N" comes from the fixture's display-string formatter.
    EXPECT_EQ(model->firstUseShortcutText(), "or press ⌘N");

    addPrompt("Alpha");
    EXPECT_EQ(model->body(), Body::list);
    model->setSearchText("zebra");
    EXPECT_EQ(model->body(), Body::noResults);
    EXPECT_EQ(model->noResultsMessage(), "No prompts match \"zebra\"");
    EXPECT_EQ(model->noResultsShortcutText(), "Press ⌘N to create a new prompt");
    model->clearSearch();
    EXPECT_EQ(model->body(), Body::list);

    store.archivePrompts({store.prompts.get().front().id()});
    EXPECT_EQ(model->body(), Body::empty);
    EXPECT_EQ(model->countText(), "0 enhancements");
}

// makeModel(false) passes a null new-prompt action. That removes both shortcut hints, and the
// model reports it has no such action.
TEST_F(PaletteViewModelTest, WithoutTheNewPromptActionOrShortcutItsHintsGo) {
    auto withoutAction = makeModel(false);
    EXPECT_FALSE(withoutAction->hasNewPromptAction());
    EXPECT_EQ(withoutAction->firstUseShortcutText(), std::nullopt);
    EXPECT_EQ(withoutAction->noResultsShortcutText(), std::nullopt);

    // With the action kept but no shortcut, the first-use hint goes and the key hints drop from
    // four to three, none labelled "New".
    settings.setShortcut(ShortcutAction::newPrompt, std::nullopt);
    auto withoutShortcut = makeModel();
    EXPECT_TRUE(withoutShortcut->hasNewPromptAction());
    EXPECT_EQ(withoutShortcut->firstUseShortcutText(), std::nullopt);
    const auto hints = withoutShortcut->keyHints();
    EXPECT_EQ(hints.size(), 3u);
    for (const auto& hint : hints) EXPECT_NE(hint.label, "New");
}

// The default hints are Navigate (up and down), Insert, New and Close.
TEST_F(PaletteViewModelTest, KeyHintsFollowTheShortcutTable) {
    auto model = makeModel();
    using Hint = PaletteViewModel::KeyHint;
    EXPECT_EQ(
        model->keyHints(),
        (std::vector<Hint>{{{"↑", "↓"}, "Navigate"}, {{"Return"}, "Insert"}, {{"⌘N"}, "New"}, {{"Escape"}, "Close"}}));
    settings.setShortcut(ShortcutAction::navigateDown, std::nullopt);
    settings.setShortcut(ShortcutAction::closePalette, std::nullopt);
    // Removing only the down key drops the whole Navigate hint, not just its down half.
    EXPECT_EQ(model->keyHints(), (std::vector<Hint>{{{"Return"}, "Insert"}, {{"⌘N"}, "New"}}));
}

// One toggle from smart writes the store mode and its preference key, restyles the sort button,
// shows the toast and sends one event with the old and new modes.
TEST_F(PaletteViewModelTest, ToggleSortModeSendsTheEventStoresTheModeAndShowsTheToast) {
    addPrompt("Alpha");
    auto model = makeModel();
    ASSERT_EQ(store.paletteSortMode.get(), PaletteSortMode::smart);
    EXPECT_EQ(model->sortButton().icon, "sparkles");
    EXPECT_FALSE(model->sortButton().accented);

    model->toggleSortMode();
    EXPECT_EQ(store.paletteSortMode.get(), PaletteSortMode::manual);
    EXPECT_EQ(env.preferences.string("com.quorvel.preferences.paletteSortMode"), "manual");
    EXPECT_EQ(model->sortButton().icon, "list.number");
    EXPECT_TRUE(model->sortButton().accented);
    EXPECT_EQ(model->sortButton().accessibilityValue, "Currently Manual");
    EXPECT_EQ(model->sortButton().toolTip,
              "Sort mode: Manual - Click to toggle between Smart (frecency) and Manual ordering");
    EXPECT_TRUE(model->toast().visible);
    EXPECT_EQ(model->toast().icon, "list.number");
    EXPECT_EQ(model->toast().message, "Manual sort enabled, set your custom sort in settings");

    const auto events = env.capturedAnalyticsEvents("sort_mode_changed");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(std::get<std::string>(events[0].properties.at("old_mode")), "smart");
    EXPECT_EQ(std::get<std::string>(events[0].properties.at("new_mode")), "manual");
}

// Trace: the toggle at 0 ms schedules a hide at 2000 ms, and the toggle at 1500 ms shows the smart
// toast and schedules another at 3500 ms. The first hide fires at 2000 ms and hides the second
// toast early; the later hide then finds it hidden already.
TEST_F(PaletteViewModelTest, EachToggleHidesTheToastTwoSecondsLaterEvenOneShownByALaterToggle) {
    auto model = makeModel();
    model->toggleSortMode();
    env.loop.advance(1500ms);
    model->toggleSortMode();
    EXPECT_TRUE(model->toast().visible);
    EXPECT_EQ(model->toast().message, "Smart search enabled, sort by frequency and recency");
    EXPECT_EQ(model->toast().icon, "sparkles");

    env.loop.advance(499ms);
    EXPECT_TRUE(model->toast().visible);
    env.loop.advance(1ms);
    EXPECT_FALSE(model->toast().visible);  // the first toggle's hide, 0.5 s after the second toast
    env.loop.advance(2s);
    EXPECT_FALSE(model->toast().visible);
}

// The toast hide is queued on the loop. Destroying the model removes exactly one pending task, and
// the advance checks that nothing left behind touches the destroyed model.
TEST_F(PaletteViewModelTest, APendingToastHideDiesWithTheView) {
    auto model = makeModel();
    model->toggleSortMode();
    const std::size_t pending = env.loop.pendingCount();
    model.reset();
    EXPECT_EQ(env.loop.pendingCount(), pending - 1);
    env.loop.advance(3s);
}

// Indices 2 and -1 fall outside the two rows, so submit inserts nothing.
TEST_F(PaletteViewModelTest, SubmitInsertsTheSelectedRowOnlyWhenItIsInTheList) {
    addPrompt("Alpha");
    addPrompt("Beta");
    auto model = makeModel();
    const struct {
        std::int64_t index;
        std::vector<std::string> inserted;
    } cases[] = {{0, {"Alpha"}}, {1, {"Beta"}}, {2, {}}, {-1, {}}};
    for (const auto& each : cases) {
        inserted.clear();
        controller.selectedIndex.set(each.index);
        model->submit();
        EXPECT_EQ(inserted, each.inserted) << each.index;
    }

    // Typing shrinks the list below the selection: Return inserts nothing.
    controller.selectedIndex.set(1);
    // Filtering to "alpha" leaves one row, so index 1 is now outside the list.
    model->setSearchText("alpha");
    inserted.clear();
    model->submit();
    EXPECT_TRUE(inserted.empty());
}

// One click selects row 1 without inserting. Two clicks insert "Beta" but leave the selection at
// 0. Three clicks and zero clicks do nothing, and the three-click mouse-down is still logged.
TEST_F(PaletteViewModelTest, ClicksSelectOnTheFirstInsertOnTheSecondAndIgnoreTheThird) {
    addPrompt("Alpha");
    addPrompt("Beta");
    auto model = makeModel();
    const struct {
        int clickCount;
        std::int64_t selected;
        std::vector<std::string> inserted;
    } cases[] = {{1, 1, {}}, {2, 0, {"Beta"}}, {3, 0, {}}, {0, 0, {}}};
    for (const auto& each : cases) {
        controller.selectedIndex.set(0);
        inserted.clear();
        model->clickRow(1, each.clickCount);
        EXPECT_EQ(controller.selectedIndex.get(), each.selected) << each.clickCount;
        EXPECT_EQ(inserted, each.inserted) << each.clickCount;
    }
    EXPECT_EQ(env.logEntriesContaining("ClickableRow mouseDown: clickCount=3").size(), 1u);
    EXPECT_EQ(env.logEntriesContaining("PaletteView: Single-click callback for index 1, prompt 'Beta'").size(), 1u);
    EXPECT_EQ(
        env.logEntriesContaining("PaletteView: Double-click callback for index 1, prompt 'Beta' - calling onInsert")
            .size(),
        1u);
}

// Trace: three downs scroll to 1, 2 and 2, because the clamped move still scrolls. The click,
// appear's reset to programmatic and a keyboard-sourced index of 5 past the three rows add
// nothing.
TEST_F(PaletteViewModelTest, OnlyKeyboardMovesScrollAndOnlyToARowInTheList) {
    for (const char* title : {"A", "B", "C"}) addPrompt(title);
    auto model = makeModel();
    std::vector<std::int64_t> scrolled;
    Connection scrolling = model->scrollToRow.connect([&](std::int64_t row) { scrolled.push_back(row); });

    controller.navigateDown();
    controller.navigateDown();
    controller.navigateDown();  // stays on the last row, still scrolls to centre it
    controller.selectPrompt(0);
    model->appear();
    controller.lastSelectionSource = PaletteController::SelectionSource::keyboard;
    controller.selectedIndex.set(5);
    EXPECT_EQ(scrolled, (std::vector<std::int64_t>{1, 2, 2}));
}

// appear resets a clicked index of 3 to 0 with a programmatic source, marks the controller
// visible, and emits focusSearchField once.
TEST_F(PaletteViewModelTest, AppearingSelectsTheFirstRowAndFocusesTheSearchField) {
    addPrompt("A");
    auto model = makeModel();
    controller.selectPrompt(3);
    int focused = 0;
    Connection focusing = model->focusSearchField.connect([&] { ++focused; });
    model->appear();
    EXPECT_EQ(controller.selectedIndex.get(), 0);
    EXPECT_EQ(controller.lastSelectionSource, PaletteController::SelectionSource::programmatic);
    EXPECT_TRUE(controller.isVisible.get());
    EXPECT_EQ(focused, 1);
}

// The label is the title, then the count of {{...}} placeholders with "variable" singular at one,
// then "Content: " plus the text when the content is not empty. The identifier is "prompt-row-"
// followed by the prompt's id.
TEST(PaletteRowAccessibility, LabelsNameTheVariablesAndTheContent) {
    TestEnvironment env;
    const struct {
        const char* content;
        const char* label;
    } cases[] = {
        {"", "Review, no variables"},
        {"Plain text", "Review, no variables. Content: Plain text"},
        {"Fix {{code}}", "Review, 1 variable. Content: Fix {{code}}"},
        {"{{a}} and {{b}}", "Review, 2 variables. Content: {{a}} and {{b}}"},
    };
    for (const auto& each : cases) {
        // A fixed id lets the identifier be compared literally.
        const Prompt prompt(env.uuids, "0A1B2C3D-0000-4000-8000-00000000000F", "Review", each.content, {}, std::nullopt,
                            Enhancement::standard(PlacementMode::cursor), false, false, std::nullopt, env.clock.now(),
                            env.clock.now(), 0, {}, 0);
        EXPECT_EQ(PaletteViewModel::rowAccessibilityLabel(prompt), each.label) << each.content;
        EXPECT_EQ(PaletteViewModel::rowIdentifier(prompt), "prompt-row-0A1B2C3D-0000-4000-8000-00000000000F");
    }
    EXPECT_EQ(PaletteViewModel::rowAccessibilityHint(true), "Press Enter to insert this prompt");
    EXPECT_EQ(PaletteViewModel::rowAccessibilityHint(false), "Press up or down arrow to select, Enter to insert");
}

}  // namespace
}  // namespace quorvel
