/*
 * Turns each error kind into the text shown to the user, naming the variable or quick slot where
 * the kind carries one.
 */
#include "library/ValidationError.h"

namespace quorvel {

std::string ValidationError::description() const {
    switch (kind) {
        case Kind::duplicateVariableName: return "Duplicate variable name: " + variableName;
        case Kind::invalidVariableName: return "Invalid variable name: " + variableName;
        case Kind::emptyChoices: return "Choice variable '" + variableName + "' must have at least one option";
        // A refused slot of 12 gives "Invalid quick slot: 12 (must be 1-9)".
        case Kind::invalidQuickSlot: return "Invalid quick slot: " + std::to_string(quickSlot) + " (must be 1-9)";
        case Kind::emptyTitle: return "Prompt title cannot be empty";
        // The limits 100 and 50 are written into these texts and do not follow the constants of
        // PromptValidationService.
        case Kind::titleTooLong: return "Prompt title is too long (max 100 characters)";
        case Kind::invalidCharacters: return "Prompt title contains invalid characters";
        case Kind::emptyVariableName: return "Variable name cannot be empty";
        case Kind::emptyCategory: return "Category name cannot be empty";
        case Kind::categoryTooLong: return "Category name is too long (max 50 characters)";
        case Kind::invalidId: return "Prompt ID is not a valid UUID";
        case Kind::invalidDate: return "Prompt dates must be finite numbers";
    }
    // Reached only for a kind value that is none of the listed enumerators.
    return {};
}

}  // namespace quorvel
