/*
 * Builds prompt libraries for the Organization tab's tests. makePrompt and makePrompts turn
 * PromptFields into Prompt values, and OrganizationTestbed seeds a PromptStore with them. Lookups
 * go by title: the first prompt in the store's list with that title wins, and a title that matches
 * none throws. Positions and display orders are read from the store's current list, in its order.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "fakes/TestEnvironment.h"
#include "library/BuiltInPrompts.h"
#include "library/Prompt.h"
#include "library/PromptStore.h"

namespace quorvel {

// The fields the Organization tab orders and filters by; the rest take every creator's values.
struct PromptFields {
    std::string title{};
    std::optional<std::string> category{};
    std::int64_t displayOrder = 0;
    bool isArchived = false;
    double createdSeconds = 0;
    double lastUsedSeconds = 0;
    std::int64_t usageCount = 0;
};

// The text is derived from the title, so a prompt titled "A" gets "Text of A". Each call draws one
// identifier from env.uuids, and the fields not in PromptFields are fixed here.
inline Prompt makePrompt(TestEnvironment& env, const PromptFields& fields) {
    return Prompt(env.uuids, env.uuids.newUuid(), fields.title, "Text of " + fields.title, {}, fields.category,
                  Enhancement::standard(PlacementMode::cursor), false, fields.isArchived, std::nullopt,
                  Date{fields.createdSeconds}, Date{fields.lastUsedSeconds}, fields.usageCount, {},
                  fields.displayOrder);
}

inline std::vector<Prompt> makePrompts(TestEnvironment& env, const std::vector<PromptFields>& fields) {
    std::vector<Prompt> prompts;
    for (const PromptFields& each : fields) prompts.push_back(makePrompt(env, each));
    return prompts;
}

// The library of a tab test, on the fakes; starts with the prompts the test sets.
struct OrganizationTestbed {
    TestEnvironment env;
    BuiltInPrompts builtIns{env.uuids, env.clock};
    PromptStore store{env.loop, env.clock, env.uuids, env.preferences, env.libraryFile, builtIns};

    explicit OrganizationTestbed(const std::vector<PromptFields>& fields) {
        store.prompts.set(makePrompts(env, fields));
        // Advancing virtual time by the store's save delay lets any save queued by the set run on
        // the loop before the test acts.
        env.loop.advance(PromptStore::kSaveDelay);
    }

    const Prompt& prompt(const std::string& title) const {
        for (const Prompt& each : store.prompts.get()) {
            if (each.title == title) return each;
        }
        // Throwing makes a mistyped title fail the test at the lookup rather than later.
        throw std::runtime_error("no prompt titled " + title);
    }
    std::string id(const std::string& title) const { return prompt(title).id(); }

    std::vector<std::string> titlesAt(const std::vector<std::size_t>& positions) const {
        std::vector<std::string> titles;
        // Each position must be below the list's size, since operator[] does not check it.
        for (const std::size_t position : positions) titles.push_back(store.prompts.get()[position].title);
        return titles;
    }
    std::vector<std::int64_t> displayOrders() const {
        std::vector<std::int64_t> orders;
        for (const Prompt& each : store.prompts.get()) orders.push_back(each.displayOrder);
        return orders;
    }
};

}  // namespace quorvel
