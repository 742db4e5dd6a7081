#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/Published.h"
#include "common/Signal.h"
#include "library/Prompt.h"
#include "library/PromptPersistenceService.h"
#include "library/PromptValidationService.h"

namespace quorvel {

// The list of category names prompts can be filed under, kept apart from the prompts
// and stored after every change. Names compare exactly, with case. Main thread only.
class CategoryManager {
public:
    // Loads the stored list ("Personal", "Work" when nothing usable is stored).
    CategoryManager(PromptPersistenceService& persistenceService, const PromptValidationService& validationService);
    CategoryManager(const CategoryManager&) = delete;
    CategoryManager& operator=(const CategoryManager&) = delete;

    // Adds the trimmed name at the end; false when it is invalid or already listed.
    bool addCategory(const std::string& name);
    // False when the name is not listed. Prompts filed under it are left to the caller.
    bool removeCategory(const std::string& name);
    // Gives the category the trimmed new name in its place; false when the old name is
    // not listed, the new one is invalid, or another category already has it.
    bool renameCategory(const std::string& oldName, const std::string& newName);
    // Files the first prompt of each id under `target` (none: no category); answers how
    // many were found. Nothing changes when `target` is not listed.
    int movePromptsToCategory(const std::set<std::string>& promptIds, const std::optional<std::string>& target,
                              std::vector<Prompt>& prompts);
    // Back to "Personal", "Work"; prompts keep their categories.
    void resetToDefaults();
    // Takes the stored list again (another program changed it), writing nothing.
    void readAgain();

    Signal<> objectWillChange;
    Published<std::vector<std::string>> categories;

private:
    void setAndSave(std::vector<std::string> names);

    PromptPersistenceService& persistenceService_;
    const PromptValidationService& validationService_;
};

}  // namespace quorvel
