#pragma once

#include <optional>
#include <vector>

#include "library/Prompt.h"
#include "library/PromptSearchService.h"

namespace quorvel {

// The prompt quick slot 1 pastes: its last holder in library order, archived ones included.
inline std::optional<Prompt> slotOnePrompt(const std::vector<Prompt>& prompts) {
    const std::map<std::int64_t, Prompt> slots = PromptSearchService::quickSlotPrompts(prompts);
    const auto found = slots.find(1);
    if (found == slots.end()) return std::nullopt;
    return found->second;
}

}  // namespace quorvel
