#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "library/Prompt.h"

namespace quorvel {

// Manual reordering by drag and drop: the dragged prompt lands immediately before the
// prompt it is dropped on, whether it moves up or down.
enum class DropPlacement {
    moved,
    ontoItself,  // dropped on its own row: nothing moves
    notFound,    // the dragged or the target prompt is not in the list
};

// Moves `draggedId` before `targetId` in `ids` (first occurrences); unchanged unless moved.
DropPlacement moveBefore(std::vector<std::string>& ids, std::string_view draggedId, std::string_view targetId);

// Numbers the first prompt of each id 0, 1, 2 ... in the order of `orderedIds`; ids
// without a prompt are skipped, and prompts not named keep their display order.
void numberInOrder(std::vector<Prompt>& library, const std::vector<std::string>& orderedIds);

}  // namespace quorvel
