#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/Signal.h"
#include "library/PaletteSortMode.h"
#include "library/Prompt.h"
#include "library/PromptStore.h"
#include "organization/ShownPrompts.h"
#include "platform/Clock.h"
#include "platform/MainLoop.h"
#include "platform/UuidSource.h"

namespace quorvel {

// The Organization tab's state and actions, apart from its widgets: which category the
// sidebar shows, which prompts are ticked, which sheet or alert is open, the table's
// filter, and the drag in progress. The library itself lives in PromptStore; every action
// changes it at once. A new tab (each visit to it) starts from the initial state.
// Main thread only.
class OrganizationTabModel {
public:
    OrganizationTabModel(PromptStore& store, MainLoop& loop, const Clock& clock, UuidSource& uuids);
    OrganizationTabModel(const OrganizationTabModel&) = delete;
    OrganizationTabModel& operator=(const OrganizationTabModel&) = delete;

    // Something the tab shows changed: its own state, the library, the categories or the
    // palette sort mode. Sent once on the next loop turn for any number of changes, so a
    // view never rebuilds itself inside the click, menu or drop handler that caused it.
    Signal<> changed;

    PromptStore& store() { return store_; }
    const std::vector<std::string>& categories();

    // Sidebar. None is "All Prompts"; "Uncategorized" the prompts without a category.
    const std::optional<std::string>& selectedCategory() const { return filter_.selectedCategory; }
    void selectCategory(std::optional<std::string> entry);
    // A category other than "Uncategorized" is selected: rename and delete apply to it.
    bool isRealCategorySelected() const;

    // Table.
    const PromptTableFilter& filter() const { return filter_; }
    void setShowArchived(bool showArchived);
    void setSortOrder(OrganizationSortOrder order);
    // Positions in the library of the prompts the table lists, in order.
    std::vector<std::size_t> shownPrompts() const { return quorvel::shownPrompts(store_.prompts.get(), filter_); }

    // The table's current row, the one the arrow keys move from, by prompt. A new category,
    // filter or order starts the table afresh without one. A row action keeps one: the copy
    // after duplicating the current prompt, and where the current prompt leaves the table,
    // the row that followed it (the one before it when it was the last).
    const std::optional<std::string>& currentPromptId() const { return currentPromptId_; }
    void setCurrentPromptId(std::optional<std::string> promptId) { currentPromptId_ = std::move(promptId); }

    // Ticked prompts. Ticks stay when the table's filter changes; only prompts still in the
    // library are counted and acted on.
    bool isSelected(const std::string& promptId) const { return selectedPromptIds_.contains(promptId); }
    void toggleSelection(const std::string& promptId);
    std::size_t selectedCount() const;
    // "3 selected".
    std::string selectedCountText() const;
    // "Unarchive" while archived prompts are shown, else "Archive".
    std::string archiveButtonTitle() const;
    // Archives (or, while archived prompts are shown, unarchives) every ticked prompt,
    // shown or not, and clears the ticks.
    void archiveOrUnarchiveSelected();
    // Deletes every ticked prompt, shown or not, without asking, and clears the ticks.
    void deleteSelected();

    // Palette sort mode; the tab stores every change of it, whoever makes it.
    PaletteSortMode paletteSortMode() const { return store_.paletteSortMode.get(); }
    void setPaletteSortMode(PaletteSortMode mode);
    std::string paletteSortModeDescription() const;

    // Prompt editor sheet, open while editingPrompt() holds a prompt.
    const std::optional<Prompt>& editingPrompt() const { return editingPrompt_; }
    bool isCreatingNew() const { return isCreatingNew_; }
    // An unsaved "New Prompt", in the selected category when a real one is selected.
    void newPrompt();
    void editPrompt(const std::string& promptId);
    // Return in the tab: edits the one ticked prompt; false (not handled) otherwise.
    bool handleReturnKey();
    // Adds or updates the edited prompt and closes the sheet. When the library refuses it,
    // the sheet stays open and the answer is the reason to show.
    std::optional<std::string> saveEditedPrompt(const Prompt& prompt);
    void cancelEditing();

    // Add-category sheet.
    bool isShowingAddCategory() const { return showingAddCategory_; }
    const std::string& newCategoryName() const { return newCategoryName_; }
    void openAddCategory();
    void setNewCategoryName(std::string name);
    void addCategory();
    void cancelAddCategory();

    // Rename-category sheet, for the selected category, or `name` after selecting it.
    bool isShowingRenameCategory() const { return showingRenameCategory_; }
    const std::string& renameCategoryName() const { return renameCategoryName_; }
    void openRenameCategory(std::optional<std::string> name = std::nullopt);
    void setRenameCategoryName(std::string name);
    // The selected category follows the new name only when the rename was accepted.
    void renameCategory();
    void cancelRenameCategory();

    // Both sheets submit only a name that is not empty once trimmed.
    static bool canSubmitCategoryName(const std::string& name);

    // "Delete Category" alert, for the selected category, or `name` after selecting it.
    bool isShowingDeleteConfirmation() const { return showingDeleteConfirmation_; }
    void requestDeleteCategory(std::optional<std::string> name = std::nullopt);
    std::string deleteCategoryMessage() const;
    // Removes the selected real category (its prompts lose it) and shows "All Prompts".
    void confirmDeleteCategory();
    void cancelDeleteCategory();

    // A row's own actions, each one change of the prompt through the store.
    void setCategory(const std::string& promptId, std::optional<std::string> category);
    void toggleFavorite(const std::string& promptId);
    void toggleArchived(const std::string& promptId);
    void duplicatePrompt(const std::string& promptId);
    void deletePrompt(const std::string& promptId);

    // Drag and drop in Manual order. The drag carries the prompt's id as text.
    const std::optional<std::string>& draggedPromptId() const { return draggedPromptId_; }
    const std::optional<std::string>& dropTargetPromptId() const { return dropTargetPromptId_; }
    void beginDrag(const std::string& promptId);
    // Only our own drag is accepted: one in progress whose text is the dragged id.
    bool validateDrop(const std::string& text) const;
    void dropEntered(const std::string& promptId);
    void dropExited();
    // Moves the dragged prompt before the target, numbers the shown prompts 0, 1, 2 ...,
    // and saves the library at once. False when refused.
    bool performDrop(const std::string& targetPromptId, const std::string& text);
    // The drag ended (dropped, released elsewhere or cancelled).
    void endDrag();

private:
    const Prompt* findPrompt(const std::string& promptId) const;
    std::set<std::string> existingSelectedIds() const;
    // Hands the store a copy of the prompt with one change; nothing for a prompt that is gone.
    template <typename Change>
    void updateCopy(const std::string& promptId, Change change);
    std::vector<std::string> shownPromptIds() const;
    // Runs an action that may take the current prompt out of the table; a row near it
    // becomes current then.
    template <typename Action>
    void keepingACurrentRow(Action action);
    void clearDrag();
    void scheduleChanged();

    PromptStore& store_;
    MainLoop& loop_;
    const Clock& clock_;
    UuidSource& uuids_;

    PromptTableFilter filter_;
    std::set<std::string> selectedPromptIds_;
    bool showingAddCategory_ = false;
    std::string newCategoryName_;
    bool showingRenameCategory_ = false;
    std::string renameCategoryName_;
    bool showingDeleteConfirmation_ = false;
    std::optional<Prompt> editingPrompt_;
    bool isCreatingNew_ = false;
    std::optional<std::string> draggedPromptId_;
    std::optional<std::string> dropTargetPromptId_;
    std::optional<std::string> currentPromptId_;

    PaletteSortMode lastSortMode_;
    TimerHandle pendingChange_;
    Connection storeChanged_;
    Connection categoriesChanged_;
    Connection sortModeChanged_;
};

}  // namespace quorvel
