/*
 * Checks shownPrompts, which turns a library and a PromptTableFilter of category, show-archived
 * flag and sort order into positions in the library, in shown order. All Prompts hides archived
 * prompts unless asked, a named category never shows them, and Uncategorized selects prompts with
 * no category. Under usage, ties keep library order in All Prompts but display order in the
 * Uncategorized entry, as the cases show.
 */
#include <gtest/gtest.h>

#include "fakes/OrganizationTestbed.h"
#include "organization/ShownPrompts.h"

namespace quorvel {
namespace {

using Order = OrganizationSortOrder;

// Library order below; "E\u0301clair" is decomposed, so only a composed comparison puts it
// after every ASCII title.
const std::vector<PromptFields> kLibrary = {
    {.title = "beta",
     .category = "Work",
     .displayOrder = 5,
     .createdSeconds = 10,
     .lastUsedSeconds = 50,
     .usageCount = 3},
    {.title = "Alpha", .displayOrder = 2, .createdSeconds = 30, .lastUsedSeconds = 10, .usageCount = 3},
    {.title = "Zebra",
     .category = "Work",
     .displayOrder = 1,
     .createdSeconds = 20,
     .lastUsedSeconds = 40,
     .usageCount = 7},
    {.title = "Old", .category = "Work", .displayOrder = 0, .isArchived = true, .createdSeconds = 5, .usageCount = 9},
    {.title = "apple", .category = "Deep Thinking", .displayOrder = 2, .createdSeconds = 40, .lastUsedSeconds = 20},
    {.title = "E\u0301clair", .displayOrder = 1, .createdSeconds = 0, .lastUsedSeconds = 30, .usageCount = 3},
    {.title = "Named", .category = "Uncategorized", .displayOrder = 3},
    {.title = "lower", .category = "work", .displayOrder = 4},
};

// name labels the generated test; titles is the expected result in shown order.
struct ShownCase {
    const char* name;
    PromptTableFilter filter;
    std::vector<std::string> titles;
};

class ShownPromptsTest : public ::testing::TestWithParam<ShownCase> {};

TEST_P(ShownPromptsTest, ListsAndOrdersThePromptsOfTheEntry) {
    TestEnvironment env;
    const std::vector<Prompt> library = makePrompts(env, kLibrary);
    std::vector<std::string> titles;
    // Positions are mapped back to titles so cases can be written by name.
    for (const std::size_t position : shownPrompts(library, GetParam().filter))
        titles.push_back(library[position].title);
    EXPECT_EQ(titles, GetParam().titles);
}

// Must be the same decomposed string as the library title for the comparison to match.
const std::string kEclair = "E\u0301clair";

// Manual order sorts by displayOrder with library order breaking ties, so Zebra precedes Eclair at
// 1. By name every uppercase title comes before every lowercase one. Created and last-used orders
// put the prompts without those times, Named and lower, last. Category names match
// case-sensitively, so "work" finds only lower.
INSTANTIATE_TEST_SUITE_P(
    Filters, ShownPromptsTest,
    ::testing::Values(
        // All Prompts: library order, archived only on request, then the order's rule.
        ShownCase{"AllInManualOrder",
                  {std::nullopt, false, Order::manual},
                  {"Zebra", kEclair, "Alpha", "apple", "Named", "lower", "beta"}},
        ShownCase{"AllWithArchived",
                  {std::nullopt, true, Order::manual},
                  {"Old", "Zebra", kEclair, "Alpha", "apple", "Named", "lower", "beta"}},
        ShownCase{"AllByNameComposedWithoutFolding",
                  {std::nullopt, false, Order::name},
                  {"Alpha", "Named", "Zebra", "apple", "beta", "lower", kEclair}},
        ShownCase{"AllByDateCreatedNewestFirst",
                  {std::nullopt, false, Order::dateCreated},
                  {"apple", "Alpha", "Zebra", "beta", kEclair, "Named", "lower"}},
        ShownCase{"AllByLastUsedNewestFirst",
                  {std::nullopt, false, Order::lastUsed},
                  {"beta", "Zebra", kEclair, "apple", "Alpha", "Named", "lower"}},
        // beta, Alpha and Eclair tie at 3 uses and keep library order; so do the three unused.
        ShownCase{"AllByUsageEqualCountsKeepLibraryOrder",
                  {std::nullopt, false, Order::usage},
                  {"Zebra", "beta", "Alpha", kEclair, "apple", "Named", "lower"}},
        ShownCase{"AllByUsageWithArchived",
                  {std::nullopt, true, Order::usage},
                  {"Old", "Zebra", "beta", "Alpha", kEclair, "apple", "Named", "lower"}},
        // A category: its prompts that are not archived, exact name, by display order.
        ShownCase{"CategoryNeverShowsArchived", {"Work", true, Order::manual}, {"Zebra", "beta"}},
        ShownCase{"CategoryByUsage", {"Work", false, Order::usage}, {"Zebra", "beta"}},
        ShownCase{"CategoryCaseMatters", {"work", false, Order::manual}, {"lower"}},
        ShownCase{"CategoryMissingFromTheList", {"Deep Thinking", false, Order::manual}, {"apple"}},
        // "Uncategorized": the prompts without a category, never one stored under that name.
        ShownCase{"UncategorizedByDisplayOrder", {"Uncategorized", false, Order::manual}, {kEclair, "Alpha"}},
        ShownCase{
            "UncategorizedEqualUsageKeepsDisplayOrder", {"Uncategorized", false, Order::usage}, {kEclair, "Alpha"}},
        ShownCase{"UnknownCategoryIsEmpty", {"Travel", true, Order::manual}, {}}),
    [](const ::testing::TestParamInfo<ShownCase>& info) { return std::string(info.param.name); });

// An empty library gives nothing whatever the filter, the default-constructed one included.
TEST(ShownPromptsEmptyTest, EmptyLibraryShowsNothing) {
    EXPECT_TRUE(shownPrompts({}, {}).empty());
    EXPECT_TRUE(shownPrompts({}, {"Uncategorized", true, Order::name}).empty());
}

}  // namespace
}  // namespace quorvel
