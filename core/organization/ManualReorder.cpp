/*
 * Does the drag-and-drop reorder in two steps. moveBefore reorders a plain list of ids, and
 * numberInOrder then writes that list's order into the prompts' displayOrder values.
 */
#include "organization/ManualReorder.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace quorvel {

DropPlacement moveBefore(std::vector<std::string>& ids, std::string_view draggedId, std::string_view targetId) {
    const auto from = std::find(ids.begin(), ids.end(), draggedId);
    const auto to = std::find(ids.begin(), ids.end(), targetId);
    if (from == ids.end() || to == ids.end()) return DropPlacement::notFound;
    if (from == to) return DropPlacement::ontoItself;
    // Rotating the range between them puts the dragged id just before the target.
    if (from < to) {
        // Dragging down: with [A,B,C,D], moving A before D rotates [A,B,C] into [B,C,A], giving
        // [B,C,A,D].
        std::rotate(from, from + 1, to);
    } else {
        // Dragging up: moving D before B rotates [B,C,D] into [D,B,C], giving [A,D,B,C].
        std::rotate(to, from, from + 1);
    }
    return DropPlacement::moved;
}

void numberInOrder(std::vector<Prompt>& library, const std::vector<std::string>& orderedIds) {
    std::unordered_map<std::string_view, std::size_t> firstPosition;
    firstPosition.reserve(library.size());
    // try_emplace keeps the first position of an id that occurs twice, so only that prompt is
    // numbered.
    for (std::size_t i = 0; i < library.size(); ++i) firstPosition.try_emplace(library[i].id(), i);
    std::int64_t order = 0;
    for (const std::string& id : orderedIds) {
        const auto found = firstPosition.find(id);
        if (found != firstPosition.end()) library[found->second].displayOrder = order;
        // The counter advances even for unknown ids. With [X, missing, Y], X gets 0 and Y gets 2.
        ++order;
    }
}

}  // namespace quorvel
