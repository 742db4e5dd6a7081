#pragma once

#include <cstdint>

#include "common/Signal.h"

namespace quorvel {

class PromptStore;

// The palette's selection, shared by the palette view, the coordinator and the
// palette keys: which row of the store's filtered list is highlighted and how that
// last changed. Main thread only.
class PaletteController {
public:
    enum class SelectionSource { keyboard, click, programmatic };

    explicit PaletteController(PromptStore* store) : store_(store) {}
    PaletteController(const PaletteController&) = delete;
    PaletteController& operator=(const PaletteController&) = delete;

    // May lie outside the list: a click or a shrinking list can leave it there.
    Property<std::int64_t> selectedIndex{0};
    Property<bool> isVisible{false};
    // Set before selectedIndex changes, so that its observers read the new source.
    SelectionSource lastSelectionSource = SelectionSource::programmatic;

    // One row up or down within the list; nothing at all on an empty list.
    void navigateUp();
    void navigateDown();
    // A click on row `index`, taken as it is.
    void selectPrompt(std::int64_t index);

    PromptStore* store() const { return store_; }

private:
    PromptStore* store_;
};

}  // namespace quorvel
