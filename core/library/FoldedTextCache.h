#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "library/Prompt.h"

namespace quorvel {

// The prompts' search texts lowercased and composed (foldForMatching), kept from one
// search to the next: folding through ICU costs far more than searching, and typing
// searches the same texts at every keystroke. A folded text is kept under its prompt's
// identifier and field number together with the text it came from, so a prompt whose
// text changed is folded again. Main thread only.
class FoldedTextCache {
public:
    // Starts a search over a list of `promptCount` prompts.
    void beginSearch(std::size_t promptCount);
    // `text`, field number `field` of `prompt`, folded; folds it only when it is new.
    // `position` is the prompt's place in the searched list: the palette searches the same
    // list at every keystroke, so the prompt met there last time leads to its texts
    // without a lookup.
    const std::string& folded(std::size_t position, const Prompt& prompt, std::size_t field, std::string_view text);
    // Drops the texts of prompts this search did not read once they outnumber the list,
    // so deleted prompts do not stay.
    void endSearch();

    // Prompts with folded texts kept.
    std::size_t promptCount() const { return entries_.size(); }

private:
    struct FoldedField {
        std::string source;
        std::string folded;
    };
    struct Entry {
        std::vector<FoldedField> fields;
        std::uint64_t lastSearch = 0;
    };

    struct Placed {
        const Prompt* prompt = nullptr;
        Entry* entry = nullptr;
    };

    Entry& entryOf(std::size_t position, const Prompt& prompt);

    // Under the prompt identifier; entries never move, so `byPosition_` may point at them.
    std::unordered_map<std::string, Entry> entries_;
    std::vector<Placed> byPosition_;
    std::uint64_t search_ = 0;
};

}  // namespace quorvel
