#pragma once

#include <optional>
#include <string>
#include <vector>

#include "library/Prompt.h"
#include "library/ValidationError.h"

namespace quorvel {

// What validatePrompt found: the prompt may enter the library when there is no error.
struct ValidationResult {
    std::vector<ValidationError> errors;      // id, title, variables, quick slot, dates
    std::vector<ValidationWarning> warnings;  // content, then tags

    bool isValid() const { return errors.empty(); }
    bool operator==(const ValidationResult&) const = default;
};

// Decides whether a prompt or a category name may enter the library and cleans a
// prompt before it is stored. No state, no log. Main thread only.
class PromptValidationService {
public:
    static constexpr std::size_t kMaxTitleLength = 100;
    static constexpr std::size_t kMaxContentLength = 10000;
    static constexpr std::size_t kMaxTagCount = 20;
    static constexpr std::size_t kMaxTagLength = 50;
    static constexpr std::size_t kMaxCategoryLength = 50;

    ValidationResult validatePrompt(const Prompt& prompt) const;
    // Title trimmed; tags trimmed, empty ones dropped; a category trimmed, and dropped when empty.
    Prompt sanitizePrompt(const Prompt& prompt) const;
    // No error for an absent name; otherwise the name must be non-empty and at most 50
    // characters once trimmed.
    std::optional<ValidationError> validateCategoryName(const std::optional<std::string>& name) const;
};

}  // namespace quorvel
