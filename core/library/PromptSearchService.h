#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/PaletteSortMode.h"
#include "library/Prompt.h"
#include "platform/Clock.h"
#include "platform/Date.h"

namespace quorvel {

// Turns the library's prompt list (in library order) into the lists the program shows:
// the palette's filtered and ordered list, the quick-slot map, the recent prompts and the
// prompts of one category. No state beyond the clock; never changes its input. Main thread only.
class PromptSearchService {
public:
    static constexpr double kTieThreshold = 0.0001;
    static constexpr std::size_t kRecentPromptCount = 5;

    explicit PromptSearchService(const Clock& clock) : clock_(clock) {}

    // The palette's list: archived prompts left out; with a search text (used as typed,
    // "#tag", "mode:placement" and "category:name" prefixes understood) the matches in
    // frecency order, otherwise every prompt in `sortMode`'s order.
    std::vector<Prompt> filterPrompts(const std::vector<Prompt>& prompts, std::string_view searchText,
                                      PaletteSortMode sortMode) const;
    // The prompts in `sortMode`'s order: frecency (ties within kTieThreshold by display
    // order) or display order, both stable.
    std::vector<Prompt> applySortMode(const std::vector<Prompt>& prompts, PaletteSortMode sortMode) const;

    // 10 points per use, plus up to 100 for a use within the last 100 hours.
    static double frecencyScore(const Prompt& prompt, Date now);

    // Slot number (1...9) to the last prompt in library order that holds it, archived ones included.
    static std::map<std::int64_t, Prompt> quickSlotPrompts(const std::vector<Prompt>& prompts);
    // The five most recently used prompts, newest first; equal dates keep library order.
    static std::vector<Prompt> recentPrompts(const std::vector<Prompt>& prompts);
    // The prompts of `category` (none: those without a category) that are not archived,
    // by display order.
    static std::vector<Prompt> promptsInCategory(const std::vector<Prompt>& prompts,
                                                 const std::optional<std::string>& category);

private:
    // Orders the prompts the pointers refer to, logging as applySortMode does.
    void order(std::vector<const Prompt*>& prompts, PaletteSortMode sortMode) const;

    const Clock& clock_;
};

}  // namespace quorvel
