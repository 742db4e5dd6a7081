#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "library/Prompt.h"

namespace quorvel {

// The parts of a prompt that change independently of each other, so that two versions
// of a prompt can be compared, and merged, part by part. The content goes with the
// variables drawn from it; a use changes the count and the date together.
enum class PromptField {
    title,
    content,
    tags,
    category,
    defaultEnhancement,
    favorite,
    archived,
    quickSlot,
    createdDate,
    uses,
    perAppEnhancements,
    displayOrder,
    unknownMembers,
};

inline constexpr std::array kPromptFields = {
    PromptField::title,       PromptField::content,     PromptField::tags,
    PromptField::category,    PromptField::defaultEnhancement,
    PromptField::favorite,    PromptField::archived,    PromptField::quickSlot,
    PromptField::createdDate, PromptField::uses,        PromptField::perAppEnhancements,
    PromptField::displayOrder, PromptField::unknownMembers,
};

// How the field is named to the user, in messages about it.
std::string_view fieldName(PromptField field);
// Whether the two prompts hold the same value in the field: texts compared canonically,
// sets and maps whatever the order they were filled in.
bool fieldEqual(PromptField field, const Prompt& first, const Prompt& second);
// A digest of the field's value under the run's key (see KeyedDigest): equal values give
// equal digests, and different ones, crafted as they may be, all but never do.
std::uint64_t fieldDigest(PromptField field, const Prompt& prompt);
// Gives `into` the value `from` holds in the field.
void copyField(PromptField field, Prompt& into, const Prompt& from);

}  // namespace quorvel
