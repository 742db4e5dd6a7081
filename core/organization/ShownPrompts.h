#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/Prompt.h"
#include "organization/OrganizationSortOrder.h"

namespace quorvel {

// The sidebar entry, and the category value, of the prompts without a category. A stored
// category of this name selects the same prompts.
inline constexpr std::string_view kUncategorizedEntry = "Uncategorized";

// What the Organization tab's table lists: none for "All Prompts", else the sidebar entry.
struct PromptTableFilter {
    std::optional<std::string> selectedCategory;
    bool showArchived = false;
    OrganizationSortOrder sortOrder = OrganizationSortOrder::manual;
};

// The positions in `library` of the prompts the table shows, in shown order:
// - "All Prompts": the library in its order, archived prompts only with showArchived;
// - "Uncategorized" or a category: its prompts that are not archived, by display order;
// then stably sorted by the sort order, so prompts it holds equal keep that order.
// Names compare as Unicode scalar values after canonical composition: no locale, no
// case folding ("Zebra" before "apple").
std::vector<std::size_t> shownPrompts(const std::vector<Prompt>& library, const PromptTableFilter& filter);

}  // namespace quorvel
