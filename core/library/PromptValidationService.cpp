/*
 * Checks a prompt before the store accepts it and tidies its text. Errors (id, title, variables,
 * quick slot, dates) make a prompt invalid, while warnings (content and tags) leave it valid. The
 * title and variable checks each report only their first problem, so a prompt gets at most one
 * error of each kind. Lengths are counted in characters, not bytes. sanitizePrompt trims the
 * title, tags and category, drops the empty ones and leaves content untouched.
 */
#include "library/PromptValidationService.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cmath>
#include <set>

#include "common/UnicodeText.h"
#include "library/UuidText.h"

namespace quorvel {
namespace {

// Only ASCII bytes are searched, so a plain byte search suffices.
bool hasForbiddenTitleCharacter(const std::string& title) {
    // All nine are ASCII, and ASCII bytes never occur inside a multi-byte UTF-8 sequence.
    return title.find_first_of("\\/:*?\"<>|") != std::string::npos;
}

// Letters, marks and numbers of any script, and the underscore.
bool isNameMadeOfAllowedCharacters(const std::string& name) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(name.data());
    const auto length = static_cast<int32_t>(name.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        // U8_NEXT advances i past one code point and yields a negative value for an ill-formed
        // sequence, which then fails the check below.
        U8_NEXT(bytes, i, length, c);
        // The underscore is Unicode punctuation, not a letter, mark or number, so it is allowed
        // explicitly.
        if (c == '_') continue;
        // For example, "name_1" and "é" pass, while "a-b" fails on the hyphen.
        if (c < 0 || (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) == 0) return false;
    }
    return true;
}

std::optional<ValidationError> titleError(const std::string& title) {
    // Checks run on the trimmed title, so "  Notes  " is judged as "Notes", and a title of only
    // whitespace is emptyTitle.
    const std::string trimmed = trimmingWhitespaceAndNewlines(title);
    if (trimmed.empty()) return ValidationError::of(ValidationError::Kind::emptyTitle);
    if (characterCount(trimmed) > PromptValidationService::kMaxTitleLength) {
        return ValidationError::of(ValidationError::Kind::titleTooLong);
    }
    if (hasForbiddenTitleCharacter(trimmed)) return ValidationError::of(ValidationError::Kind::invalidCharacters);
    return std::nullopt;
}

std::optional<ValidationError> variableError(const std::vector<Variable>& variables) {
    std::set<std::string> seen;
    for (const Variable& variable : variables) {
        const std::string& name = variable.name();
        // The first problem found wins. Names are compared raw, so "a" and "a " count as different
        // and the second then fails the character check.
        if (!seen.insert(name).second) return ValidationError::duplicateVariableName(name);
        if (trimmingWhitespaceAndNewlines(name).empty()) {
            return ValidationError::of(ValidationError::Kind::emptyVariableName);
        }
        if (!isNameMadeOfAllowedCharacters(name)) return ValidationError::invalidVariableName(name);
        // Choices that are absent pass; only a present but empty list is an error.
        if (variable.type() == VariableType::choice && variable.choices && variable.choices->empty()) {
            return ValidationError::emptyChoices(name);
        }
    }
    return std::nullopt;
}

std::optional<ValidationWarning> tagWarning(const std::set<std::string>& tags) {
    // The count is checked first, and tags are measured untrimmed here even though sanitizing
    // trims them later.
    if (tags.size() > PromptValidationService::kMaxTagCount) return ValidationWarning::tooManyTags;
    for (const std::string& tag : tags) {
        if (trimmingWhitespaceAndNewlines(tag).empty()) return ValidationWarning::emptyTag;
        if (characterCount(tag) > PromptValidationService::kMaxTagLength) return ValidationWarning::tagTooLong;
    }
    return std::nullopt;
}

}  // namespace

ValidationResult PromptValidationService::validatePrompt(const Prompt& prompt) const {
    ValidationResult result;
    // The id must parse as a canonical uuid, or the prompt is invalid.
    if (!canonicalUuid(prompt.id())) result.errors.push_back(ValidationError::of(ValidationError::Kind::invalidId));
    if (auto error = titleError(prompt.title)) result.errors.push_back(*error);

    if (prompt.content.empty()) {
        result.warnings.push_back(ValidationWarning::emptyContent);
    } else if (prompt.content.size() > kMaxContentLength && characterCount(prompt.content) > kMaxContentLength) {
        // A character takes at least one byte, so a text of at most 10000 bytes needs no count.
        result.warnings.push_back(ValidationWarning::contentTooLong);
    }
    if (auto warning = tagWarning(prompt.tags)) result.warnings.push_back(*warning);

    if (auto error = variableError(prompt.variables)) result.errors.push_back(*error);
    // The slot is checked only when one is set.
    if (prompt.quickSlot && !isQuickSlot(*prompt.quickSlot)) {
        result.errors.push_back(ValidationError::invalidQuickSlot(*prompt.quickSlot));
    }
    // NaN or infinite dates are refused, so stored dates stay finite.
    if (!std::isfinite(prompt.createdDate.secondsSinceReferenceDate) ||
        !std::isfinite(prompt.lastUsedDate.secondsSinceReferenceDate)) {
        result.errors.push_back(ValidationError::of(ValidationError::Kind::invalidDate));
    }
    return result;
}

Prompt PromptValidationService::sanitizePrompt(const Prompt& prompt) const {
    Prompt sanitized = prompt;
    sanitized.title = trimmingWhitespaceAndNewlines(prompt.title);
    sanitized.tags.clear();
    // Tags are rebuilt into the set, so " a" and "a" collapse into one tag and tags of only
    // whitespace are dropped.
    for (const std::string& tag : prompt.tags) {
        std::string trimmed = trimmingWhitespaceAndNewlines(tag);
        if (!trimmed.empty()) sanitized.tags.insert(std::move(trimmed));
    }
    if (prompt.category) {
        std::string trimmed = trimmingWhitespaceAndNewlines(*prompt.category);
        // A category of only whitespace becomes no category at all.
        sanitized.category = trimmed.empty() ? std::nullopt : std::optional<std::string>(std::move(trimmed));
    }
    return sanitized;
}

std::optional<ValidationError> PromptValidationService::validateCategoryName(
    const std::optional<std::string>& name) const {
    // An absent name means uncategorized and is valid; a present one is trimmed before being
    // measured.
    if (!name) return std::nullopt;
    const std::string trimmed = trimmingWhitespaceAndNewlines(*name);
    if (trimmed.empty()) return ValidationError::of(ValidationError::Kind::emptyCategory);
    if (characterCount(trimmed) > kMaxCategoryLength)
        return ValidationError::of(ValidationError::Kind::categoryTooLong);
    return std::nullopt;
}

}  // namespace quorvel
