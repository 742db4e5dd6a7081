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
    const std::string& folded(const Prompt& prompt, std::size_t field, std::string_view text);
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

    Entry& entryOf(const Prompt& prompt);

    std::unordered_map<std::string, Entry> entries_;
    std::uint64_t search_ = 0;
    std::size_t listSize_ = 0;
    // The prompt read last and its entry: a prompt's fields are read one after another.
    const Prompt* lastPrompt_ = nullptr;
    Entry* lastEntry_ = nullptr;
};

}  // namespace quorvel
