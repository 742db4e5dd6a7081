#include "library/LibraryMerge.h"

#include <algorithm>
#include <limits>
#include <map>

namespace quorvel {
namespace {

constexpr std::size_t indexOf(PromptField field) { return static_cast<std::size_t>(field); }

// Every field but the uses: a use is no change of the prompt.
bool isEdit(PromptField field) { return field != PromptField::uses; }

std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text;
}

// The fields a side edited since the base.
std::vector<std::string> editedFields(const Prompt& prompt, const LibraryBase::Entry& base) {
    std::vector<std::string> edited;
    for (const PromptField field : kPromptFields) {
        if (isEdit(field) && fieldDigest(field, prompt) != base.digests[indexOf(field)]) {
            edited.emplace_back(fieldName(field));
        }
    }
    return edited;
}

std::int64_t saturatingSum(std::int64_t first, std::int64_t second) {
    return first > std::numeric_limits<std::int64_t>::max() - second ? std::numeric_limits<std::int64_t>::max()
                                                                     : first + second;
}

// The uses of both sides: theirs, and those made here since the base.
void addUses(Prompt& merged, const Prompt& ours, std::int64_t baseCount) {
    merged.usageCount = saturatingSum(merged.usageCount, std::max<std::int64_t>(0, ours.usageCount - baseCount));
    merged.lastUsedDate = std::max(merged.lastUsedDate, ours.lastUsedDate,
                                   [](Date a, Date b) { return a.secondsSinceReferenceDate < b.secondsSinceReferenceDate; });
}

class Merger {
public:
    Merger(const LibraryBase& base, std::vector<Prompt>& theirs, const std::vector<Prompt>& ours)
        : base_(base), theirs_(theirs), ours_(ours) {
        for (Prompt& prompt : theirs_) theirsById_.try_emplace(prompt.id(), &prompt);
        for (const Prompt& prompt : ours_) oursById_.try_emplace(prompt.id(), &prompt);
    }

    MergedLibrary merge() {
        merged_.prompts.reserve(std::max(theirs_.size(), ours_.size()));
        slotIsOurs_.reserve(merged_.prompts.capacity());
        // Found before their prompts are moved into the merged library.
        std::vector<std::string> onlyTheirs;
        for (const Prompt& prompt : theirs_) {
            if (theirsById_.at(prompt.id()) == &prompt && !oursById_.contains(prompt.id())) onlyTheirs.push_back(prompt.id());
        }
        for (const Prompt& prompt : ours_) {
            if (oursById_.at(prompt.id()) == &prompt) decide(prompt.id());
        }
        for (const std::string& id : onlyTheirs) decide(id);
        keepEachQuickSlotWithOnePrompt();
        return std::move(merged_);
    }

private:
    template <typename T>
    static T* find(const std::unordered_map<std::string, T*>& index, const std::string& id) {
        const auto found = index.find(id);
        return found == index.end() ? nullptr : found->second;
    }

    void decide(const std::string& id) {
        const LibraryBase::Entry* base = base_.find(id);
        const Prompt* our = find(oursById_, id);
        Prompt* their = find(theirsById_, id);
        if (our != nullptr && their != nullptr) {
            mergeFields(*our, std::move(*their), base);
        } else if (our != nullptr) {
            keepOrDropOurs(*our, base);
        } else {
            keepOrDropTheirs(std::move(*their), base);
        }
    }

    void mergeFields(const Prompt& our, Prompt their, const LibraryBase::Entry* base) {
        if (our == their) return add(std::move(their), true);
        const Prompt theirsAsWritten = their;
        std::vector<std::string> overruled;
        for (const PromptField field : kPromptFields) {
            if (!isEdit(field) || fieldEqual(field, our, theirsAsWritten)) continue;
            const std::size_t baseDigest = base != nullptr ? base->digests[indexOf(field)] : 0;
            const bool changedHere = base == nullptr || fieldDigest(field, our) != baseDigest;
            if (!changedHere) continue;
            const bool changedThere = base == nullptr || fieldDigest(field, theirsAsWritten) != baseDigest;
            if (changedThere) overruled.emplace_back(fieldName(field));
            copyField(field, their, our);
        }
        // Without a base, which uses were made here is unknown: the larger count counts them all.
        addUses(their, our, base != nullptr ? base->usageCount : std::min(their.usageCount, our.usageCount));
        if (!overruled.empty()) conflict(our.title, joined(overruled), theirsAsWritten);
        const bool slotIsOurs = their.quickSlot == our.quickSlot;
        // Kept in case the slot goes to another prompt: what is kept aside then is theirs as written.
        if (!slotIsOurs && their.quickSlot) theirSlotHolders_.emplace(merged_.prompts.size(), theirsAsWritten);
        add(std::move(their), slotIsOurs);
    }

    // A prompt the other program does not have: added here, or deleted there.
    void keepOrDropOurs(const Prompt& our, const LibraryBase::Entry* base) {
        if (base == nullptr) return add(our, true);
        const std::vector<std::string> edited = editedFields(our, *base);
        if (edited.empty()) return;
        conflict(our.title, "its deletion, against this run's changes (" + joined(edited) + ")", std::nullopt);
        add(our, true);
    }

    // A prompt this run does not have: added there, or deleted here.
    void keepOrDropTheirs(Prompt their, const LibraryBase::Entry* base) {
        if (base == nullptr) return add(std::move(their), false);
        const std::vector<std::string> edited = editedFields(their, *base);
        if (edited.empty()) return;
        std::string title = their.title;
        conflict(std::move(title), "its changes (" + joined(edited) + "), against this run's deletion", std::move(their));
    }

    void add(Prompt prompt, bool slotIsOurs) {
        merged_.prompts.push_back(std::move(prompt));
        slotIsOurs_.push_back(slotIsOurs);
    }

    void conflict(std::string title, std::string overruled, std::optional<Prompt> theirs) {
        merged_.conflicts.push_back({std::move(title), std::move(overruled), std::move(theirs)});
    }

    // Where a quick slot ended up with this run's prompt and another program's, the other loses it.
    void keepEachQuickSlotWithOnePrompt() {
        std::map<std::int64_t, std::vector<std::size_t>> holders;
        for (std::size_t index = 0; index < merged_.prompts.size(); ++index) {
            if (const auto slot = merged_.prompts[index].quickSlot) holders[*slot].push_back(index);
        }
        for (const auto& [slot, positions] : holders) {
            const auto ours = std::find_if(positions.begin(), positions.end(),
                                           [&](std::size_t position) { return slotIsOurs_[position]; });
            if (positions.size() < 2 || ours == positions.end()) continue;
            for (const std::size_t position : positions) {
                if (slotIsOurs_[position]) continue;
                Prompt& loser = merged_.prompts[position];
                const auto asWritten = theirSlotHolders_.find(position);
                conflict(loser.title,
                         "its quick slot " + std::to_string(slot) + ", which this run gave \"" +
                             merged_.prompts[*ours].title + "\"",
                         asWritten != theirSlotHolders_.end() ? asWritten->second : loser);
                loser.quickSlot = std::nullopt;
            }
        }
    }

    const LibraryBase& base_;
    std::vector<Prompt>& theirs_;
    const std::vector<Prompt>& ours_;
    std::unordered_map<std::string, Prompt*> theirsById_;
    std::unordered_map<std::string, const Prompt*> oursById_;
    MergedLibrary merged_;
    // Whether each merged prompt's quick slot is the one this run gave it.
    std::vector<bool> slotIsOurs_;
    // The other program's versions of merged prompts whose quick slot is theirs, by position.
    std::unordered_map<std::size_t, Prompt> theirSlotHolders_;
};

}  // namespace

LibraryBase::LibraryBase(const std::vector<Prompt>& prompts) {
    entries_.reserve(prompts.size());
    for (const Prompt& prompt : prompts) {
        const auto [entry, added] = entries_.try_emplace(prompt.id());
        if (!added) continue;
        for (const PromptField field : kPromptFields) entry->second.digests[indexOf(field)] = fieldDigest(field, prompt);
        entry->second.usageCount = prompt.usageCount;
    }
}

const LibraryBase::Entry* LibraryBase::find(const std::string& id) const {
    const auto found = entries_.find(id);
    return found == entries_.end() ? nullptr : &found->second;
}

MergedLibrary mergeLibraries(const LibraryBase& base, std::vector<Prompt> theirs, const std::vector<Prompt>& ours) {
    return Merger(base, theirs, ours).merge();
}

}  // namespace quorvel
