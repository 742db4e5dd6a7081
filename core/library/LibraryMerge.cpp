#include "library/LibraryMerge.h"

#include "library/DuplicateIds.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <map>

namespace quorvel {
namespace {

constexpr std::size_t indexOf(PromptField field) { return static_cast<std::size_t>(field); }

// Every field but the uses: a use is no change of the prompt.
bool isEdit(PromptField field) { return field != PromptField::uses; }

using FieldChanged = std::function<bool(PromptField)>;

std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text;
}

// The fields a side edited since the base.
std::vector<std::string> editedFields(const FieldChanged& changed) {
    std::vector<std::string> edited;
    for (const PromptField field : kPromptFields) {
        if (isEdit(field) && changed(field)) edited.emplace_back(fieldName(field));
    }
    return edited;
}

// What a conflict of the other program's changes (`edited`) with this run's deletion overruled.
std::string changesAgainstDeletion(const std::vector<std::string>& edited) {
    return "its changes (" + joined(edited) + "), against this run's deletion";
}

constexpr std::int64_t kMostUses = std::numeric_limits<std::int64_t>::max();

// The uses counted since `before`, none where the count went down; at most the largest count.
std::int64_t usesSince(std::int64_t before, std::int64_t now) {
    if (now <= before) return 0;
    const std::uint64_t uses = static_cast<std::uint64_t>(now) - static_cast<std::uint64_t>(before);
    return uses > static_cast<std::uint64_t>(kMostUses) ? kMostUses : static_cast<std::int64_t>(uses);
}

// `count` and `uses` more, stopping at the largest count.
std::int64_t withUses(std::int64_t count, std::int64_t uses) {
    return count > kMostUses - uses ? kMostUses : count + uses;
}

// Gives `merged`, which starts as their version, the fields changed here, and the uses
// made here since the base on top of theirs; answers the fields both sides changed to
// different values, where ours won.
std::vector<std::string> mergeFields(Prompt& merged, const Prompt& our, std::int64_t baseUsageCount,
                                     const FieldChanged& changedHere, const FieldChanged& changedThere) {
    const Prompt their = merged;
    std::vector<std::string> overruled;
    for (const PromptField field : kPromptFields) {
        if (!isEdit(field) || fieldEqual(field, our, their) || !changedHere(field)) continue;
        if (changedThere(field)) overruled.emplace_back(fieldName(field));
        copyField(field, merged, our);
    }
    merged.usageCount = withUses(merged.usageCount, usesSince(baseUsageCount, our.usageCount));
    merged.takeLastUse(our.lastUsedDate);
    return overruled;
}

// Whether a prompt's field differs from the base's digest of it; every field of a prompt
// the base lacks does.
FieldChanged changedSince(const LibraryBase::Entry* base, const Prompt& prompt) {
    return [base, &prompt](PromptField field) {
        return base == nullptr || fieldDigest(field, prompt) != base->digests[indexOf(field)];
    };
}

FieldChanged changedFrom(const Prompt& saved, const Prompt& prompt) {
    return [&saved, &prompt](PromptField field) { return !fieldEqual(field, saved, prompt); };
}

// Where the quick slot a prompt holds in the merged library comes from: the other
// program gave it, this run did, or both sides kept the one the base gave it.
enum class SlotFrom { there, here, bothSides };

class Merger {
public:
    Merger(const LibraryBase& base, const TheirLibrary& theirs, const std::vector<Prompt>& ours)
        : base_(base), theirs_(theirs), ours_(ours) {
        for (const Prompt& prompt : theirs_.changed) theirChanges_.try_emplace(prompt.id(), &prompt);
    }

    MergedLibrary merge() {
        std::unordered_set<std::string_view> ourIds;
        for (const Prompt& prompt : ours_) {
            if (ourIds.insert(prompt.id()).second) mergeOurs(prompt);
        }
        for (const Prompt& prompt : theirs_.changed) {
            if (!ourIds.contains(prompt.id()) && theirChanges_.at(prompt.id()) == &prompt) mergeTheirsOnly(prompt);
        }
        keepEachQuickSlotWithOnePrompt();
        merged_.report.everyPromptDeleted = theirs_.ids.empty() && !theirs_.unreadWithoutId;
        return std::move(merged_);
    }

private:
    void mergeOurs(const Prompt& our) {
        const LibraryBase::Entry* base = base_.find(our.id());
        const auto their = theirChanges_.find(our.id());
        if (their != theirChanges_.end()) return mergeBoth(our, *their->second, base);
        // Theirs is the base's version: ours stands, unless they deleted it.
        if (theirs_.ids.contains(our.id()) || theirs_.unreadWithoutId) return holdSlot(our, base);
        if (base == nullptr) return holdSlot(our, base);
        const FieldChanged changedHere = changedSince(base, our);
        const std::vector<std::string> edited = editedFields(changedHere);
        if (edited.empty()) {
            if (theirs_.ids.empty() || changedHere(PromptField::uses)) merged_.report.deleted.push_back(our);
            return change(our, std::nullopt);
        }
        conflict(our.title, "its deletion, against this run's changes (" + joined(edited) + ")", std::nullopt);
        holdSlot(our, base);
    }

    void mergeBoth(const Prompt& our, const Prompt& their, const LibraryBase::Entry* base) {
        Prompt merged = their;
        // Without a base, which uses were made here is unknown: the larger count counts them all.
        const std::int64_t baseUsageCount = base != nullptr ? base->usageCount : std::min(their.usageCount, our.usageCount);
        const auto overruled =
            mergeFields(merged, our, baseUsageCount, changedSince(base, our), changedSince(base, their));
        if (!overruled.empty()) conflict(our.title, joined(overruled), their);
        const SlotFrom slot = merged.quickSlot != our.quickSlot ? SlotFrom::there : slotOf(our, base);
        if (merged == our) return holdSlot(our, base);
        change(our, std::move(merged), &their, slot);
    }

    // A prompt this run does not have: added there, or deleted here.
    void mergeTheirsOnly(const Prompt& their) {
        const LibraryBase::Entry* base = base_.find(their.id());
        if (base == nullptr) {
            merged_.changes.push_back({their.id(), nullptr, 0, their, std::nullopt});
            holders_.push_back({merged_.changes.size() - 1, &their, SlotFrom::there});
            return;
        }
        const std::vector<std::string> edited = editedFields(changedSince(base, their));
        if (edited.empty()) return;
        conflict(their.title, changesAgainstDeletion(edited), their);
    }

    void change(const Prompt& our, std::optional<Prompt> merged, const Prompt* their = nullptr,
                SlotFrom slot = SlotFrom::here) {
        const bool kept = merged.has_value();
        std::optional<Prompt> theirs;
        if (their != nullptr && *their != *merged) theirs = *their;
        const auto position = static_cast<std::size_t>(&our - ours_.data());
        merged_.changes.push_back({our.id(), &our, position, std::move(merged), std::move(theirs)});
        if (kept) holders_.push_back({merged_.changes.size() - 1, their, slot});
    }

    // A prompt of ours the merge leaves as it is.
    void holdSlot(const Prompt& our, const LibraryBase::Entry* base) {
        if (our.quickSlot) unchangedHolders_.push_back({&our, slotOf(our, base)});
    }

    // Where this run's quick slot of a prompt comes from.
    static SlotFrom slotOf(const Prompt& our, const LibraryBase::Entry* base) {
        return changedSince(base, our)(PromptField::quickSlot) ? SlotFrom::here : SlotFrom::bothSides;
    }

    void conflict(std::string title, std::string overruled, std::optional<Prompt> theirs) {
        merged_.report.conflicts.push_back({std::move(title), std::move(overruled), std::move(theirs)});
    }

    // Where a quick slot ended up with this run's prompt and another program's, the other
    // loses it. Numbers that are no quick slot are no slot to share: they stay as they come,
    // as when the library is read at start.
    void keepEachQuickSlotWithOnePrompt() {
        struct Holder {
            const Prompt* prompt;
            Prompt* changed;  // the merged version, which may still lose the slot
            const Prompt* their;
            SlotFrom from;
            std::size_t change = 0;
        };
        std::map<std::int64_t, std::vector<Holder>> bySlot;
        for (const UnchangedHolder& holder : unchangedHolders_) {
            bySlot[*holder.prompt->quickSlot].push_back({holder.prompt, nullptr, nullptr, holder.from});
        }
        for (const ChangedHolder& holder : holders_) {
            Prompt& merged = *merged_.changes[holder.change].merged;
            if (merged.quickSlot) {
                bySlot[*merged.quickSlot].push_back({&merged, &merged, holder.their, holder.from, holder.change});
            }
        }
        for (auto& [slot, holders] : bySlot) {
            const auto ours =
                std::find_if(holders.begin(), holders.end(), [](const Holder& h) { return h.from != SlotFrom::there; });
            if (!isQuickSlot(slot) || holders.size() < 2 || ours == holders.end()) continue;
            const std::string keeper = "\"" + ours->prompt->title + "\"";
            for (Holder& holder : holders) {
                if (holder.from != SlotFrom::there) continue;
                const std::string slotText = "quick slot " + std::to_string(slot);
                if (ours->from == SlotFrom::here) {
                    conflict(holder.changed->title, "its " + slotText + ", which this run gave " + keeper,
                             *holder.their);
                } else {
                    // The other program's version itself holds both: nothing of this run's is in it.
                    merged_.report.sharedSlots.push_back(
                        {holder.changed->title, slotText + ", which " + keeper + " holds there too", *holder.their});
                }
                // The merged version no longer is theirs as written.
                std::optional<Prompt>& theirs = merged_.changes[holder.change].theirs;
                if (!theirs) theirs = *holder.their;
                holder.changed->quickSlot = std::nullopt;
            }
        }
    }

    struct ChangedHolder {
        std::size_t change;
        const Prompt* their;  // the other program's version as written
        SlotFrom from;
    };
    struct UnchangedHolder {
        const Prompt* prompt;
        SlotFrom from;
    };

    const LibraryBase& base_;
    const TheirLibrary& theirs_;
    const std::vector<Prompt>& ours_;
    std::unordered_map<std::string_view, const Prompt*> theirChanges_;
    MergedLibrary merged_;
    // Prompts of the merged library that may hold a quick slot.
    std::vector<ChangedHolder> holders_;
    // Prompts of ours the merge leaves as they are: their quick slots are this run's, or both sides'.
    std::vector<UnchangedHolder> unchangedHolders_;
};

}  // namespace

LibraryBase::LibraryBase(const std::vector<const Prompt*>& prompts) {
    entries_.reserve(prompts.size());
    for (const Prompt* prompt : prompts) add(*prompt);
}

LibraryBase::LibraryBase(const std::vector<Prompt>& prompts) {
    entries_.reserve(prompts.size());
    for (const Prompt& prompt : prompts) add(prompt);
}

void LibraryBase::add(const Prompt& prompt) {
    const auto [entry, added] = entries_.try_emplace(prompt.id());
    if (!added) return;
    for (const PromptField field : kPromptFields) entry->second.digests[indexOf(field)] = fieldDigest(field, prompt);
    entry->second.usageCount = prompt.usageCount;
}

const LibraryBase::Entry* LibraryBase::find(const std::string& id) const {
    const auto found = entries_.find(id);
    return found == entries_.end() ? nullptr : &found->second;
}

bool LibraryBase::holds(const Prompt& prompt) const {
    const Entry* entry = find(prompt.id());
    return entry != nullptr && std::all_of(kPromptFields.begin(), kPromptFields.end(), [&](PromptField field) {
               return fieldDigest(field, prompt) == entry->digests[indexOf(field)];
           });
}

bool TheirLibrary::note(const Prompt& prompt, const LibraryBase& base) {
    ids.insert(prompt.id());
    // The base's version keeps the id wherever it stands; a copy of it is kept as changed.
    if (unchangedIds.contains(prompt.id()) || !base.holds(prompt)) return true;
    unchangedIds.insert(prompt.id());
    return false;
}

void TheirLibrary::noteUnread(const std::optional<std::string>& id) {
    if (id) {
        ids.insert(*id);
    } else {
        unreadWithoutId = true;
    }
}

void TheirLibrary::giveCopiesNewIds(UuidSource& uuids) {
    giveDuplicatesNewIds(changed, uuids, unchangedIds);
    for (const Prompt& prompt : changed) ids.insert(prompt.id());
}

MergedLibrary mergeLibraries(const LibraryBase& base, const TheirLibrary& theirs, const std::vector<Prompt>& ours) {
    return Merger(base, theirs, ours).merge();
}

std::vector<const Prompt*> mergedView(const std::vector<Prompt>& ours, const MergedLibrary& merged) {
    std::unordered_map<std::string_view, const MergeChange*> changes;
    for (const MergeChange& change : merged.changes) {
        if (change.saved) changes.emplace(change.id, &change);
    }
    std::vector<const Prompt*> view;
    view.reserve(ours.size() + merged.changes.size());
    std::unordered_set<std::string_view> seen;
    for (const Prompt& prompt : ours) {
        const auto found = changes.find(prompt.id());
        if (found == changes.end() || !seen.insert(prompt.id()).second) {
            view.push_back(&prompt);
        } else if (found->second->merged) {
            view.push_back(&*found->second->merged);
        }
    }
    for (const MergeChange& change : merged.changes) {
        if (change.saved == nullptr) view.push_back(&*change.merged);
    }
    return view;
}

namespace {

// Where a merge taken into a library changed since gave a quick slot to a prompt while this
// run gave it to another meanwhile, the one this run gave it to keeps it.
void keepEachQuickSlotGivenHere(std::vector<Prompt>& library, const std::vector<const MergeChange*>& slotsFromThere,
                                std::vector<MergeConflict>& conflicts) {
    if (slotsFromThere.empty()) return;
    std::unordered_map<std::string_view, const MergeChange*> fromThere;
    for (const MergeChange* change : slotsFromThere) fromThere.emplace(change->id, change);
    std::map<std::int64_t, const Prompt*> givenHere;
    for (const Prompt& prompt : library) {
        if (prompt.quickSlot && !fromThere.contains(prompt.id())) givenHere.try_emplace(*prompt.quickSlot, &prompt);
    }
    for (Prompt& prompt : library) {
        const auto change = fromThere.find(prompt.id());
        if (!prompt.quickSlot || !isQuickSlot(*prompt.quickSlot) || change == fromThere.end()) continue;
        const auto keeper = givenHere.find(*prompt.quickSlot);
        if (keeper == givenHere.end()) continue;
        conflicts.push_back({prompt.title,
                             "its quick slot " + std::to_string(*prompt.quickSlot) + ", which this run gave \"" +
                                 keeper->second->title + "\"",
                             change->second->theirsAsWritten()});
        prompt.quickSlot = std::nullopt;
    }
}

// A prompt deleted here since the version a merge started from: the fields the merge took
// from the other program are a conflict this run's deletion wins.
void keepChangesThereOfDeletedHere(const MergeChange& change, std::vector<MergeConflict>& conflicts) {
    const std::vector<std::string> edited = editedFields(changedFrom(*change.saved, *change.merged));
    if (edited.empty()) return;
    const Prompt& theirs = change.theirsAsWritten();
    conflicts.push_back({theirs.title, changesAgainstDeletion(edited), theirs});
}

}  // namespace

MergeReport applyMerge(std::vector<Prompt>& library, MergedLibrary&& merged) {
    // Keyed by the changes' own ids, which stay put while the library's prompts are replaced.
    std::unordered_set<std::string_view> ids;
    for (const MergeChange& change : merged.changes) ids.insert(change.id);
    std::unordered_map<std::string_view, std::size_t> positions;
    for (std::size_t index = 0; index < library.size(); ++index) {
        const auto id = ids.find(library[index].id());
        if (id != ids.end()) positions.try_emplace(*id, index);
    }
    MergeReport report;
    std::unordered_set<std::string> deleted;
    std::vector<Prompt> added;
    // The changes that give a prompt a quick slot it did not have here.
    std::vector<const MergeChange*> slotsFromThere;
    for (MergeChange& change : merged.changes) {
        const auto found = positions.find(change.id);
        // A change whose slot may be lost yet keeps its merged version, for the report.
        const auto taken = [&change]() -> Prompt {
            if (change.merged->quickSlot) return *change.merged;
            return std::move(*change.merged);
        };
        if (change.saved == nullptr) {
            if (found != positions.end()) continue;
            if (change.merged->quickSlot) slotsFromThere.push_back(&change);
            added.push_back(taken());
            continue;
        }
        // Deleted here since the merge's version: it stays deleted, and what the other
        // program changed in it is kept as when deleted before the save.
        if (found == positions.end()) {
            if (change.merged) keepChangesThereOfDeletedHere(change, report.conflicts);
            continue;
        }
        Prompt& current = library[found->second];
        const Prompt& saved = *change.saved;
        if (!change.merged) {
            const FieldChanged changedHere = changedFrom(saved, current);
            const std::vector<std::string> edited = editedFields(changedHere);
            if (edited.empty()) {
                deleted.insert(change.id);
                if (changedHere(PromptField::uses)) report.deleted.push_back(current);
            } else {
                report.conflicts.push_back(
                    {current.title, "its deletion, against this run's changes (" + joined(edited) + ")", std::nullopt});
            }
            continue;
        }
        if (current == saved) {
            // Unchanged here since the save: what the merge made of it, as it is.
            if (change.merged->quickSlot && change.merged->quickSlot != current.quickSlot) {
                slotsFromThere.push_back(&change);
            }
            current = taken();
            continue;
        }
        Prompt result = *change.merged;
        const auto overruled =
            mergeFields(result, current, saved.usageCount, changedFrom(saved, current), changedFrom(saved, *change.merged));
        if (!overruled.empty())
            report.conflicts.push_back({current.title, joined(overruled), change.theirsAsWritten()});
        if (result.quickSlot && result.quickSlot != current.quickSlot) slotsFromThere.push_back(&change);
        current = std::move(result);
    }
    if (!deleted.empty()) std::erase_if(library, [&](const Prompt& prompt) { return deleted.contains(prompt.id()); });
    for (Prompt& prompt : added) library.push_back(std::move(prompt));
    keepEachQuickSlotGivenHere(library, slotsFromThere, report.conflicts);
    return report;
}

MergeReport applyMergeToTheLibraryMerged(std::vector<Prompt>& library, MergedLibrary&& merged) {
    // The very prompts the merge started from, where it left them: the same id at the same
    // place may hold another version of the prompt.
    const bool isTheLibraryMerged =
        std::all_of(merged.changes.begin(), merged.changes.end(), [&](const MergeChange& change) {
            return change.saved == nullptr ||
                   (change.position < library.size() && &library[change.position] == change.saved);
        });
    if (!isTheLibraryMerged) return applyMerge(library, std::move(merged));
    std::vector<bool> deleted;
    for (MergeChange& change : merged.changes) {
        if (change.saved == nullptr) {
            library.push_back(std::move(*change.merged));
        } else if (change.merged) {
            library[change.position] = std::move(*change.merged);
        } else {
            deleted.resize(library.size());
            deleted[change.position] = true;
        }
    }
    if (deleted.empty()) return {};
    std::size_t position = 0;
    std::erase_if(library, [&](const Prompt&) {
        const bool gone = position < deleted.size() && deleted[position];
        ++position;
        return gone;
    });
    return {};
}

}  // namespace quorvel
