/*
 * Implements the Organization tab's model. Each action edits local view state or calls
 * PromptStore, then scheduleChanged folds any number of notifications into one changed emit on a
 * later main-loop turn. Prompts are named by id and looked up again in the store's library for
 * every action, so an id whose prompt is gone makes the action do nothing. Row actions that can
 * take the current prompt out of the table run inside keepingACurrentRow, which compares the shown
 * ids before and after to pick a neighbour. Store, category and sort-mode signals feed the same
 * scheduling.
 */
#include "organization/OrganizationTabModel.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>

#include "common/LineBreaks.h"
#include "common/UnicodeText.h"
#include "editor/PromptEditorViewModel.h"
#include "library/Enhancement.h"
#include "organization/ManualReorder.h"

namespace quorvel {
OrganizationTabModel::OrganizationTabModel(PromptStore& store, MainLoop& loop, const Clock& clock, UuidSource& uuids)
    : store_(store), loop_(loop), clock_(clock), uuids_(uuids), lastSortMode_(store.paletteSortMode.get()) {
    // Library and category changes only schedule a redraw; ticks, filter and current row are left
    // as they are.
    storeChanged_ = store_.objectWillChange.connect([this] { scheduleChanged(); });
    categoriesChanged_ = store_.categoryManager().objectWillChange.connect([this] { scheduleChanged(); });
    // The mode the tab opens with was stored already; every later change is stored here.
    sortModeChanged_ = store_.paletteSortMode.changed.connect([this](PaletteSortMode mode) {
        // A signal repeating the last mode is ignored, so savePreferences runs once per real
        // change.
        if (mode == lastSortMode_) return;
        lastSortMode_ = mode;
        store_.savePreferences();
    });
}

std::vector<std::string> OrganizationTabModel::shownPromptIds() const {
    const auto& library = store_.prompts.get();
    std::vector<std::string> ids;
    // shownPrompts yields library positions. They are turned into ids at once, because positions
    // shift when the store changes.
    for (const std::size_t position : shownPrompts()) ids.push_back(library[position].id());
    return ids;
}

template <typename Action>
void OrganizationTabModel::keepingACurrentRow(Action action) {
    // With no current row there is nothing to keep, so the action simply runs.
    if (!currentPromptId_) return action();
    const std::vector<std::string> before = shownPromptIds();
    action();
    const std::vector<std::string> after = shownPromptIds();
    const std::unordered_set<std::string> shown(after.begin(), after.end());
    // If the current prompt is still listed, even at a new place, it stays current.
    if (shown.contains(*currentPromptId_)) return;
    const auto isShown = [&](const std::string& id) { return shown.contains(id); };
    // Searching outward from the old place: forward finds the first row after it that is still
    // shown, backward the nearest such row before it. Example: before [A,B,C,D] with B current and
    // after [A,D], D becomes current. With after [A], A does. An id that was not in before gives
    // end here, so the last still-shown row of before is chosen.
    const auto current = std::ranges::find(before, *currentPromptId_);
    const auto next = std::find_if(current, before.end(), isShown);
    const auto previous = std::find_if(std::make_reverse_iterator(current), before.rend(), isShown);
    // Reset first, so the table is left without a current row when no row of the old table is
    // still shown.
    currentPromptId_.reset();
    if (next != before.end()) {
        currentPromptId_ = *next;
    } else if (previous != before.rend()) {
        currentPromptId_ = *previous;
    }
}

const std::vector<std::string>& OrganizationTabModel::categories() { return store_.categoryManager().categories.get(); }

void OrganizationTabModel::selectCategory(std::optional<std::string> entry) {
    filter_.selectedCategory = std::move(entry);
    // The ticks in selectedPromptIds_ survive this, unlike the current row.
    currentPromptId_.reset();
    scheduleChanged();
}

bool OrganizationTabModel::isRealCategorySelected() const {
    // None (All Prompts) and the Uncategorized entry both give false.
    return filter_.selectedCategory && *filter_.selectedCategory != kUncategorizedEntry;
}

void OrganizationTabModel::setShowArchived(bool showArchived) {
    filter_.showArchived = showArchived;
    currentPromptId_.reset();
    scheduleChanged();
}

void OrganizationTabModel::setSortOrder(OrganizationSortOrder order) {
    filter_.sortOrder = order;
    currentPromptId_.reset();
    scheduleChanged();
}

void OrganizationTabModel::toggleSelection(const std::string& promptId) {
    // erase returns 0 when the id was not ticked, so one call either unticks or ticks.
    if (!selectedPromptIds_.erase(promptId)) selectedPromptIds_.insert(promptId);
    scheduleChanged();
}

std::set<std::string> OrganizationTabModel::existingSelectedIds() const {
    if (selectedPromptIds_.empty()) return {};
    std::set<std::string> existing;
    const auto& library = store_.prompts.get();
    // Ticks are kept as ids and checked against the library on every call, so the tick of a prompt
    // that is gone never counts.
    for (const std::size_t position : firstPositionsOf(selectedPromptIds_, library)) {
        existing.insert(library[position].id());
    }
    return existing;
}

std::size_t OrganizationTabModel::selectedCount() const { return existingSelectedIds().size(); }

std::string OrganizationTabModel::selectedCountText() const { return std::to_string(selectedCount()) + " selected"; }

std::string OrganizationTabModel::archiveButtonTitle() const { return filter_.showArchived ? "Unarchive" : "Archive"; }

void OrganizationTabModel::archiveOrUnarchiveSelected() {
    // The ids are resolved before the action. The ticks are cleared afterwards whether or not the
    // store changed anything.
    const std::set<std::string> ids = existingSelectedIds();
    keepingACurrentRow([&] {
        if (filter_.showArchived) {
            store_.unarchivePrompts(ids);
        } else {
            store_.archivePrompts(ids);
        }
    });
    selectedPromptIds_.clear();
    scheduleChanged();
}

void OrganizationTabModel::deleteSelected() {
    keepingACurrentRow([&] {
        // The ticked ids are resolved once, before the loop. Each prompt is looked up again and
        // copied, because the pointer refers into the library that each deletion changes.
        for (const std::string& id : existingSelectedIds()) {
            if (const Prompt* prompt = findPrompt(id)) store_.deletePrompt(Prompt(*prompt));
        }
    });
    selectedPromptIds_.clear();
    scheduleChanged();
}

// This only sets the store's value; the constructor's sort-mode handler saves it.
void OrganizationTabModel::setPaletteSortMode(PaletteSortMode mode) { store_.paletteSortMode.set(mode); }

std::string OrganizationTabModel::paletteSortModeDescription() const {
    return paletteSortMode() == PaletteSortMode::smart ? "Sorts by usage frequency and recency"
                                                       : "Uses your custom drag-and-drop order";
}

void OrganizationTabModel::newPrompt() {
    // now is read once and passed twice, so both time fields of the new prompt get the same value.
    const Date now = clock_.now();
    const std::optional<std::string> category =
        isRealCategorySelected() ? filter_.selectedCategory : std::optional<std::string>();
    editingPrompt_.emplace(uuids_, uuids_.newUuid(), "New Prompt", "", std::set<std::string>{}, category,
                           Enhancement::standard(PlacementMode::cursor), false, false, std::nullopt, now, now, 0,
                           std::map<std::string, Enhancement>{}, 0);
    // The prompt lives only in editingPrompt_ until saveEditedPrompt hands it, together with
    // isCreatingNew_, to storeEdited.
    isCreatingNew_ = true;
    scheduleChanged();
}

void OrganizationTabModel::editPrompt(const std::string& promptId) {
    const Prompt* prompt = findPrompt(promptId);
    if (!prompt) return;
    // The sheet works on a copy; the library changes only when the edit is saved.
    editingPrompt_ = *prompt;
    isCreatingNew_ = false;
    scheduleChanged();
}

bool OrganizationTabModel::handleReturnKey() {
    const std::set<std::string> ids = existingSelectedIds();
    // No tick or several ticks leave Return unhandled, for the view to deal with.
    if (ids.size() != 1) return false;
    editPrompt(*ids.begin());
    return true;
}

std::optional<std::string> OrganizationTabModel::saveEditedPrompt(const Prompt& prompt) {
    const PromptChangeResult result = PromptEditorViewModel::storeEdited(store_, prompt, isCreatingNew_);
    // On refusal editingPrompt_ is kept, so the sheet stays open.
    if (!result.accepted()) return PromptEditorViewModel::refusalText(result);
    editingPrompt_.reset();
    scheduleChanged();
    return std::nullopt;
}

void OrganizationTabModel::cancelEditing() {
    editingPrompt_.reset();
    scheduleChanged();
}

void OrganizationTabModel::openAddCategory() {
    showingAddCategory_ = true;
    scheduleChanged();
}

void OrganizationTabModel::setNewCategoryName(std::string name) { newCategoryName_ = std::move(name); }

void OrganizationTabModel::addCategory() {
    if (!canSubmitCategoryName(newCategoryName_)) return;
    // The category manager trims the name and refuses an invalid or listed one (logged).
    store_.categoryManager().addCategory(newCategoryName_);
    // The sheet closes and the name resets whether or not the manager accepted it.
    cancelAddCategory();
}

void OrganizationTabModel::cancelAddCategory() {
    newCategoryName_.clear();
    showingAddCategory_ = false;
    scheduleChanged();
}

void OrganizationTabModel::openRenameCategory(std::optional<std::string> name) {
    // Opening for a named category first selects it in the sidebar. Without a name, the current
    // selection is renamed, and the field starts empty when nothing is selected.
    if (name) filter_.selectedCategory = std::move(name);
    renameCategoryName_ = filter_.selectedCategory.value_or("");
    showingRenameCategory_ = true;
    scheduleChanged();
}

void OrganizationTabModel::setRenameCategoryName(std::string name) { renameCategoryName_ = std::move(name); }

void OrganizationTabModel::renameCategory() {
    if (!canSubmitCategoryName(renameCategoryName_)) return;
    // The trimmed name is both what the store receives and what the selection follows on success.
    const std::string newName = trimmingWhitespaceAndNewlines(renameCategoryName_);
    // With All Prompts selected nothing is renamed, but the sheet still closes.
    if (filter_.selectedCategory && store_.renameCategory(*filter_.selectedCategory, newName)) {
        filter_.selectedCategory = newName;
    }
    cancelRenameCategory();
}

void OrganizationTabModel::cancelRenameCategory() {
    renameCategoryName_.clear();
    showingRenameCategory_ = false;
    scheduleChanged();
}

bool OrganizationTabModel::canSubmitCategoryName(const std::string& name) {
    return !trimmingWhitespaceAndNewlines(name).empty();
}

void OrganizationTabModel::requestDeleteCategory(std::optional<std::string> name) {
    if (name) filter_.selectedCategory = std::move(name);
    showingDeleteConfirmation_ = true;
    scheduleChanged();
}

std::string OrganizationTabModel::deleteCategoryMessage() const {
    return "Are you sure you want to delete '" + previewInSentence(filter_.selectedCategory.value_or("")) +
           "'? Prompts in this category will become uncategorized.";
}

void OrganizationTabModel::confirmDeleteCategory() {
    // Uncategorized and All Prompts are never removed; the alert just closes.
    if (isRealCategorySelected()) {
        store_.removeCategory(*filter_.selectedCategory);
        // The sidebar falls back to All Prompts, since the removed category is gone.
        filter_.selectedCategory.reset();
    }
    cancelDeleteCategory();
}

void OrganizationTabModel::cancelDeleteCategory() {
    showingDeleteConfirmation_ = false;
    scheduleChanged();
}

template <typename Change>
void OrganizationTabModel::updateCopy(const std::string& promptId, Change change) {
    const Prompt* prompt = findPrompt(promptId);
    if (!prompt) return;
    // The store receives a changed copy; the library entry behind the pointer is never written to.
    Prompt copy = *prompt;
    change(copy);
    // Only the store update is wrapped. A row that leaves the table, such as a prompt archived
    // while archived ones are hidden, passes the current row to a neighbour.
    keepingACurrentRow([&] { store_.updatePrompt(copy); });
}

void OrganizationTabModel::setCategory(const std::string& promptId, std::optional<std::string> category) {
    updateCopy(promptId, [&](Prompt& prompt) { prompt.category = std::move(category); });
}

void OrganizationTabModel::toggleFavorite(const std::string& promptId) {
    updateCopy(promptId, [](Prompt& prompt) { prompt.isFavorite = !prompt.isFavorite; });
}

void OrganizationTabModel::toggleArchived(const std::string& promptId) {
    updateCopy(promptId, [](Prompt& prompt) { prompt.isArchived = !prompt.isArchived; });
}

void OrganizationTabModel::duplicatePrompt(const std::string& promptId) {
    const Prompt* prompt = findPrompt(promptId);
    // A copy goes to the store because the pointer refers into its library. A refused duplicate
    // changes nothing, not even the current row.
    if (!prompt || !store_.duplicatePrompt(Prompt(*prompt)).accepted()) return;
    // The store appends the copy.
    if (currentPromptId_ == promptId) currentPromptId_ = store_.prompts.get().back().id();
}

void OrganizationTabModel::deletePrompt(const std::string& promptId) {
    const Prompt* prompt = findPrompt(promptId);
    if (!prompt) return;
    // The prompt is copied before deletion, since the pointer refers into the library the delete
    // changes.
    keepingACurrentRow([&] { store_.deletePrompt(Prompt(*prompt)); });
}

void OrganizationTabModel::beginDrag(const std::string& promptId) {
    // A new drag forgets any drop target left from the previous one.
    draggedPromptId_ = promptId;
    dropTargetPromptId_.reset();
    scheduleChanged();
}

bool OrganizationTabModel::validateDrop(const std::string& text) const {
    return draggedPromptId_ && *draggedPromptId_ == text;
}

void OrganizationTabModel::dropEntered(const std::string& promptId) {
    // Hovering over the dragged row itself sets no target.
    if (draggedPromptId_ == promptId) return;
    dropTargetPromptId_ = promptId;
    scheduleChanged();
}

void OrganizationTabModel::dropExited() {
    dropTargetPromptId_.reset();
    scheduleChanged();
}

bool OrganizationTabModel::performDrop(const std::string& targetPromptId, const std::string& text) {
    if (!validateDrop(text)) return false;
    // The order comes from the table as shown, so the move and the renumbering follow the current
    // filter and sort order.
    std::vector<std::string> order = shownPromptIds();

    switch (moveBefore(order, *draggedPromptId_, targetPromptId)) {
        // notFound leaves the drag state for endDrag to clear, while ontoItself ends the drag
        // here.
        case DropPlacement::notFound: return false;
        case DropPlacement::ontoItself: clearDrag(); return false;
        case DropPlacement::moved: break;
    }
    // One change for the whole renumbering: the shown prompts only, hidden ones keep theirs.
    store_.prompts.modify([&](std::vector<Prompt>& prompts) { numberInOrder(prompts, order); });
    store_.saveNow();
    clearDrag();
    return true;
}

void OrganizationTabModel::endDrag() { clearDrag(); }

void OrganizationTabModel::clearDrag() {
    draggedPromptId_.reset();
    dropTargetPromptId_.reset();
    scheduleChanged();
}

const Prompt* OrganizationTabModel::findPrompt(const std::string& promptId) const {
    // Linear scan returning a pointer into the store's library. It is only good until the library
    // changes, so callers copy the prompt before handing it to the store.
    for (const Prompt& prompt : store_.prompts.get()) {
        if (prompt.id() == promptId) return &prompt;
    }
    return nullptr;
}

void OrganizationTabModel::scheduleChanged() {
    // While a post is pending, further changes fold into it: ten calls in one handler still give a
    // single changed emit.
    if (pendingChange_.isActive()) return;
    // The zero delay moves the emit to a later loop turn instead of calling listeners now.
    pendingChange_ = loop_.postAfter(Milliseconds(0), [this] { changed.emit(); });
}

}  // namespace quorvel
