#pragma once

#include <string>
#include <vector>

#include "library/Prompt.h"

namespace quorvel {

// A library merged from two that went apart from one they shared, prompt by prompt.
struct MergedLibrary {
    std::vector<Prompt> prompts;
    // Titles of the prompts both sides changed in different ways (or one deleted and the
    // other changed): ours went into `prompts`.
    std::vector<std::string> conflicts;
};

// Merges by prompt id: `base` is the library both started from, `theirs` another
// program's version of it, `ours` this program's. A prompt added, changed or deleted in
// `ours` since `base` keeps our version (a deletion stays deleted); every other prompt
// takes `theirs`, with its additions, changes and deletions. Our prompts keep our order;
// the prompts only `theirs` has follow in theirs.
MergedLibrary mergeLibraries(const std::vector<Prompt>& base, const std::vector<Prompt>& theirs,
                             const std::vector<Prompt>& ours);

}  // namespace quorvel
