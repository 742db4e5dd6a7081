/*
 * Drives OrganizationTabModel over an OrganizationTestbed built from the four-prompt kLibrary,
 * checking what the organization tab shows, ticks and writes to the store. Ticks are kept by
 * prompt id apart from the category filter, so bulk actions and the Return key reach hidden
 * prompts, while ticks of deleted prompts drop out. Edits, category sheets and drags go through
 * the tab's open, set and confirm calls in that order. Changes are announced through changed on
 * the next turn of the test loop, and drag tests count storage saves through log entries.
 */
#include <gtest/gtest.h>

#include "fakes/OrganizationTestbed.h"
#include "organization/OrganizationTabModel.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;

// Work: Draft, Report; no category: Note; archived in Work: Old.
const std::vector<PromptFields> kLibrary = {
    {.title = "Draft", .category = "Work", .displayOrder = 0},
    {.title = "Note", .displayOrder = 1},
    {.title = "Report", .category = "Work", .displayOrder = 2},
    {.title = "Old", .category = "Work", .displayOrder = 3, .isArchived = true},
};

// Every test gets a fresh testbed and tab, so selection, sheets and drag state start empty.
class OrganizationTabModelTest : public ::testing::Test {
protected:
    // Declared before tab so the store, loop, clock and uuid source handed to the tab are built
    // first.
    OrganizationTestbed bed{kLibrary};
    OrganizationTabModel tab{bed.store, bed.env.loop, bed.env.clock, bed.env.uuids};

    std::vector<std::string> shownTitles() const { return bed.titlesAt(tab.shownPrompts()); }
    bool isArchived(const std::string& title) const { return bed.prompt(title).isArchived; }
    bool exists(const std::string& title) const {
        for (const Prompt& prompt : bed.store.prompts.get()) {
            if (prompt.title == title) return true;
        }
        return false;
    }
    // Toggles, so ticking a title that is already ticked unticks it.
    void tick(std::initializer_list<const char*> titles) {
        for (const char* title : titles) tab.toggleSelection(bed.id(title));
    }
    // Starts as Personal and Work, though no prompt in kLibrary is in Personal.
    const std::vector<std::string>& categories() { return bed.store.categoryManager().categories.get(); }
};

TEST_F(OrganizationTabModelTest, ChangesAreAnnouncedOnceOnTheNextLoopTurn) {
    int announced = 0;
    const Connection counting = tab.changed.connect([&] { ++announced; });
    tab.selectCategory("Work");
    tab.toggleFavorite(bed.id("Draft"));
    tab.setShowArchived(true);
    // Three changes in one turn give no announcement until the loop runs, then exactly one.
    EXPECT_EQ(announced, 0);
    bed.env.loop.runUntilIdle();
    EXPECT_EQ(announced, 1);
}

TEST_F(OrganizationTabModelTest, HiddenTicksStayAndBulkActionsReachThem) {
    // Note has no category, so selecting Work hides its tick without dropping it, and the count
    // still says two.
    tick({"Draft", "Note"});
    tab.selectCategory("Work");
    EXPECT_EQ(shownTitles(), (std::vector<std::string>{"Draft", "Report"}));
    EXPECT_EQ(tab.selectedCountText(), "2 selected");

    // Archives both ticks, hidden Note included, then clears the selection; archived Draft leaves
    // the Work list.
    tab.archiveOrUnarchiveSelected();
    EXPECT_TRUE(isArchived("Draft"));
    EXPECT_TRUE(isArchived("Note"));
    EXPECT_FALSE(isArchived("Report"));
    EXPECT_EQ(tab.selectedCount(), 0u);
    EXPECT_EQ(shownTitles(), (std::vector<std::string>{"Report"}));

    // Note is archived and hidden by the Work filter, yet deleteSelected removes it, and each
    // deletion records its own prompt_deleted event.
    tick({"Report", "Note"});
    tab.deleteSelected();
    EXPECT_FALSE(exists("Report"));
    EXPECT_FALSE(exists("Note"));
    EXPECT_TRUE(exists("Draft"));
    EXPECT_EQ(tab.selectedCount(), 0u);
    EXPECT_EQ(bed.env.capturedAnalyticsEvents("prompt_deleted").size(), 2u);
}

// With archived prompts shown the button unarchives, so Note, never archived, must not be flipped
// to archived by the same action.
TEST_F(OrganizationTabModelTest, UnarchiveWithShowArchivedTouchesOnlyArchivedPrompts) {
    tab.setShowArchived(true);
    EXPECT_EQ(tab.archiveButtonTitle(), "Unarchive");
    tick({"Old", "Note"});
    tab.archiveOrUnarchiveSelected();
    EXPECT_FALSE(isArchived("Old"));
    EXPECT_FALSE(isArchived("Note"));
    EXPECT_EQ(tab.selectedCount(), 0u);
}

TEST_F(OrganizationTabModelTest, TicksOfDeletedPromptsAreNeitherCountedNorActedOn) {
    tick({"Draft", "Note"});
    // Deleting a ticked prompt takes it out of the count, leaving only Draft's tick.
    tab.deletePrompt(bed.id("Note"));
    EXPECT_EQ(tab.selectedCountText(), "1 selected");
    EXPECT_TRUE(tab.isSelected(bed.id("Draft")));

    tab.deletePrompt(bed.id("Draft"));
    EXPECT_EQ(tab.selectedCount(), 0u);
    // With no live tick Return does nothing, and deleteSelected meets no stale id to log about.
    EXPECT_FALSE(tab.handleReturnKey());
    tab.deleteSelected();
    EXPECT_TRUE(bed.env.logEntriesContaining("No prompt found to delete").empty());
}

TEST_F(OrganizationTabModelTest, ReturnEditsExactlyOneTickedPrompt) {
    struct Case {
        std::vector<const char*> ticked;
        bool deleteTicked;
        bool handled;
    };
    // Return opens the editor only for exactly one live tick; none, two, or one whose prompt was
    // deleted all leave it unhandled.
    for (const Case& c : {Case{{}, false, false}, Case{{"Report"}, false, true}, Case{{"Report", "Old"}, false, false},
                          Case{{"Report"}, true, false}}) {
        // A separate testbed per case, since an editing sheet opened by one case would carry into
        // the next.
        OrganizationTestbed testbed{kLibrary};
        OrganizationTabModel model{testbed.store, testbed.env.loop, testbed.env.clock, testbed.env.uuids};
        model.selectCategory("Uncategorized");  // a hidden tick counts as well
        for (const char* title : c.ticked) model.toggleSelection(testbed.id(title));
        if (c.deleteTicked) model.deletePrompt(testbed.id(c.ticked.front()));

        EXPECT_EQ(model.handleReturnKey(), c.handled) << c.ticked.size() << " ticked";
        EXPECT_EQ(model.editingPrompt().has_value(), c.handled);
        if (c.handled) {
            EXPECT_EQ(model.editingPrompt()->title, "Report");
            EXPECT_FALSE(model.isCreatingNew());
        }
    }
}

TEST_F(OrganizationTabModelTest, NewPromptTakesTheSelectedRealCategoryAndJoinsOnlyWhenSaved) {
    struct Case {
        std::optional<std::string> entry;
        std::optional<std::string> category;
    };
    // Neither All Prompts (nullopt) nor the Uncategorized entry is a real category, so both give
    // the new prompt none; Work is copied into it.
    for (const Case& c :
         {Case{std::nullopt, std::nullopt}, Case{"Uncategorized", std::nullopt}, Case{"Work", "Work"}}) {
        tab.selectCategory(c.entry);
        tab.newPrompt();
        ASSERT_TRUE(tab.editingPrompt());
        EXPECT_TRUE(tab.isCreatingNew());
        EXPECT_EQ(tab.editingPrompt()->title, "New Prompt");
        EXPECT_EQ(tab.editingPrompt()->category, c.category) << c.entry.value_or("All Prompts");
        EXPECT_FALSE(tab.editingPrompt()->isArchived);
        EXPECT_EQ(tab.editingPrompt()->usageCount, 0);
        // Cancelling drops the draft; the size check below shows none reached the store.
        tab.cancelEditing();
        EXPECT_FALSE(tab.editingPrompt());
    }
    EXPECT_EQ(bed.store.prompts.get().size(), kLibrary.size());

    tab.newPrompt();
    Prompt edited = *tab.editingPrompt();
    edited.title = "Fresh";
    // nullopt means the save was accepted; the prompt lands after the four existing ones with
    // display order 4.
    EXPECT_EQ(tab.saveEditedPrompt(edited), std::nullopt);
    EXPECT_FALSE(tab.editingPrompt());
    EXPECT_EQ(bed.prompt("Fresh").displayOrder, 4);
}

TEST_F(OrganizationTabModelTest, RefusedEditKeepsTheSheetOpenWithTheReason) {
    struct Case {
        bool creating;
        std::string title;
        std::string reason;
    };
    // The reasons must match exactly; the second title is one character over the 100 limit.
    for (const Case& c : {Case{true, "Ratio: 2", "Prompt title contains invalid characters"},
                          Case{false, std::string(101, 'x'), "Prompt title is too long (max 100 characters)"}}) {
        if (c.creating) {
            tab.newPrompt();
        } else {
            tab.editPrompt(bed.id("Draft"));
        }
        Prompt edited = *tab.editingPrompt();
        edited.title = c.title;
        // A refused save returns its reason, keeps the sheet open and writes nothing, for a new
        // prompt and an existing one alike.
        EXPECT_EQ(tab.saveEditedPrompt(edited), c.reason);
        ASSERT_TRUE(tab.editingPrompt());
        EXPECT_FALSE(exists(c.title));
    }
    EXPECT_EQ(bed.store.prompts.get().size(), kLibrary.size());
    EXPECT_TRUE(exists("Draft"));

    // Edited while the prompt was deleted elsewhere: nothing to update, the text stays.
    tab.editPrompt(bed.id("Note"));
    Prompt edited = *tab.editingPrompt();
    // The copy still holds the deleted prompt's id, so the save finds nothing to update and
    // reports a reason.
    tab.deletePrompt(edited.id());
    EXPECT_TRUE(tab.saveEditedPrompt(edited).has_value());
    EXPECT_TRUE(tab.editingPrompt());
}

TEST_F(OrganizationTabModelTest, SavingTheSheetKeepsWhatChangedElsewhereWhileItWasOpen) {
    tab.editPrompt(bed.id("Draft"));
    Prompt edited = *tab.editingPrompt();
    // Usage and favorite change in the store while the sheet holds an older copy; expected
    // captures the store after both.
    bed.store.recordUsage(edited);
    tab.toggleFavorite(edited.id());
    Prompt expected = bed.prompt("Draft");

    edited.title = "Draft 2";
    edited.defaultEnhancement = Enhancement::standard(PlacementMode::top);
    // Only the sheet's edits, title and enhancement, land on the stored prompt, so the newer usage
    // count and favorite flag survive.
    EXPECT_EQ(tab.saveEditedPrompt(edited), std::nullopt);
    expected.title = "Draft 2";
    expected.defaultEnhancement.placement = PlacementMode::top;
    EXPECT_EQ(bed.prompt("Draft 2"), expected);
}

TEST_F(OrganizationTabModelTest, AddCategorySheetTrimsAndRefusesWithoutMessage) {
    struct Case {
        std::string typed;
        std::vector<std::string> categories;
    };
    const std::string fifty(50, 'c');
    // Names are trimmed, newlines included: " Work " matches an existing category and adds
    // nothing, Travel is added, and 50 characters is the longest accepted.
    for (const Case& c : {Case{" Work ", {"Personal", "Work"}}, Case{"  Travel\n", {"Personal", "Work", "Travel"}},
                          Case{std::string(51, 'c'), {"Personal", "Work", "Travel"}},
                          Case{fifty, {"Personal", "Work", "Travel", fifty}}}) {
        tab.openAddCategory();
        EXPECT_EQ(tab.newCategoryName(), "");
        tab.setNewCategoryName(c.typed);
        tab.addCategory();
        // The sheet closes and the field empties whether or not the name was added, and no message
        // is shown.
        EXPECT_FALSE(tab.isShowingAddCategory());
        EXPECT_EQ(tab.newCategoryName(), "");
        EXPECT_EQ(categories(), c.categories) << c.typed;
    }
}

TEST_F(OrganizationTabModelTest, CategoryNamesOfOnlyBlanksCannotBeSubmitted) {
    EXPECT_FALSE(OrganizationTabModel::canSubmitCategoryName(" \n\t "));
    EXPECT_TRUE(OrganizationTabModel::canSubmitCategoryName(" a "));
    tab.openAddCategory();
    tab.setNewCategoryName("  ");
    // Unlike a refused name, a blank one cannot be submitted, so the sheet stays open with nothing
    // added.
    tab.addCategory();
    EXPECT_TRUE(tab.isShowingAddCategory());
    tab.cancelAddCategory();
    EXPECT_FALSE(tab.isShowingAddCategory());
    EXPECT_EQ(categories(), (std::vector<std::string>{"Personal", "Work"}));
}

TEST_F(OrganizationTabModelTest, RenameMovesThePromptsAndSelectsTheNewNameOnlyWhenAccepted) {
    // Opening the rename sheet for Work also selects Work and fills the field with its name.
    tab.openRenameCategory("Work");
    EXPECT_EQ(tab.selectedCategory(), "Work");
    EXPECT_EQ(tab.renameCategoryName(), "Work");
    tab.setRenameCategoryName("  Team \n");
    // "  Team \n" is trimmed to Team; Work's prompts move to it and the selection follows.
    tab.renameCategory();
    EXPECT_FALSE(tab.isShowingRenameCategory());
    EXPECT_EQ(tab.renameCategoryName(), "");
    EXPECT_EQ(categories(), (std::vector<std::string>{"Personal", "Team"}));
    EXPECT_EQ(bed.prompt("Draft").category, "Team");
    EXPECT_EQ(tab.selectedCategory(), "Team");
    EXPECT_EQ(shownTitles(), (std::vector<std::string>{"Draft", "Report"}));

    // Refused: another category has the name, or it is too long. The selection stays.
    for (const std::string& refused : {std::string("Personal"), std::string(51, 'n')}) {
        // Without an argument the sheet opens for the selected category, here Team.
        tab.openRenameCategory();
        tab.setRenameCategoryName(refused);
        tab.renameCategory();
        EXPECT_EQ(tab.selectedCategory(), "Team");
        EXPECT_EQ(categories(), (std::vector<std::string>{"Personal", "Team"}));
    }

    tab.openRenameCategory();
    // Submitting the unchanged name is accepted and alters nothing.
    tab.renameCategory();  // its own name
    EXPECT_EQ(tab.selectedCategory(), "Team");
    EXPECT_EQ(categories(), (std::vector<std::string>{"Personal", "Team"}));
}

TEST_F(OrganizationTabModelTest, DeleteCategoryAlertRemovesARealCategoryOnly) {
    tab.requestDeleteCategory("Work");
    EXPECT_TRUE(tab.isShowingDeleteConfirmation());
    EXPECT_EQ(tab.deleteCategoryMessage(),
              "Are you sure you want to delete 'Work'? Prompts in this category will become uncategorized.");
    // A name over lines reads on one.
    tab.requestDeleteCategory("Cat\r\nOne\tTwo");
    // The carriage return with line feed and the tab each become one space.
    EXPECT_EQ(tab.deleteCategoryMessage(),
              "Are you sure you want to delete 'Cat One Two'? Prompts in this category will become uncategorized.");
    tab.requestDeleteCategory("Work");
    // Confirming removes Work, clears the selection and uncategorizes its prompts, archived Old
    // included.
    tab.confirmDeleteCategory();
    EXPECT_FALSE(tab.isShowingDeleteConfirmation());
    EXPECT_EQ(tab.selectedCategory(), std::nullopt);
    EXPECT_EQ(categories(), (std::vector<std::string>{"Personal"}));
    EXPECT_EQ(bed.prompt("Draft").category, std::nullopt);
    EXPECT_EQ(bed.prompt("Old").category, std::nullopt);

    // A category literally named "Uncategorized" acts as the sidebar entry: nothing is deleted.
    bed.store.categoryManager().addCategory("Uncategorized");
    // The request leaves the named category selected, but this name acts as the Uncategorized
    // entry rather than a real category, so confirming deletes nothing.
    tab.requestDeleteCategory("Uncategorized");
    EXPECT_FALSE(tab.isRealCategorySelected());
    tab.confirmDeleteCategory();
    EXPECT_EQ(categories(), (std::vector<std::string>{"Personal", "Uncategorized"}));
    EXPECT_EQ(tab.selectedCategory(), "Uncategorized");

    // With no argument the request is for the selected category; cancelling just closes the alert.
    tab.requestDeleteCategory();
    tab.cancelDeleteCategory();
    EXPECT_FALSE(tab.isShowingDeleteConfirmation());
}

TEST_F(OrganizationTabModelTest, EachRowActionChangesOneFieldAndKeepsTheId) {
    struct Case {
        const char* name;
        std::function<void(OrganizationTabModel&, const std::string&)> act;
        std::function<void(Prompt&)> expectedChange;
    };
    const std::vector<Case> cases = {
        {"category", [](auto& t, auto& id) { t.setCategory(id, "Personal"); },
         [](Prompt& p) { p.category = "Personal"; }},
        {"none", [](auto& t, auto& id) { t.setCategory(id, std::nullopt); }, [](Prompt& p) { p.category.reset(); }},
        {"favorite", [](auto& t, auto& id) { t.toggleFavorite(id); }, [](Prompt& p) { p.isFavorite = true; }},
        {"archive", [](auto& t, auto& id) { t.toggleArchived(id); }, [](Prompt& p) { p.isArchived = true; }},
    };
    for (const Case& c : cases) {
        // Draft is first in the store, so front() is the prompt acted on, and comparing whole
        // prompts also checks its id.
        Prompt expected = bed.prompt("Draft");
        c.act(tab, expected.id());
        c.expectedChange(expected);
        EXPECT_EQ(bed.store.prompts.get().front(), expected) << c.name;
        c.act(tab, expected.id());  // and back, for the next case
    }
    // Every call records prompt_edited, repeat calls included, so two per case.
    EXPECT_EQ(bed.env.capturedAnalyticsEvents("prompt_edited").size(), 2 * cases.size());

    tab.duplicatePrompt(bed.id("Note"));
    // The copy is appended with the display order after the existing four.
    EXPECT_EQ(bed.store.prompts.get().back().title, "Note Copy");
    EXPECT_EQ(bed.store.prompts.get().back().displayOrder, 4);
}

// The tab's own actions leave the table a current row near the one the user was on; a new
// category, filter or order starts without one.
TEST_F(OrganizationTabModelTest, TheCurrentRowStaysOnOrNextToTheCurrentPrompt) {
    // Title of the prompt the table holds as current, or none when no prompt has that id.
    const auto current = [&] {
        for (const Prompt& prompt : bed.store.prompts.get()) {
            if (prompt.id() == tab.currentPromptId()) return prompt.title;
        }
        return std::string("none");
    };
    tab.setCurrentPromptId(bed.id("Draft"));
    // Changing Draft or duplicating another prompt keeps Draft current; duplicating Draft makes
    // its copy current.
    tab.toggleFavorite(bed.id("Draft"));
    tab.duplicatePrompt(bed.id("Note"));
    EXPECT_EQ(current(), "Draft");
    tab.duplicatePrompt(bed.id("Draft"));
    EXPECT_EQ(current(), "Draft Copy");

    // A new category starts without a current row; the copy shares Draft's category, so Work now
    // lists three.
    tab.selectCategory("Work");
    EXPECT_EQ(current(), "none");
    ASSERT_EQ(shownTitles(), (std::vector<std::string>{"Draft", "Report", "Draft Copy"}));
    tab.setCurrentPromptId(bed.id("Draft"));
    tick({"Draft", "Report"});
    tab.archiveOrUnarchiveSelected();
    // Draft and Report were archived and left the list, so current moves to the next row still
    // listed.
    EXPECT_EQ(current(), "Draft Copy");  // the next row still listed
    tab.setCategory(bed.id("Draft Copy"), std::nullopt);
    EXPECT_EQ(current(), "none");  // the table is empty

    tab.selectCategory(std::nullopt);
    tab.setCurrentPromptId(bed.id("Draft Copy"));
    // All Prompts now lists Note, Note Copy and Draft Copy; deleting the last row moves current to
    // the one above it.
    tab.deletePrompt(bed.id("Draft Copy"));
    EXPECT_EQ(current(), "Note Copy");  // the last row went: the one before it
}

class OrganizationDragTest : public OrganizationTabModelTest {
protected:
    // Reads what persistence holds, not the in-memory list, to see what a save wrote.
    std::vector<Prompt> storedPrompts() { return bed.store.persistenceService().loadPrompts(); }
    std::size_t saves() { return bed.env.logEntriesContaining("prompts to storage").size(); }
};

TEST_F(OrganizationDragTest, DropRenumbersTheShownPromptsSavesAtOnceAndAgainAfterTheDelay) {
    tab.selectCategory("Work");
    const std::string report = bed.id("Report");
    // performDrop takes the target row first and the dropped text second; the text is the dragged
    // prompt's id.
    tab.beginDrag(report);
    ASSERT_TRUE(tab.validateDrop(report));
    const std::size_t savesBefore = saves();

    EXPECT_TRUE(tab.performDrop(bed.id("Draft"), report));
    EXPECT_EQ(shownTitles(), (std::vector<std::string>{"Report", "Draft"}));
    // Only the two shown Work prompts are renumbered, Report 0 and Draft 1.
    EXPECT_EQ(bed.displayOrders(), (std::vector<std::int64_t>{1, 1, 0, 3}));  // Note and Old keep theirs
    EXPECT_EQ(storedPrompts()[2].displayOrder, 0);
    // The drop saves at once, and the store's delayed save follows after kSaveDelay.
    EXPECT_EQ(saves(), savesBefore + 1);
    EXPECT_FALSE(tab.draggedPromptId());
    EXPECT_FALSE(tab.dropTargetPromptId());

    bed.env.loop.advance(PromptStore::kSaveDelay);
    EXPECT_EQ(saves(), savesBefore + 2);
}

TEST_F(OrganizationDragTest, EndedDragRefusesLaterOutsideText) {
    const std::string draft = bed.id("Draft");
    tab.beginDrag(draft);
    tab.dropEntered(bed.id("Note"));
    // endDrag forgets the dragged id, so that id arriving later as dropped text is refused.
    tab.endDrag();  // released outside the table, or cancelled
    EXPECT_FALSE(tab.draggedPromptId());
    EXPECT_FALSE(tab.dropTargetPromptId());
    EXPECT_FALSE(tab.validateDrop(draft));
    EXPECT_FALSE(tab.performDrop(bed.id("Report"), draft));
    EXPECT_EQ(bed.displayOrders(), (std::vector<std::int64_t>{0, 1, 2, 3}));
}

TEST_F(OrganizationDragTest, DropOfOtherTextDuringADragIsRefused) {
    tab.beginDrag(bed.id("Draft"));
    // During a drag, text other than the dragged id is neither accepted nor dropped, and the drag
    // goes on.
    EXPECT_FALSE(tab.validateDrop("some text"));
    EXPECT_FALSE(tab.performDrop(bed.id("Report"), "some text"));
    EXPECT_EQ(bed.displayOrders(), (std::vector<std::int64_t>{0, 1, 2, 3}));
    EXPECT_TRUE(tab.draggedPromptId());
}

TEST_F(OrganizationDragTest, HoverTintsOtherRowsOnly) {
    const std::string draft = bed.id("Draft");
    tab.beginDrag(draft);
    // Hovering the dragged row itself sets no target.
    tab.dropEntered(draft);
    EXPECT_FALSE(tab.dropTargetPromptId());
    tab.dropEntered(bed.id("Note"));
    EXPECT_EQ(tab.dropTargetPromptId(), bed.id("Note"));
    tab.dropExited();
    EXPECT_FALSE(tab.dropTargetPromptId());
}

TEST_F(OrganizationDragTest, DropOnItselfClearsTheDragAndNotFoundClearsNothing) {
    const std::string draft = bed.id("Draft");
    tab.beginDrag(draft);
    tab.dropEntered(bed.id("Note"));
    // A drop onto itself returns false yet ends the drag.
    EXPECT_FALSE(tab.performDrop(draft, draft));
    EXPECT_FALSE(tab.draggedPromptId());
    EXPECT_FALSE(tab.dropTargetPromptId());

    // The target is not shown under "Work": refused, the drag goes on.
    tab.selectCategory("Work");
    tab.beginDrag(draft);
    tab.dropEntered(bed.id("Report"));
    // Note is not shown under Work, so the drop finds no target, and the drag and hover target are
    // kept.
    EXPECT_FALSE(tab.performDrop(bed.id("Note"), draft));
    EXPECT_EQ(tab.draggedPromptId(), draft);
    EXPECT_EQ(tab.dropTargetPromptId(), bed.id("Report"));
    EXPECT_EQ(bed.displayOrders(), (std::vector<std::int64_t>{0, 1, 2, 3}));
}

TEST_F(OrganizationTabModelTest, PaletteSortModeChangesAreStoredWhoeverMakesThem) {
    const auto stored = [&] { return bed.env.preferences.string("com.quorvel.preferences.paletteSortMode"); };
    // Only later changes write the preference, whether made through the tab or through the store's
    // paletteSortMode.
    EXPECT_EQ(stored(), std::nullopt);  // the mode the tab opened with is not stored again
    tab.setPaletteSortMode(PaletteSortMode::manual);
    EXPECT_EQ(stored(), "manual");
    EXPECT_EQ(tab.paletteSortModeDescription(), "Uses your custom drag-and-drop order");
    bed.store.paletteSortMode.set(PaletteSortMode::smart);  // the palette's own toggle
    EXPECT_EQ(stored(), "smart");
    EXPECT_EQ(tab.paletteSortModeDescription(), "Sorts by usage frequency and recency");
}

}  // namespace
}  // namespace quorvel
