#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/FoldedTextCache.h"
#include "library/PaletteSortMode.h"
#include "library/Prompt.h"
#include "platform/Clock.h"
#include "platform/Date.h"
#include "platform/Preferences.h"

namespace quorvel {

// Prompts of a list owned elsewhere, in some order.
using PromptRefs = std::vector<const Prompt*>;

// Turns the library's prompt list (in library order) into the lists the program shows:
// the palette's filtered and ordered list, the quick-slot map, the recent prompts and the
// prompts of one category. Never changes its input; keeps nothing between calls but the
// folded search texts of the prompts it has searched. Main thread only.
// Every ordering is logged; the lines of each comparison and each filter step only while
// the "debugMode" setting is on, since at every keystroke they would push everything
// else out of the log.
class PromptSearchService {
public:
    static constexpr double kTieThreshold = 0.0001;
    static constexpr std::size_t kRecentPromptCount = 5;

    PromptSearchService(const Clock& clock, const Preferences& preferences)
        : clock_(clock), preferences_(preferences) {}

    // The palette's list: archived prompts left out; with a search text (used as typed,
    // "#tag", "mode:placement" and "category:name" prefixes understood) the matches in
    // frecency order, otherwise every prompt in `sortMode`'s order.
    // The palette asks for it on every keystroke, so it points into `prompts` instead of
    // copying them: the pointers are valid while that list is neither changed nor destroyed.
    PromptRefs filterPrompts(const std::vector<Prompt>& prompts, std::string_view searchText,
                             PaletteSortMode sortMode) const;
    // The same prompts in `sortMode`'s order: frecency (ties within kTieThreshold by
    // display order) or display order, both stable.
    PromptRefs applySortMode(PromptRefs prompts, PaletteSortMode sortMode) const;

    // 10 points per use, plus up to 100 for a use within the last 100 hours.
    static double frecencyScore(const Prompt& prompt, Date now);

    // Slot number to the last prompt in library order that holds it, archived ones included:
    // the one its shortcut, the tray menu and the settings show.
    static std::map<std::int64_t, Prompt> quickSlotPrompts(const std::vector<Prompt>& prompts);
    // The five most recently used prompts, newest first; equal dates keep library order.
    static std::vector<Prompt> recentPrompts(const std::vector<Prompt>& prompts);
    // The prompts of `category` (none: those without a category) that are not archived,
    // by display order.
    static std::vector<Prompt> promptsInCategory(const std::vector<Prompt>& prompts,
                                                 const std::optional<std::string>& category);

private:
    bool isDebugMode() const;

    const Clock& clock_;
    const Preferences& preferences_;
    mutable FoldedTextCache foldedTexts_;
};

}  // namespace quorvel
