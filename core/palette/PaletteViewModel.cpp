/*
 * Drives the palette view from the prompt store, the controller and the settings. The constructor
 * copies the store's filtered list into rows_ and subscribes to the library, the sort mode, the
 * search text and the selection. rows_ and the view's signals follow those values until retire
 * drops the subscriptions. Everything the view reads is computed on demand from that state. User
 * actions go to the store, to the controller, or to the host's actions; an insert action receives
 * a copy of the chosen prompt. The sort toggle saves the new mode and shows a toast, which a timer
 * on the main loop hides.
 */
#include "palette/PaletteViewModel.h"

#include <utility>

#include "common/UnicodeText.h"
#include "foundation/AnalyticsService.h"
#include "foundation/AppSettings.h"
#include "foundation/KeyboardShortcut.h"
#include "foundation/LogService.h"
#include "library/PromptStore.h"
#include "palette/PaletteController.h"

namespace quorvel {
namespace {

std::string displayName(PaletteSortMode mode) { return mode == PaletteSortMode::smart ? "Smart" : "Manual"; }

}  // namespace

PaletteViewModel::PaletteViewModel(PromptStore& store, PaletteController& controller, AppSettings& settings,
                                   MainLoop& loop, Actions actions, ShortcutLabel shortcutLabel)
    : store_(store),
      controller_(controller),
      settings_(settings),
      loop_(loop),
      actions_(std::move(actions)),
      shortcutLabel_(std::move(shortcutLabel)) {
    // Filled before subscribing, so the view has rows even if none of the watched values ever
    // changes.
    refreshRows();
    // Each handler captures this; clearing subscriptions_ in retire is what stops these callbacks
    // from reaching the model.
    subscriptions_.push_back(store_.prompts.changed.connect([this](const auto&) { refreshRows(); }));
    subscriptions_.push_back(store_.paletteSortMode.changed.connect([this](const auto&) { refreshRows(); }));
    subscriptions_.push_back(
        store_.searchText.changed.connect([this](const std::string& text) { searchTextDidChange(text); }));
    subscriptions_.push_back(
        controller_.selectedIndex.changed.connect([this](std::int64_t index) { selectionDidChange(index); }));
}

const std::string& PaletteViewModel::searchText() const { return store_.searchText.get(); }

std::int64_t PaletteViewModel::selectedIndex() const { return controller_.selectedIndex.get(); }

FontSize PaletteViewModel::fontSize() const { return settings_.fontSize(); }

// The checks run in a fixed order. Any row means the list. With no rows, an empty library is first
// use even while a search is typed. After that, a non-empty search means no results, and anything
// else is the empty state.
PaletteViewModel::Body PaletteViewModel::body() const {
    if (!rows_.empty()) return Body::list;
    if (store_.prompts.get().empty()) return Body::firstUse;
    if (!store_.searchText.get().empty()) return Body::noResults;
    return Body::empty;
}

// None when the host gave no new-prompt action, or when the shortcut table binds nothing to
// newPrompt.
std::optional<std::string> PaletteViewModel::newPromptShortcutLabel() const {
    if (!hasNewPromptAction()) return std::nullopt;
    const ShortcutMap& table = settings_.shortcuts.get();
    const auto found = table.find(ShortcutAction::newPrompt);
    if (found == table.end()) return std::nullopt;
    return shortcutLabel_(found->second);
}

std::optional<std::string> PaletteViewModel::firstUseShortcutText() const {
    const auto label = newPromptShortcutLabel();
    if (!label) return std::nullopt;
    return "or press " + *label;
}

std::string PaletteViewModel::noResultsMessage() const { return "No prompts match \"" + searchText() + "\""; }

std::optional<std::string> PaletteViewModel::noResultsShortcutText() const {
    const auto label = newPromptShortcutLabel();
    if (!label) return std::nullopt;
    return "Press " + *label + " to create a new prompt";
}

// Navigate appears only when both up and down are bound, and then shows both keys; each other hint
// appears on its own binding alone.
std::vector<PaletteViewModel::KeyHint> PaletteViewModel::keyHints() const {
    const ShortcutMap& table = settings_.shortcuts.get();
    const auto label = [&](ShortcutAction action) -> std::optional<std::string> {
        const auto found = table.find(action);
        if (found == table.end()) return std::nullopt;
        return shortcutLabel_(found->second);
    };
    std::vector<KeyHint> hints;
    const auto up = label(ShortcutAction::navigateUp);
    const auto down = label(ShortcutAction::navigateDown);
    if (up && down) hints.push_back({{*up, *down}, "Navigate"});
    if (const auto insert = label(ShortcutAction::insertPrompt)) hints.push_back({{*insert}, "Insert"});
    if (const auto create = label(ShortcutAction::newPrompt)) hints.push_back({{*create}, "New"});
    if (const auto close = label(ShortcutAction::closePalette)) hints.push_back({{*close}, "Close"});
    return hints;
}

// Counts the listed rows, not the whole library.
std::string PaletteViewModel::countText() const { return std::to_string(rows_.size()) + " enhancements"; }

PaletteViewModel::SortButton PaletteViewModel::sortButton() const {
    const PaletteSortMode mode = store_.paletteSortMode.get();
    const std::string name = displayName(mode);
    // Manual mode gets the numbered-list icon and the accent; smart mode gets the sparkles icon
    // without the accent.
    return SortButton{mode == PaletteSortMode::manual ? "list.number" : "sparkles", mode == PaletteSortMode::manual,
                      "Sort mode: " + name + " - Click to toggle between Smart (frecency) and Manual ordering",
                      "Currently " + name, "Switch between smart and manual prompt ordering"};
}

std::string PaletteViewModel::rowAccessibilityLabel(const Prompt& prompt) {
    const std::size_t count = prompt.variables.size();
    // 0 gives "no variables", 1 gives "1 variable" and 3 gives "3 variables".
    const std::string variables =
        count == 0 ? "no variables" : std::to_string(count) + " variable" + (count == 1 ? "" : "s");
    // Empty content adds nothing after the variables part.
    const std::string content = prompt.content.empty() ? "" : ". Content: " + prompt.content;
    return prompt.title + ", " + variables + content;
}

std::string PaletteViewModel::rowAccessibilityHint(bool selected) {
    return selected ? "Press Enter to insert this prompt" : "Press up or down arrow to select, Enter to insert";
}

std::string PaletteViewModel::rowIdentifier(const Prompt& prompt) { return "prompt-row-" + prompt.id(); }

void PaletteViewModel::appear() {
    // The source is set to programmatic before the index, so selectionDidChange does not scroll
    // for this reset.
    controller_.lastSelectionSource = PaletteController::SelectionSource::programmatic;
    controller_.selectedIndex.set(0);
    controller_.isVisible.set(true);
    focusSearchField.emit();
}

void PaletteViewModel::setSearchText(std::string text) {
    // Only a different text reaches the store, whose change then runs searchTextDidChange through
    // the subscription.
    if (text != store_.searchText.get()) store_.searchText.set(std::move(text));
}

void PaletteViewModel::searchTextDidChange(const std::string& text) {
    // Rows are refreshed before tracking, so results_count counts the new list.
    refreshRows();
    // Length is counted in characters through characterCount, not in bytes; queries shorter than
    // two characters are not tracked.
    const std::size_t length = characterCount(text);
    if (length < 2) return;
    AnalyticsService::shared().track(AnalyticsEvent::searchPerformed,
                                     {{"query_length", static_cast<std::int64_t>(length)},
                                      {"results_count", static_cast<std::int64_t>(rows_.size())}});
}

void PaletteViewModel::refreshRows() {
    rows_ = store_.filteredPrompts();
    rowsChanged.emit();
}

void PaletteViewModel::selectionDidChange(std::int64_t index) {
    selectionChanged.emit(index);
    // selectionChanged fires for every source, but only keyboard moves scroll, and only to an
    // index that is a row.
    if (controller_.lastSelectionSource != PaletteController::SelectionSource::keyboard) return;
    if (index >= 0 && index < static_cast<std::int64_t>(rows_.size())) scrollToRow.emit(index);
}

void PaletteViewModel::toggleSortMode() {
    const PaletteSortMode oldMode = store_.paletteSortMode.get();
    const PaletteSortMode newMode =
        oldMode == PaletteSortMode::smart ? PaletteSortMode::manual : PaletteSortMode::smart;
    // Tracked before the mode is set, using the old mode read above.
    AnalyticsService::shared().track(AnalyticsEvent::sortModeChanged, {{"old_mode", std::string(rawValue(oldMode))},
                                                                       {"new_mode", std::string(rawValue(newMode))}});
    // Setting the mode refreshes rows through the subscription; savePreferences then stores the
    // new mode.
    store_.paletteSortMode.set(newMode);
    store_.savePreferences();
    if (newMode == PaletteSortMode::smart) {
        toast_.icon = "sparkles";
        toast_.message = "Smart search enabled, sort by frequency and recency";
    } else {
        toast_.icon = "list.number";
        toast_.message = "Manual sort enabled, set your custom sort in settings";
    }
    setToastVisible(true);
    // Each toggle hides the toast 2 s later, also a toast shown by a later toggle.
    std::erase_if(toastHides_, [](const TimerHandle& hide) { return !hide.isActive(); });
    // The hide captures this; keeping its handle lets the model's destruction cancel a pending
    // hide.
    toastHides_.push_back(loop_.postAfter(kToastDuration, [this] { setToastVisible(false); }));
}

bool PaletteViewModel::animatesTransitions() const { return settings_.enableAnimations.get(); }

void PaletteViewModel::setToastVisible(bool visible) {
    toast_.visible = visible;
    toastChanged.emit();
}

void PaletteViewModel::submit() {
    // No store behind the controller means there is nothing to insert.
    if (!controller_.store()) return;
    const std::int64_t index = controller_.selectedIndex.get();
    // The selection may lie outside the rows after a click or a shrunk list, so it is checked
    // here.
    if (index < 0 || index >= static_cast<std::int64_t>(rows_.size())) return;
    // The insertion may hide the palette and change the library: hand over a copy.
    const Prompt chosen = *rows_[static_cast<std::size_t>(index)];
    if (actions_.onInsert) actions_.onInsert(chosen);
}

void PaletteViewModel::clickRow(std::int64_t index, int clickCount) {
    logDebug("ClickableRow mouseDown: clickCount=" + std::to_string(clickCount), LogCategory::ui);
    // Third and later clicks of a series do nothing.
    if (clickCount != 1 && clickCount != 2) return;
    if (index < 0 || index >= static_cast<std::int64_t>(rows_.size())) return;
    const Prompt& prompt = *rows_[static_cast<std::size_t>(index)];
    const std::string where = std::to_string(index) + ", prompt '" + prompt.title + "'";
    if (clickCount == 1) {
        logDebug("ClickableRow: Executing single-click action", LogCategory::ui);
        logDebug("PaletteView: Single-click callback for index " + where, LogCategory::ui);
        // Goes through the controller, which marks the source as click, so selectionDidChange does
        // not scroll.
        controller_.selectPrompt(index);
        return;
    }
    logDebug("ClickableRow: Executing double-click action", LogCategory::ui);
    logDebug("PaletteView: Double-click callback for index " + where + " - calling onInsert", LogCategory::ui);
    // The insertion may hide the palette and change the library: hand over a copy.
    const Prompt chosen = prompt;
    if (actions_.onInsert) actions_.onInsert(chosen);
}

void PaletteViewModel::createNewPrompt() {
    if (actions_.onNewPrompt) actions_.onNewPrompt();
}

void PaletteViewModel::retire() {
    // Subscriptions go first, so later store changes cannot refill rows_; rowsChanged then tells
    // the view its list is empty.
    subscriptions_.clear();
    rows_.clear();
    rowsChanged.emit();
}

}  // namespace quorvel
