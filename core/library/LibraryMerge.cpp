#include "library/LibraryMerge.h"

#include <algorithm>
#include <unordered_map>

namespace quorvel {
namespace {

using PromptsById = std::unordered_map<std::string, const Prompt*>;

// The first prompt with each id, as the library finds prompts by id.
PromptsById byId(const std::vector<Prompt>& prompts) {
    PromptsById index;
    index.reserve(prompts.size());
    for (const Prompt& prompt : prompts) index.try_emplace(prompt.id(), &prompt);
    return index;
}

const Prompt* find(const PromptsById& index, const std::string& id) {
    const auto found = index.find(id);
    return found == index.end() ? nullptr : found->second;
}

// Whether a side's version of a prompt (none: deleted or never there) differs from another's.
bool differs(const Prompt* version, const Prompt* other) {
    if (version == nullptr || other == nullptr) return version != other;
    return !(*version == *other);
}

}  // namespace

MergedLibrary mergeLibraries(const std::vector<Prompt>& base, const std::vector<Prompt>& theirs,
                             const std::vector<Prompt>& ours) {
    const PromptsById baseById = byId(base);
    const PromptsById theirsById = byId(theirs);
    const PromptsById oursById = byId(ours);
    MergedLibrary merged;
    merged.prompts.reserve(std::max(theirs.size(), ours.size()));

    // Decides one id, seen first in `ours` or, failing that, in `theirs`.
    const auto decide = [&](const std::string& id) {
        const Prompt* original = find(baseById, id);
        const Prompt* our = find(oursById, id);
        const Prompt* their = find(theirsById, id);
        const bool changedHere = differs(our, original);
        const Prompt* chosen = changedHere ? our : their;
        if (changedHere && differs(their, original) && differs(their, our)) {
            merged.conflicts.push_back(our != nullptr ? our->title : their->title);
        }
        if (chosen != nullptr) merged.prompts.push_back(*chosen);
    };
    for (const Prompt& prompt : ours) {
        if (find(oursById, prompt.id()) == &prompt) decide(prompt.id());
    }
    for (const Prompt& prompt : theirs) {
        if (find(theirsById, prompt.id()) == &prompt && find(oursById, prompt.id()) == nullptr) decide(prompt.id());
    }
    return merged;
}

}  // namespace quorvel
