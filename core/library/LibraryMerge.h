#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "library/Prompt.h"
#include "library/PromptFields.h"

namespace quorvel {

// The library both sides of a merge started from, as much as the merge needs of it: each
// prompt's fields as digests, and its use count. Far smaller than the prompts themselves.
class LibraryBase {
public:
    struct Entry {
        std::array<std::size_t, kPromptFields.size()> digests{};
        std::int64_t usageCount = 0;
    };

    // No library at all: every prompt is new to it.
    LibraryBase() = default;
    // The first prompt with each id, as the library finds prompts by id.
    explicit LibraryBase(const std::vector<Prompt>& prompts);

    const Entry* find(const std::string& id) const;

private:
    std::unordered_map<std::string, Entry> entries_;
};

// A prompt both sides changed in different ways: this run's version went into the
// merged library, and `overruled` says what of the other program's did not.
struct MergeConflict {
    std::string title;  // this run's, or the other program's where it was deleted here
    std::string overruled;
    std::optional<Prompt> theirs;  // the other program's version; none where it deleted the prompt
};

// A library merged from two that went apart from one they shared.
struct MergedLibrary {
    std::vector<Prompt> prompts;
    std::vector<MergeConflict> conflicts;
};

// Merges by prompt id and then field by field: `base` is the library both started from,
// `theirs` another program's version of it, `ours` this run's. Each field of a prompt takes
// our value where we changed it since `base`, and theirs otherwise; a prompt added on one
// side is kept, one deleted on one side is deleted. Uses add up: the count is theirs plus
// the uses made here since `base`, the last use the later one. A conflict is a field both
// sides changed to different values, or a prompt deleted on one side and changed on the
// other (a use is no change): ours wins. A quick slot that ends up with two prompts stays
// with the one this run gave it; the other loses it, as in a conflict. Our prompts keep
// our order; the prompts only `theirs` has follow in theirs.
MergedLibrary mergeLibraries(const LibraryBase& base, std::vector<Prompt> theirs, const std::vector<Prompt>& ours);

}  // namespace quorvel
