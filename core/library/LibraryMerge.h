#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "library/Prompt.h"
#include "library/PromptFields.h"
#include "platform/UuidSource.h"

namespace quorvel {

// The library both sides of a merge started from, as much as the merge needs of it: each
// prompt's fields as digests, and its use count. Far smaller than the prompts themselves.
class LibraryBase {
public:
    struct Entry {
        std::array<std::uint64_t, kPromptFields.size()> digests{};
        std::int64_t usageCount = 0;
    };

    // No library at all: every prompt is new to it.
    LibraryBase() = default;
    // The first prompt with each id, as the library finds prompts by id.
    explicit LibraryBase(const std::vector<const Prompt*>& prompts);
    explicit LibraryBase(const std::vector<Prompt>& prompts);

    const Entry* find(const std::string& id) const;
    // Whether it holds this prompt, every field as it is.
    bool holds(const Prompt& prompt) const;

private:
    void add(const Prompt& prompt);

    std::unordered_map<std::string, Entry> entries_;
};

// Another program's version of the library, as much as a merge needs of it: the ids of
// all its prompts, and the prompts it changed or added since the base.
struct TheirLibrary {
    std::unordered_set<std::string> ids;
    std::vector<Prompt> changed;
    // Ids one of whose prompts there is the base's, unchanged, and so not in `changed`: of
    // prompts with one id, that one keeps it, wherever it stands.
    std::unordered_set<std::string> unchangedIds;
    // A prompt there that this version cannot read named no id either: no prompt of ours
    // counts as deleted there.
    bool unreadWithoutId = false;

    // Notes a prompt of theirs: true when it is to be kept in `changed` (changed or new
    // since `base`, or a second prompt with the id of the base's version).
    bool note(const Prompt& prompt, const LibraryBase& base);
    // Notes a prompt of theirs that this version cannot read, with its id where it names
    // one: it counts as unchanged there, so ours stays as it is.
    void noteUnread(const std::optional<std::string>& id);
    // Gives each prompt of `changed` with the id of the base's version there, or of an
    // earlier prompt there (a copy that kept its original's id), an id of its own, as
    // reading the library at start does.
    void giveCopiesNewIds(UuidSource& uuids);
};

// A prompt both sides changed in different ways: this run's version won, and `overruled`
// says what of the other program's did not.
struct MergeConflict {
    std::string title;  // this run's, or the other program's where it was deleted here
    std::string overruled;
    std::optional<Prompt> theirs;  // the other program's version; none where it deleted the prompt
};

// What a merge does to one prompt of this run's library.
struct MergeChange {
    std::string id;
    // This run's version the merge started from, in the library it merged (`ours` of
    // mergeLibraries), and where it stands there; none: added there.
    const Prompt* saved = nullptr;
    std::size_t position = 0;
    std::optional<Prompt> merged;  // what it becomes; none: deleted there
    // The other program's version, where the merge kept something of ours in it.
    std::optional<Prompt> theirs;
    // The other program's version as written: where it kept nothing of ours, the merged one.
    const Prompt& theirsAsWritten() const { return theirs ? *theirs : *merged; }
};

// What a merge keeps aside beside the library, so that nothing a side worked with is gone
// without a copy.
struct MergeReport {
    std::vector<MergeConflict> conflicts;
    // This run's versions of the prompts the other program deleted that this run used
    // since; of every prompt it deleted, where its version holds none at all.
    std::vector<Prompt> deleted;
    // Prompts of the other program's version on a quick slot that another prompt holds
    // there too, since before: they lose the slot to that one (`overruled` names both).
    std::vector<MergeConflict> sharedSlots;
    // The other program's version holds no prompt at all.
    bool everyPromptDeleted = false;

    bool empty() const { return conflicts.empty() && deleted.empty() && sharedSlots.empty(); }
};

// A merge, as the changes it makes to this run's library; it points into that library,
// which is to outlive it.
struct MergedLibrary {
    std::vector<MergeChange> changes;
    MergeReport report;
};

// Merges by prompt id and then field by field: `base` is the library both started from,
// `theirs` another program's version of it, `ours` this run's. Each field of a prompt takes
// our value where we changed it since `base`, and theirs otherwise; a prompt added on one
// side is kept, one deleted on one side is deleted. Uses add up: the count is theirs plus
// the uses made here since `base`, the last use the later one. A conflict is a field both
// sides changed to different values, or a prompt deleted on one side and changed on the
// other (a use is no change): ours wins. A quick slot (1 to 9) that ends up with two
// prompts stays with the one this run gave it, the other losing it as in a conflict, or with
// the one both sides kept it on, the other losing it too (reported among sharedSlots). A prompt deleted
// there that was used here since, and every prompt deleted where their version holds
// none, is deleted and reported with this run's version.
MergedLibrary mergeLibraries(const LibraryBase& base, const TheirLibrary& theirs, const std::vector<Prompt>& ours);

// The merged library: `ours` with the merge's changes, in our order, the prompts added
// there after them. It points into both.
std::vector<const Prompt*> mergedView(const std::vector<Prompt>& ours, const MergedLibrary& merged);

// Makes the merge's changes to `library`, this run's library now, which may have changed
// since the version the merge started from: a field changed here since keeps our value,
// uses made since add up, a prompt deleted here since stays deleted, one changed here
// since stays even where the other program deleted it, and a quick slot given here since
// stays with the prompt it was given to. Answers the conflicts with what was changed here
// since, where ours won, and the prompts it deleted that were used here since.
// The merge's prompts are moved into the library.
MergeReport applyMerge(std::vector<Prompt>& library, MergedLibrary&& merged);

// Makes the merge's changes to `library`, which should still be the very library it merged
// (`ours` of mergeLibraries, unchanged since), prompt for prompt: the same as applyMerge,
// without looking at a prompt it leaves as it is. Any other library, a copy of it included,
// takes applyMerge.
MergeReport applyMergeToTheLibraryMerged(std::vector<Prompt>& library, MergedLibrary&& merged);

}  // namespace quorvel
