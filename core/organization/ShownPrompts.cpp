/*
 * Works out which prompts of the library the Organization table lists, and in what order, as
 * positions into the library rather than copies. shownPrompts first filters by archive state, and
 * by category when one is selected. It then hands the positions to sortBy, which picks a
 * comparison for the chosen order and runs a stable sort over the positions. Name order builds its
 * keys once, through nameKeys. Because every pass is stable, the order positions had before a pass
 * decides the order of prompts that pass holds equal.
 */
#include "organization/ShownPrompts.h"

#include <algorithm>

#include "common/UnicodeText.h"

namespace quorvel {
namespace {

using Positions = std::vector<std::size_t>;

// Titles in canonical composed form; ASCII titles (most of them) are their own key.
// UTF-8 bytes compared as unsigned values order texts by their scalar values.
std::vector<std::string> nameKeys(const std::vector<Prompt>& library, const Positions& positions) {
    // Sized to the whole library so that keys are looked up by library position; only the listed
    // positions get a key, and the sort never reads the others.
    std::vector<std::string> keys(library.size());
    for (const std::size_t position : positions) {
        const std::string& title = library[position].title;
        keys[position] = isAscii(title) ? title : canonicalForm(title);
    }
    return keys;
}

template <typename Less>
void sortStably(Positions& positions, const std::vector<Prompt>& library, Less less) {
    std::stable_sort(positions.begin(), positions.end(),
                     [&](std::size_t a, std::size_t b) { return less(library[a], library[b]); });
}

// No order breaks ties itself, so equal keys keep the order positions had on entry. Manual and
// name put the smallest value first; created date, last use and usage put the largest first.
void sortBy(OrganizationSortOrder order, Positions& positions, const std::vector<Prompt>& library) {
    switch (order) {
        case OrganizationSortOrder::manual:
            sortStably(positions, library,
                       [](const Prompt& a, const Prompt& b) { return a.displayOrder < b.displayOrder; });
            return;
        case OrganizationSortOrder::name: {
            // The keys are computed once here rather than inside the comparator, which runs on
            // every comparison.
            const std::vector<std::string> keys = nameKeys(library, positions);
            std::stable_sort(positions.begin(), positions.end(),
                             [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
            return;
        }
        case OrganizationSortOrder::dateCreated:
            sortStably(positions, library,
                       [](const Prompt& a, const Prompt& b) { return a.createdDate > b.createdDate; });
            return;
        case OrganizationSortOrder::lastUsed:
            sortStably(positions, library,
                       [](const Prompt& a, const Prompt& b) { return a.lastUsedDate > b.lastUsedDate; });
            return;
        case OrganizationSortOrder::usage:
            sortStably(positions, library,
                       [](const Prompt& a, const Prompt& b) { return a.usageCount > b.usageCount; });
            return;
    }
}

bool isInCategory(const Prompt& prompt, const std::optional<std::string>& category) {
    // A prompt with a category never matches the no-category filter, and a prompt without one
    // never matches a named category. When both lack one it matches; otherwise the two names are
    // compared canonically.
    if (prompt.category.has_value() != category.has_value()) return false;
    return !category || canonicallyEqual(*prompt.category, *category);
}

}  // namespace

std::vector<std::size_t> shownPrompts(const std::vector<Prompt>& library, const PromptTableFilter& filter) {
    Positions shown;
    shown.reserve(library.size());
    // All Prompts starts from library order, so the later stable sort keeps library order among
    // prompts it holds equal.
    if (!filter.selectedCategory) {
        for (std::size_t i = 0; i < library.size(); ++i) {
            if (filter.showArchived || !library[i].isArchived) shown.push_back(i);
        }
    } else {
        // "Uncategorized" lists the prompts without a category, also when a category has that name.
        const std::optional<std::string> category =
            *filter.selectedCategory == kUncategorizedEntry ? std::nullopt : filter.selectedCategory;
        for (std::size_t i = 0; i < library.size(); ++i) {
            // Category views leave out archived prompts whatever showArchived says.
            if (!library[i].isArchived && isInCategory(library[i], category)) shown.push_back(i);
        }
        // Display order first, so that under another sort order prompts with equal keys stay in
        // display order; when the chosen order is manual too, the second pass changes nothing.
        sortBy(OrganizationSortOrder::manual, shown, library);
    }
    sortBy(filter.sortOrder, shown, library);
    return shown;
}

}  // namespace quorvel
