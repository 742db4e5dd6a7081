/*
 * Moves the palette's highlighted row in answer to keys and clicks, recording the source of each
 * change before it sets selectedIndex. Keyboard moves are bounded by the length of the store's
 * filtered list, read afresh on each move; clicks are not bounded.
 */
#include "palette/PaletteController.h"

#include <algorithm>
#include <string>

#include "foundation/LogService.h"
#include "library/PromptStore.h"

namespace quorvel {
namespace {

// A missing store counts as an empty list, so navigation then does nothing.
std::int64_t listedCount(const PromptStore* store) {
    return store ? static_cast<std::int64_t>(store->filteredPrompts().size()) : 0;
}

}  // namespace

void PaletteController::navigateUp() {
    if (listedCount(store_) == 0) return;
    lastSelectionSource = SelectionSource::keyboard;
    // Clamps at the first row; an index already past the end only drops by one, for example from 7
    // to 6 on a three-row list.
    selectedIndex.set(std::max<std::int64_t>(0, selectedIndex.get() - 1));
    logDebug("Navigate up to: " + std::to_string(selectedIndex.get()), LogCategory::ui);
}

void PaletteController::navigateDown() {
    const std::int64_t count = listedCount(store_);
    if (count == 0) return;
    lastSelectionSource = SelectionSource::keyboard;
    // Clamps at the last row: with 3 rows, index 2 stays 2, and an index already beyond, say 7, is
    // pulled back to 2.
    selectedIndex.set(std::min(selectedIndex.get() + 1, count - 1));
    logDebug("Navigate down to: " + std::to_string(selectedIndex.get()), LogCategory::ui);
}

void PaletteController::selectPrompt(std::int64_t index) {
    logDebug("PaletteController: Selecting prompt at index " + std::to_string(index) +
                 " (previous: " + std::to_string(selectedIndex.get()) + ")",
             LogCategory::ui);
    // No bound check here, unlike navigation: the index may lie outside the list, and readers such
    // as submit check it themselves.
    lastSelectionSource = SelectionSource::click;
    selectedIndex.set(index);
}

}  // namespace quorvel
