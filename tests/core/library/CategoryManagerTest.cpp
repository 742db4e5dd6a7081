/*
 * Tests CategoryManager, which keeps an ordered, observable list of category names. The list is
 * loaded from preferences or else the defaults Personal and Work, written back after each change
 * that is accepted, and each outcome is logged under Prompt. Names are trimmed, compared
 * case-sensitively and limited to 50 characters, and renames keep their position. Moving changes
 * only the first prompt with each listed id, and only when the target is a listed category or
 * none. Each change fires objectWillChange before the list's changed signal.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/library/LibraryTestSupport.h"
#include "library/CategoryManager.h"

namespace quorvel {
namespace {

using Names = std::vector<std::string>;

class CategoryManagerTest : public testing::Test {
protected:
    // The manager is built on first use so that a test can seed preferences before the manager
    // reads them.
    CategoryManager& manager() {
        if (!manager_) manager_ = std::make_unique<CategoryManager>(persistence, validation);
        return *manager_;
    }

    std::optional<StringList> stored() {
        return env.preferences.stringList(std::string(PromptPersistenceService::categoriesKey));
    }

    std::vector<std::string> messages(LogLevel level) {
        std::vector<std::string> found;
        // Empty search text matches every entry, so this filters the whole log by level and by the
        // Prompt category.
        for (const LogEntry& entry : env.logEntriesContaining("")) {
            if (entry.level == level && entry.category == "Prompt") found.push_back(entry.message);
        }
        return found;
    }

    TestEnvironment env;
    PromptPersistenceService persistence{env.preferences, env.libraryFile, env.uuids};
    PromptValidationService validation;
    std::unique_ptr<CategoryManager> manager_;
};

TEST_F(CategoryManagerTest, StartsFromTheStoredListOrTheDefaults) {
    EXPECT_EQ(manager().categories.get(), (Names{"Personal", "Work"}));
    EXPECT_EQ(stored(), std::nullopt) << "the defaults are not written back";

    env.preferences.set(std::string(PromptPersistenceService::categoriesKey), StringList{"Zeta", "alpha"});
    CategoryManager loaded(persistence, validation);
    EXPECT_EQ(loaded.categories.get(), (Names{"Zeta", "alpha"}));
}

TEST_F(CategoryManagerTest, AddingTrimsComparesExactlyAndStoresTheList) {
    EXPECT_TRUE(manager().addCategory("  Travel \n"));
    EXPECT_EQ(manager().categories.get(), (Names{"Personal", "Work", "Travel"}));
    EXPECT_EQ(stored(), (StringList{"Personal", "Work", "Travel"}));
    EXPECT_EQ(messages(LogLevel::info).back(), "Added category: Travel");

    EXPECT_FALSE(manager().addCategory("Work"));
    EXPECT_EQ(messages(LogLevel::warning).back(), "Category already exists: Work");
    // Comparison is case-sensitive, so "work" counts as a new name.
    EXPECT_TRUE(manager().addCategory("work"));
    EXPECT_EQ(manager().categories.get().back(), "work");
}

TEST_F(CategoryManagerTest, AddingRefusesEmptyAndOverlongNamesWithoutStoring) {
    EXPECT_FALSE(manager().addCategory(" \t\n"));
    EXPECT_EQ(messages(LogLevel::error).back(), "Invalid category: ");
    EXPECT_FALSE(manager().addCategory(std::string(51, 'x')));
    EXPECT_EQ(stored(), std::nullopt);
    // 51 characters fail but this padded 52-character string passes, because trimming happens
    // before the 50-character limit is checked.
    EXPECT_TRUE(manager().addCategory(" " + std::string(50, 'x') + " "));
    EXPECT_EQ(manager().categories.get().back(), std::string(50, 'x'));
}

TEST_F(CategoryManagerTest, RemovingTakesTheNameOutOrRefusesAnUnknownOne) {
    EXPECT_FALSE(manager().removeCategory("Travel"));
    EXPECT_EQ(messages(LogLevel::warning).back(), "Category not found for removal: Travel");
    EXPECT_EQ(stored(), std::nullopt);

    EXPECT_TRUE(manager().removeCategory("Personal"));
    EXPECT_EQ(manager().categories.get(), Names{"Work"});
    EXPECT_EQ(stored(), StringList{"Work"});
    EXPECT_EQ(messages(LogLevel::info).back(), "Removed category: Personal");
}

TEST_F(CategoryManagerTest, RenamingKeepsThePlaceAndRefusesClashes) {
    EXPECT_TRUE(manager().renameCategory("Personal", "  Home "));
    EXPECT_EQ(manager().categories.get(), (Names{"Home", "Work"}));
    EXPECT_EQ(stored(), (StringList{"Home", "Work"}));
    EXPECT_EQ(messages(LogLevel::info).back(), "Renamed category from 'Personal' to 'Home'");

    // Renaming a category to its own name succeeds and is logged; it is not treated as a clash.
    EXPECT_TRUE(manager().renameCategory("Work", "Work"));
    EXPECT_EQ(messages(LogLevel::info).back(), "Renamed category from 'Work' to 'Work'");

    EXPECT_FALSE(manager().renameCategory("Work", "Home"));
    EXPECT_EQ(messages(LogLevel::error).back(), "Category with new name already exists: Home");
    EXPECT_FALSE(manager().renameCategory("Work", " "));
    EXPECT_EQ(messages(LogLevel::error).back(), "Invalid new category name: ");
    EXPECT_EQ(manager().categories.get(), (Names{"Home", "Work"}));
}

TEST_F(CategoryManagerTest, RenamingAnUnknownCategoryOnlySaysSo) {
    // Only the missing source is reported; the overlong new name raises no second error.
    EXPECT_FALSE(manager().renameCategory("Travel", std::string(60, 'x')));
    EXPECT_EQ(messages(LogLevel::error), Names{"Source category not found: Travel"});
    EXPECT_EQ(stored(), std::nullopt);
}

TEST_F(CategoryManagerTest, MovingFilesTheFirstPromptOfEachIdUnderAListedTarget) {
    Prompt shared = makePrompt(env, "Shared", "x");
    shared.category = "Personal";
    Prompt other = makePrompt(env, "Other", "x");
    // shared appears twice in the list, so the checks can show that only its first copy is
    // changed.
    std::vector<Prompt> prompts{shared, shared, other};

    EXPECT_EQ(manager().movePromptsToCategory({shared.id(), other.id()}, "Travel", prompts), 0);
    EXPECT_EQ(messages(LogLevel::error).back(), "Target category does not exist: Travel");
    EXPECT_EQ(prompts, (std::vector<Prompt>{shared, shared, other}));

    // The second id names no prompt in the list, so only one move is counted.
    EXPECT_EQ(manager().movePromptsToCategory({shared.id(), "00000000-0000-4000-8000-00000000FFFF"}, "Work", prompts),
              1);
    EXPECT_EQ(prompts[0].category, "Work");
    EXPECT_EQ(prompts[1].category, "Personal");
    EXPECT_EQ(messages(LogLevel::info).back(), "Moved 1 prompts to category: Work");

    // A null target means uncategorized and is not checked against the list.
    EXPECT_EQ(manager().movePromptsToCategory({shared.id(), other.id()}, std::nullopt, prompts), 2);
    EXPECT_EQ(prompts[0].category, std::nullopt);
    EXPECT_EQ(prompts[2].category, std::nullopt);
    EXPECT_EQ(messages(LogLevel::info).back(), "Moved 2 prompts to category: uncategorized");
}

TEST_F(CategoryManagerTest, ResettingRestoresTheDefaultsInOrder) {
    manager().addCategory("Travel");
    manager().removeCategory("Personal");
    manager().resetToDefaults();
    EXPECT_EQ(manager().categories.get(), (Names{"Personal", "Work"}));
    EXPECT_EQ(stored(), (StringList{"Personal", "Work"}));
    EXPECT_EQ(messages(LogLevel::info).back(), "Reset categories to defaults");
}

TEST_F(CategoryManagerTest, EveryChangeIsAnnouncedThenPublished) {
    std::vector<std::string> events;
    // The will-change handler sees the size before the update (2), and the changed handler
    // receives the new list (3). The duplicate add fires neither signal.
    auto willChange = manager().objectWillChange.connect(
        [&] { events.push_back("will change with " + std::to_string(manager().categories.get().size())); });
    auto changed = manager().categories.changed.connect(
        [&](const Names& names) { events.push_back("changed to " + std::to_string(names.size())); });
    manager().addCategory("Travel");
    manager().addCategory("Travel");
    EXPECT_EQ(events, (std::vector<std::string>{"will change with 2", "changed to 3"}));
}

}  // namespace
}  // namespace quorvel
