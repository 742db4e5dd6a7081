#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "library/Prompt.h"
#include "platform/Clock.h"
#include "platform/UuidSource.h"

namespace quorvel {

// The 25 prompts every library starts with. The composition root owns one instance, so
// the list is built once per run, on first use: the same prompts (and ids) every time
// within a run, new ids in the next.
class BuiltInPrompts {
public:
    // The version of this set; a stored library installed from an older one gets it anew.
    static constexpr std::int64_t version = 4;
    static constexpr std::size_t count = 25;

    BuiltInPrompts(UuidSource& uuids, const Clock& clock) : uuids_(uuids), clock_(clock) {}

    // In library order, display orders 0 to 24.
    const std::vector<Prompt>& prompts();

private:
    UuidSource& uuids_;
    const Clock& clock_;
    std::optional<std::vector<Prompt>> prompts_;
};

}  // namespace quorvel
