#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace quorvel {

// Why a prompt or a category name may not enter the library. Three cases name the
// variable at fault and one the refused quick slot; the others carry nothing. A prompt
// whose id is no UUID or whose dates are not finite numbers could never be saved.
struct ValidationError {
    enum class Kind {
        duplicateVariableName,
        invalidVariableName,
        emptyChoices,
        invalidQuickSlot,
        emptyTitle,
        titleTooLong,
        invalidCharacters,
        emptyVariableName,
        emptyCategory,
        categoryTooLong,
        invalidId,
        invalidDate,
    };

    Kind kind = Kind::emptyTitle;
    std::string variableName;    // duplicateVariableName, invalidVariableName, emptyChoices
    std::int64_t quickSlot = 0;  // invalidQuickSlot

    static ValidationError duplicateVariableName(std::string name) {
        return {Kind::duplicateVariableName, std::move(name), 0};
    }
    static ValidationError invalidVariableName(std::string name) {
        return {Kind::invalidVariableName, std::move(name), 0};
    }
    static ValidationError emptyChoices(std::string name) { return {Kind::emptyChoices, std::move(name), 0}; }
    static ValidationError invalidQuickSlot(std::int64_t slot) { return {Kind::invalidQuickSlot, {}, slot}; }
    static ValidationError of(Kind kind) { return {kind, {}, 0}; }

    // The text shown to the user and written to the log.
    std::string description() const;

    bool operator==(const ValidationError&) const = default;
};

// Findings that never refuse a prompt.
enum class ValidationWarning { emptyContent, contentTooLong, tooManyTags, emptyTag, tagTooLong };

}  // namespace quorvel
