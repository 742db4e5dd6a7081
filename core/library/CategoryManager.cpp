/*
 * Keeps the ordered list of category names, loaded from the persistence service at construction.
 * Adding and renaming trim the name, check it with the validation service and reject duplicates.
 * Each change replaces the whole list and is written back through setAndSave, and every outcome is
 * logged. Moving prompts edits only the caller's vector and saves nothing.
 */
#include "library/CategoryManager.h"

#include <algorithm>

#include "foundation/LogService.h"
#include "common/UnicodeText.h"

namespace quorvel {
namespace {

// Every message from this manager is logged under the prompt category.
constexpr LogCategory kLogCategory = LogCategory::prompt;

}  // namespace

CategoryManager::CategoryManager(PromptPersistenceService& persistenceService,
                                 const PromptValidationService& validationService)
    : categories(objectWillChange, persistenceService.loadCategories()),
      persistenceService_(persistenceService),
      validationService_(validationService) {}

bool CategoryManager::addCategory(const std::string& name) {
    // Trimmed before validating and storing, so " Work " is checked and saved as "Work".
    const std::string trimmed = trimmingWhitespaceAndNewlines(name);
    // A truthy validation result means the name is rejected.
    if (validationService_.validateCategoryName(trimmed)) {
        logError("Invalid category: " + trimmed, kLogCategory);
        return false;
    }
    const auto& names = categories.get();
    // Names compare exactly, so "work" and "Work" count as different categories.
    if (std::find(names.begin(), names.end(), trimmed) != names.end()) {
        logWarning("Category already exists: " + trimmed, kLogCategory);
        return false;
    }
    // Copied because names refers to the current value, which setAndSave replaces as a whole.
    auto changed = names;
    changed.push_back(trimmed);
    setAndSave(std::move(changed));
    logInfo("Added category: " + trimmed, kLogCategory);
    return true;
}

bool CategoryManager::removeCategory(const std::string& name) {
    const auto& names = categories.get();
    // Unlike add and rename, the name is not trimmed and must match exactly.
    const auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end()) {
        logWarning("Category not found for removal: " + name, kLogCategory);
        return false;
    }
    auto changed = names;
    changed.erase(changed.begin() + (found - names.begin()));
    setAndSave(std::move(changed));
    logInfo("Removed category: " + name, kLogCategory);
    return true;
}

bool CategoryManager::renameCategory(const std::string& oldName, const std::string& newName) {
    const auto& names = categories.get();
    const auto found = std::find(names.begin(), names.end(), oldName);
    if (found == names.end()) {
        logError("Source category not found: " + oldName, kLogCategory);
        return false;
    }
    const std::string trimmed = trimmingWhitespaceAndNewlines(newName);
    if (validationService_.validateCategoryName(trimmed)) {
        logError("Invalid new category name: " + trimmed, kLogCategory);
        return false;
    }
    // Renaming to the old name itself is allowed. For example, " Work " for "Work" trims to "Work"
    // and saves an unchanged list.
    if (trimmed != oldName && std::find(names.begin(), names.end(), trimmed) != names.end()) {
        logError("Category with new name already exists: " + trimmed, kLogCategory);
        return false;
    }
    auto changed = names;
    changed[static_cast<std::size_t>(found - names.begin())] = trimmed;
    setAndSave(std::move(changed));
    logInfo("Renamed category from '" + oldName + "' to '" + trimmed + "'", kLogCategory);
    return true;
}

int CategoryManager::movePromptsToCategory(const std::set<std::string>& promptIds,
                                           const std::optional<std::string>& target, std::vector<Prompt>& prompts) {
    const auto& names = categories.get();
    // An empty target moves the prompts to no category and needs no check.
    if (target && std::find(names.begin(), names.end(), *target) == names.end()) {
        logError("Target category does not exist: " + *target, kLogCategory);
        return 0;
    }
    // Only the positions returned by firstPositionsOf change, so the count can be lower than the
    // number of ids passed.
    const auto positions = firstPositionsOf(promptIds, prompts);
    for (const std::size_t position : positions) prompts[position].category = target;
    const auto moved = static_cast<int>(positions.size());
    logInfo("Moved " + std::to_string(moved) + " prompts to category: " + target.value_or("uncategorized"),
            kLogCategory);
    return moved;
}

void CategoryManager::resetToDefaults() {
    // Replaces every category with these two names and saves them.
    setAndSave({"Personal", "Work"});
    logInfo("Reset categories to defaults", kLogCategory);
}

// Reloads from storage without saving back.
void CategoryManager::readAgain() { categories.set(persistenceService_.loadCategories()); }

// The list is set first and then saved from categories.get(), so storage receives exactly the
// value now held.
void CategoryManager::setAndSave(std::vector<std::string> names) {
    categories.set(std::move(names));
    persistenceService_.saveCategories(categories.get());
}

}  // namespace quorvel
