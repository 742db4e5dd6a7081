/*
 * Tests how the palette controller moves and sets the selection. Arrow keys clamp to the visible
 * rows and do nothing when no row is shown. A down move pulls an index left past a shrunken list
 * back to the last row, and a click stores any index as given. Each test adds prompts through the
 * fixture's store, drives the controller directly, and checks the selected index, the recorded
 * selection source and the log lines written.
 */
#include "palette/PaletteController.h"

#include "PaletteFixture.h"

namespace quorvel {
namespace {

using Source = PaletteController::SelectionSource;

class PaletteControllerTest : public PaletteFixture {};

TEST_F(PaletteControllerTest, ArrowsMoveOneRowAndStopAtTheEdges) {
    addPrompt("One");
    addPrompt("Two");
    addPrompt("Three");

    // Already on row 0, so the index stays at 0, but the source still becomes keyboard and
    // "Navigate up to: 0" is logged.
    controller.navigateUp();
    EXPECT_EQ(controller.selectedIndex.get(), 0);
    EXPECT_EQ(controller.lastSelectionSource, Source::keyboard);

    // With three rows the downs go 0→1, 1→2, then stay at 2. The clamped third move logs "Navigate
    // down to: 2" again, which is why that line is counted twice below.
    controller.navigateDown();
    controller.navigateDown();
    controller.navigateDown();
    EXPECT_EQ(controller.selectedIndex.get(), 2);
    controller.navigateUp();
    EXPECT_EQ(controller.selectedIndex.get(), 1);

    EXPECT_EQ(env.logEntriesContaining("Navigate up to: 0").size(), 1u);
    EXPECT_EQ(env.logEntriesContaining("Navigate down to: 2").size(), 2u);
}

TEST_F(PaletteControllerTest, OnAnEmptyListTheArrowsChangeNothingNotEvenTheSource) {
    // The only prompt is archived, so the filtered list has no rows.
    addPrompt("Archived", "", true);
    controller.selectedIndex.set(0);
    controller.navigateDown();
    controller.navigateUp();
    EXPECT_EQ(controller.selectedIndex.get(), 0);
    EXPECT_EQ(controller.lastSelectionSource, Source::programmatic);
    EXPECT_TRUE(env.logEntriesContaining("Navigate").empty());
}

TEST_F(PaletteControllerTest, DownBringsASelectionLeftBehindByAShrinkingListBackToTheLastRow) {
    addPrompt("Alpha");
    addPrompt("Beta");
    addPrompt("Gamma");
    controller.selectedIndex.set(2);
    // Filtering to "Alpha" leaves one row, so index 2 points past the list, and down brings it to
    // 0, the last row's index.
    store.searchText.set("Alpha");
    controller.navigateDown();
    EXPECT_EQ(controller.selectedIndex.get(), 0);
}

TEST_F(PaletteControllerTest, AClickSelectsAnyIndexAsGiven) {
    addPrompt("One");
    // The list has one row, yet the click keeps 7 unclamped. The log carries the previous index,
    // 0.
    controller.selectPrompt(7);
    EXPECT_EQ(controller.selectedIndex.get(), 7);
    EXPECT_EQ(controller.lastSelectionSource, Source::click);
    EXPECT_EQ(env.logEntriesContaining("PaletteController: Selecting prompt at index 7 (previous: 0)").size(), 1u);
}

}  // namespace
}  // namespace quorvel
