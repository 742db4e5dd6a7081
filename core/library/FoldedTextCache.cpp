#include "library/FoldedTextCache.h"

#include "common/UnicodeText.h"

namespace quorvel {

void FoldedTextCache::beginSearch(std::size_t promptCount) {
    ++search_;
    byPosition_.resize(promptCount);
}

FoldedTextCache::Entry& FoldedTextCache::entryOf(std::size_t position, const Prompt& prompt) {
    Placed& placed = byPosition_[position];
    // A prompt at a known address is the one met there before, or one that took its place
    // since; either way each text is compared with the text it was folded from.
    if (placed.prompt != &prompt) placed = {&prompt, &entries_[prompt.id()]};
    placed.entry->lastSearch = search_;
    return *placed.entry;
}

const std::string& FoldedTextCache::folded(std::size_t position, const Prompt& prompt, std::size_t field,
                                           std::string_view text) {
    Entry& entry = entryOf(position, prompt);
    if (entry.fields.size() <= field) entry.fields.resize(field + 1);
    FoldedField& kept = entry.fields[field];
    if (kept.source != text) {
        kept.source = text;
        foldForMatching(text, kept.folded);
    }
    return kept.folded;
}

void FoldedTextCache::endSearch() {
    if (entries_.size() <= 2 * byPosition_.size()) return;
    std::erase_if(entries_, [this](const auto& item) { return item.second.lastSearch != search_; });
    byPosition_.assign(byPosition_.size(), Placed{});
}

}  // namespace quorvel
