/*
 * Compares, digests, names and copies prompts one PromptField at a time, each function switching
 * over the same values. Texts are compared and digested through canonicalForm, and sets and maps
 * through their canonical elements or keys, so values that differ only in canonical form count as
 * equal and digest alike. fieldDigest gives each field a fresh KeyedDigest, whose value
 * Prompt::hashValue combines with the others. copyField moves the members each field groups,
 * content with variables and count with last-use date, just as fieldEqual compares them.
 */
#include "library/PromptFields.h"

#include <map>
#include <set>

#include "common/KeyedDigest.h"
#include "common/UnicodeText.h"

namespace quorvel {

namespace {

// Elements with the same canonical form merge, so the result may hold fewer texts than the input.
std::set<std::string> canonicalSet(const std::set<std::string>& texts) {
    std::set<std::string> canonical;
    for (const std::string& text : texts) canonical.insert(canonicalForm(text));
    return canonical;
}

// The plain set comparison is a shortcut; the canonical sets decide otherwise. Two tags that share
// a canonical form count as one, so a set holding both equals a set holding either.
bool tagsEqual(const std::set<std::string>& first, const std::set<std::string>& second) {
    return first == second || canonicalSet(first) == canonicalSet(second);
}

// The pointers point into `enhancements` and are valid only as long as it lives unchanged. On a
// canonical key collision, the entry met first in the original key order is kept.
std::map<std::string, const Enhancement*> canonicalKeys(const std::map<std::string, Enhancement>& enhancements) {
    std::map<std::string, const Enhancement*> canonical;
    for (const auto& [identifier, enhancement] : enhancements) {
        canonical.emplace(canonicalForm(identifier), &enhancement);
    }
    return canonical;
}

// Both canonical maps are sorted by key, so once their sizes match, walking them in step pairs
// equal keys or finds the first difference.
bool enhancementMapsEqual(const std::map<std::string, Enhancement>& first,
                          const std::map<std::string, Enhancement>& second) {
    if (first == second) return true;
    const auto firstCanonical = canonicalKeys(first);
    const auto secondCanonical = canonicalKeys(second);
    if (firstCanonical.size() != secondCanonical.size()) return false;
    for (auto left = firstCanonical.begin(), right = secondCanonical.begin(); left != firstCanonical.end();
         ++left, ++right) {
        if (left->first != right->first || !(*left->second == *right->second)) return false;
    }
    return true;
}

// Both absent is equal; only one absent is not.
bool optionalTextEqual(const std::optional<std::string>& first, const std::optional<std::string>& second) {
    if (first.has_value() != second.has_value()) return false;
    return !first || canonicallyEqual(*first, *second);
}

// The count goes in ahead of the tags, so the digest covers how many there are as well as which.
void addTags(KeyedDigest& digest, const std::set<std::string>& tags) {
    // In the order of the canonical tags, whatever the order they were filled in.
    const auto canonical = canonicalSet(tags);
    digest.number(canonical.size());
    for (const std::string& tag : canonical) digest.text(tag);
}

// Variables belong to the content field, as in fieldEqual, so they are digested here too.
void addContent(KeyedDigest& digest, const Prompt& prompt) {
    digest.text(canonicalForm(prompt.content)).number(prompt.variables.size());
    for (const Variable& variable : prompt.variables) variable.addToDigest(digest);
}

void addEnhancements(KeyedDigest& digest, const std::map<std::string, Enhancement>& enhancements) {
    const auto canonical = canonicalKeys(enhancements);
    digest.number(canonical.size());
    for (const auto& [identifier, enhancement] : canonical) {
        digest.text(identifier);
        enhancement->addToDigest(digest);
    }
}

// The presence flag comes first: absent adds only 0, while present "" adds 1 and then the text, so
// the two digest differently.
void addOptional(KeyedDigest& digest, const std::optional<std::string>& text) {
    digest.number(text.has_value());
    if (text) digest.text(canonicalForm(*text));
}

// Each case must digest exactly what the matching case of fieldEqual compares; otherwise equal
// prompts could hash differently.
void addField(KeyedDigest& digest, PromptField field, const Prompt& prompt) {
    switch (field) {
        case PromptField::title: digest.text(canonicalForm(prompt.title)); return;
        case PromptField::content: addContent(digest, prompt); return;
        case PromptField::tags: addTags(digest, prompt.tags); return;
        case PromptField::category: addOptional(digest, prompt.category); return;
        case PromptField::defaultEnhancement: prompt.defaultEnhancement.addToDigest(digest); return;
        case PromptField::favorite: digest.number(prompt.isFavorite); return;
        case PromptField::archived: digest.number(prompt.isArchived); return;
        case PromptField::quickSlot:
            // value_or(0) alone would confuse absent with 0; the flag before it keeps them apart.
            digest.number(prompt.quickSlot.has_value()).number(prompt.quickSlot.value_or(0));
            return;
        case PromptField::createdDate: digest.number(prompt.createdDate.secondsSinceReferenceDate); return;
        case PromptField::uses:
            digest.number(prompt.usageCount).number(prompt.lastUsedDate.secondsSinceReferenceDate);
            return;
        case PromptField::perAppEnhancements: addEnhancements(digest, prompt.perAppEnhancements); return;
        case PromptField::displayOrder: digest.number(prompt.displayOrder); return;
        case PromptField::unknownMembers: prompt.unknownMembers.addToDigest(digest); return;
    }
}

}  // namespace

std::string_view fieldName(PromptField field) {
    switch (field) {
        case PromptField::title: return "title";
        case PromptField::content: return "content";
        case PromptField::tags: return "tags";
        case PromptField::category: return "category";
        case PromptField::defaultEnhancement: return "enhancement";
        case PromptField::favorite: return "favorite";
        case PromptField::archived: return "archived";
        case PromptField::quickSlot: return "quick slot";
        case PromptField::createdDate: return "creation date";
        case PromptField::uses: return "uses";
        case PromptField::perAppEnhancements: return "enhancements per application";
        case PromptField::displayOrder: return "order";
        case PromptField::unknownMembers: return "members of another version";
    }
    // Reached only by a value outside the enumerators.
    return "";
}

bool fieldEqual(PromptField field, const Prompt& first, const Prompt& second) {
    switch (field) {
        case PromptField::title: return canonicallyEqual(first.title, second.title);
        case PromptField::content:
            // The content compares canonically, but the variables must be equal under Variable's
            // own operator==.
            return canonicallyEqual(first.content, second.content) && first.variables == second.variables;
        case PromptField::tags: return tagsEqual(first.tags, second.tags);
        case PromptField::category: return optionalTextEqual(first.category, second.category);
        case PromptField::defaultEnhancement: return first.defaultEnhancement == second.defaultEnhancement;
        case PromptField::favorite: return first.isFavorite == second.isFavorite;
        case PromptField::archived: return first.isArchived == second.isArchived;
        case PromptField::quickSlot: return first.quickSlot == second.quickSlot;
        case PromptField::createdDate: return first.createdDate == second.createdDate;
        case PromptField::uses:
            return first.usageCount == second.usageCount && first.lastUsedDate == second.lastUsedDate;
        case PromptField::perAppEnhancements:
            return enhancementMapsEqual(first.perAppEnhancements, second.perAppEnhancements);
        case PromptField::displayOrder: return first.displayOrder == second.displayOrder;
        case PromptField::unknownMembers: return first.unknownMembers == second.unknownMembers;
    }
    // Reached only by a value outside the enumerators.
    return false;
}

// A fresh digest for each field, so one field's digest does not depend on any other.
std::uint64_t fieldDigest(PromptField field, const Prompt& prompt) {
    KeyedDigest digest;
    addField(digest, field, prompt);
    return digest.value();
}

// Copies the raw members, not their canonical forms. Content and variables are copied together so
// the variables keep matching the placeholders of the content they came with.
void copyField(PromptField field, Prompt& into, const Prompt& from) {
    switch (field) {
        case PromptField::title: into.title = from.title; return;
        case PromptField::content:
            into.content = from.content;
            into.variables = from.variables;
            return;
        case PromptField::tags: into.tags = from.tags; return;
        case PromptField::category: into.category = from.category; return;
        case PromptField::defaultEnhancement: into.defaultEnhancement = from.defaultEnhancement; return;
        case PromptField::favorite: into.isFavorite = from.isFavorite; return;
        case PromptField::archived: into.isArchived = from.isArchived; return;
        case PromptField::quickSlot: into.quickSlot = from.quickSlot; return;
        case PromptField::createdDate: into.createdDate = from.createdDate; return;
        case PromptField::uses:
            into.usageCount = from.usageCount;
            into.lastUsedDate = from.lastUsedDate;
            return;
        case PromptField::perAppEnhancements: into.perAppEnhancements = from.perAppEnhancements; return;
        case PromptField::displayOrder: into.displayOrder = from.displayOrder; return;
        case PromptField::unknownMembers: into.unknownMembers = from.unknownMembers; return;
    }
}

}  // namespace quorvel
