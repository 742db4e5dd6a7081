/*
 * Tests the built-in prompt set: twenty-five prompts in a fixed order across ten categories. Each
 * has displayOrder equal to its index, three or four tags, no variables, default flags, the
 * standard cursor enhancement and the clock's time as its creation date. One BuiltInPrompts object
 * gives the same list on every read even after the clock moves, while a new object draws new ids
 * from the uuid source. Each prompt also reads back equal from a fourteen-key JSON object.
 */
#include <gtest/gtest.h>

#include "core/library/LibraryTestSupport.h"
#include "library/BuiltInPrompts.h"

namespace quorvel {
namespace {

class BuiltInPromptsTest : public testing::Test {
protected:
    TestEnvironment env;
    BuiltInPrompts builtIns{env.uuids, env.clock};
};

TEST_F(BuiltInPromptsTest, TwentyFivePromptsInOrderWithTheirCategories) {
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Ultrathink", "Deep Thinking"},
        {"Chain of Thought", "Deep Thinking"},
        {"Step-by-Step", "Deep Thinking"},
        {"Deep Analysis", "Deep Thinking"},
        {"SOLID Principles", "Code Quality"},
        {"Clean Code", "Code Quality"},
        {"Refactor with Patterns", "Code Quality"},
        {"Error Handling", "Code Quality"},
        {"Test-Driven Development", "Testing"},
        {"Comprehensive Testing", "Testing"},
        {"Edge Case Analysis", "Testing"},
        {"Systematic Debug", "Debugging"},
        {"Senior Code Review", "Review"},
        {"Self-Critique", "Review"},
        {"System Architecture", "Architecture"},
        {"Design Patterns", "Architecture"},
        {"Trade-offs Evaluator", "Architecture"},
        {"Constraint Analysis", "Architecture"},
        {"API Design", "Architecture"},
        {"Performance Optimization", "Performance"},
        {"Security Audit", "Security"},
        {"Generate Documentation", "Documentation"},
        {"Explain Like Teaching", "Documentation"},
        {"Explain First", "Documentation"},
        {"Rapid Prototype", "Productivity"},
    };
    const auto& prompts = builtIns.prompts();
    ASSERT_EQ(prompts.size(), 25u);
    ASSERT_EQ(BuiltInPrompts::count, 25u);
    EXPECT_EQ(BuiltInPrompts::version, 4);
    std::set<std::string> ids;
    for (std::size_t index = 0; index < prompts.size(); ++index) {
        const Prompt& prompt = prompts[index];
        EXPECT_EQ(prompt.title, expected[index].first);
        EXPECT_EQ(prompt.category, expected[index].second);
        EXPECT_EQ(prompt.displayOrder, static_cast<std::int64_t>(index));
        EXPECT_GE(prompt.tags.size(), 3u);
        EXPECT_LE(prompt.tags.size(), 4u);
        EXPECT_TRUE(prompt.variables.empty());
        EXPECT_FALSE(prompt.isFavorite || prompt.isArchived || prompt.quickSlot);
        EXPECT_EQ(prompt.usageCount, 0);
        EXPECT_EQ(prompt.defaultEnhancement, Enhancement::standard(PlacementMode::cursor));
        EXPECT_TRUE(prompt.perAppEnhancements.empty());
        EXPECT_EQ(prompt.createdDate, env.clock.now());
        // Every built-in text is a single line, so firstLine returns the whole content.
        EXPECT_EQ(prompt.firstLine(), prompt.content);
        ids.insert(prompt.id());
    }
    EXPECT_EQ(ids.size(), 25u);
}

TEST_F(BuiltInPromptsTest, TextsAndTagsWordForWord) {
    const auto& prompts = builtIns.prompts();
    EXPECT_EQ(prompts[0].content,
              "Ultrathink. Engage maximum reasoning depth for complex architectural decisions, system design, and "
              "intractable problems.");
    EXPECT_EQ(prompts[0].tags, (std::set<std::string>{"deep-thinking", "claude-code", "reasoning"}));
    EXPECT_EQ(prompts[22].content,
              "Explain as if teaching. Break down concepts simply, use analogies, provide examples, explain the 'why' "
              "not just the 'how', and check for understanding.");
    EXPECT_EQ(prompts[24].tags, (std::set<std::string>{"prototype", "mvp", "iteration", "speed"}));
}

TEST_F(BuiltInPromptsTest, TenCategoriesInOrderOfFirstUse) {
    std::vector<std::string> categories;
    std::map<std::string, int> counts;
    for (const Prompt& prompt : builtIns.prompts()) {
        // The post-increment is zero only the first time a category is seen, so categories keeps
        // the order of first use.
        if (counts[*prompt.category]++ == 0) categories.push_back(*prompt.category);
    }
    EXPECT_EQ(categories,
              (std::vector<std::string>{"Deep Thinking", "Code Quality", "Testing", "Debugging", "Review",
                                        "Architecture", "Performance", "Security", "Documentation", "Productivity"}));
    EXPECT_EQ(counts["Architecture"], 5);
    EXPECT_EQ(counts["Documentation"], 3);
}

TEST_F(BuiltInPromptsTest, SameListWithinARunNewIdsInTheNext) {
    const std::vector<Prompt> first = builtIns.prompts();
    env.clock.advance(60);
    // The list is equal after a 60-second advance, and only 25 "Created: " lines appear across
    // both reads, so the prompts are built once.
    EXPECT_EQ(builtIns.prompts(), first);
    EXPECT_EQ(env.logEntriesContaining("Created: ").size(), 25u);

    BuiltInPrompts nextRun(env.uuids, env.clock);
    EXPECT_NE(nextRun.prompts()[0].id(), first[0].id());
}

TEST_F(BuiltInPromptsTest, EachStoresWithFourteenKeysAndReadsBackEqual) {
    for (const Prompt& prompt : builtIns.prompts()) {
        const Json object = jsonOf(prompt);
        EXPECT_EQ(object.size(), 14u);
        std::string error;
        const std::string text = dumpJson(object);
        // fromJson is given both the parsed value and the raw text, and the error is streamed if
        // the read-back differs.
        EXPECT_EQ(Prompt::fromJson(*parseJson(text), std::string_view(text), "", error), prompt) << error;
    }
}

}  // namespace
}  // namespace quorvel
