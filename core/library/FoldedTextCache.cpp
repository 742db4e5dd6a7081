#include "library/FoldedTextCache.h"

#include "common/UnicodeText.h"

namespace quorvel {

void FoldedTextCache::beginSearch(std::size_t promptCount) {
    ++search_;
    listSize_ = promptCount;
    lastPrompt_ = nullptr;
    lastEntry_ = nullptr;
}

FoldedTextCache::Entry& FoldedTextCache::entryOf(const Prompt& prompt) {
    if (&prompt != lastPrompt_) {
        lastPrompt_ = &prompt;
        lastEntry_ = &entries_[prompt.id()];
        lastEntry_->lastSearch = search_;
    }
    return *lastEntry_;
}

const std::string& FoldedTextCache::folded(const Prompt& prompt, std::size_t field, std::string_view text) {
    Entry& entry = entryOf(prompt);
    if (entry.fields.size() <= field) entry.fields.resize(field + 1);
    FoldedField& kept = entry.fields[field];
    if (kept.source != text) {
        kept.source = text;
        foldForMatching(text, kept.folded);
    }
    return kept.folded;
}

void FoldedTextCache::endSearch() {
    if (entries_.size() <= 2 * listSize_) return;
    std::erase_if(entries_, [this](const auto& item) { return item.second.lastSearch != search_; });
    lastPrompt_ = nullptr;
    lastEntry_ = nullptr;
}

}  // namespace quorvel
