#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "library/Prompt.h"
#include "platform/UuidSource.h"

namespace quorvel {

// Gives each prompt with the id of an earlier one, or with one of `takenBefore`, a new id
// of its own (a copy that kept its original's id, say); the first keeps it. Each is logged.
void giveDuplicatesNewIds(std::vector<Prompt>& prompts, UuidSource& uuids,
                          const std::unordered_set<std::string>& takenBefore = {});

}  // namespace quorvel
