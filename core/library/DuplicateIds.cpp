#include "library/DuplicateIds.h"

#include <string_view>

#include "foundation/LogService.h"

namespace quorvel {

void giveDuplicatesNewIds(std::vector<Prompt>& prompts, UuidSource& uuids,
                          const std::unordered_set<std::string>& takenBefore) {
    // Views of ids held by the prompts: an id seen is never replaced, only a later duplicate's.
    std::unordered_set<std::string_view> seen(takenBefore.begin(), takenBefore.end());
    seen.reserve(prompts.size() + takenBefore.size());
    for (Prompt& prompt : prompts) {
        if (seen.insert(prompt.id()).second) continue;
        std::string newId = uuids.newUuid();
        logWarning("Prompt \"" + prompt.title + "\" had the id of an earlier prompt, " + prompt.id() +
                       "; it now has its own, " + newId,
                   LogCategory::prompt);
        prompt = prompt.withId(std::move(newId));
        seen.insert(prompt.id());
    }
}

}  // namespace quorvel
