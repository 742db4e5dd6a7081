/*
 * Tests how the Prompt record is built and behaves. The constructor turns the content's {{...}}
 * placeholders into variables and, on a rebuild, merges them with a stored list; the other tests
 * cover recordUsage, firstLine, equality and hashing, and the repair of bad UTF-8. Each test takes
 * its uuids, clock and log from its own TestEnvironment, and most prompts come from the makePrompt
 * helper. Log checks compare whole message texts, so a change to a Prompt log format breaks them.
 */
#include <gtest/gtest.h>

#include <limits>
#include <unordered_set>

#include "core/library/LibraryTestSupport.h"

namespace quorvel {
namespace {

// Each test gets a new TestEnvironment, which supplies the uuid source, clock and log that Prompt
// is built against.
class PromptTest : public testing::Test {
protected:
    TestEnvironment env;
};

TEST_F(PromptTest, ConstructionExtractsTheVariablesOfTheContentAndLogsOneLine) {
    // {{tone|formal|casual}} becomes a choice variable whose options follow the bars, and {{name}}
    // becomes plain text. The expected list leaves {{date}} out, and the logged count of 2 agrees
    // with that.
    const Prompt prompt = makePrompt(env, "Letter", "Write in a {{tone|formal|casual}} voice to {{name}}, {{date}}.");
    EXPECT_EQ(variableNames(prompt.variables), (std::vector<std::string>{"tone", "name"}));
    EXPECT_EQ(prompt.variables[0].type(), VariableType::choice);
    EXPECT_EQ(prompt.variables[1].type(), VariableType::text);
    // Exactly one creation line is expected, so building the prompt must not log it twice.
    const auto created = env.logEntriesContaining("Created: ");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].message, "Created: Letter with 2 variables");
    EXPECT_EQ(created[0].level, LogLevel::debug);
    EXPECT_EQ(created[0].category, "Prompt");
}

TEST_F(PromptTest, RebuildingThroughTheConstructorReplacesStoredVariablesWithFreshOnes) {
    Prompt prompt = makePrompt(env, "Greeting", "Hello {{name}}");
    const std::string firstId = prompt.variables.at(0).id();
    // A variable whose name is not in the content is added, so the rebuild can show that it is
    // dropped.
    prompt.variables.push_back(
        Variable(env.uuids.newUuid(), "stale", VariableType::text, std::nullopt, "old", std::nullopt, false));

    // With no stored list passed, the constructor extracts the variables afresh: the prompt id
    // carries over, but the variable gets a new uuid.
    const Prompt rebuilt(env.uuids, prompt.id(), prompt.title, prompt.content, prompt.tags, prompt.category,
                         prompt.defaultEnhancement, prompt.isFavorite, prompt.isArchived, prompt.quickSlot,
                         prompt.createdDate, prompt.lastUsedDate, prompt.usageCount, prompt.perAppEnhancements,
                         prompt.displayOrder);
    EXPECT_EQ(rebuilt.id(), prompt.id());
    EXPECT_EQ(variableNames(rebuilt.variables), (std::vector<std::string>{"name"}));
    EXPECT_NE(rebuilt.variables[0].id(), firstId);
}

TEST_F(PromptTest, ARebuildKeepsTheStoredFieldsOfTheVariablesStillInTheContent) {
    Prompt prompt = makePrompt(env, "Greeting", "Hello {{who}}, {{tone}} {{gone}}");
    ASSERT_EQ(prompt.variables.size(), 3u);
    // The stored "who" gets a default, a last value and rememberValue, so an unchanged copy in the
    // rebuild proves that every field was kept.
    prompt.variables[0] =
        Variable(prompt.variables[0].id(), "who", VariableType::text, "Friend", "World", std::nullopt, true);
    prompt.variables[1].lastValue = "warm";
    // "gone" is absent from the new content, so its stored value must not come back.
    prompt.variables[2].lastValue = "x";
    // A second stored "who": the first of a name decides.
    prompt.variables.push_back(
        Variable(env.uuids.newUuid(), "who", VariableType::date, "Other", "Other", std::nullopt, false));
    const std::vector<Variable>& stored = prompt.variables;

    // The new content reorders the names, turns tone into a choice and adds fresh; the result
    // follows content order, not stored order.
    const Prompt rebuilt(env.uuids, prompt.id(), prompt.title, "{{tone|warm|dry}} Hello {{who}} and {{fresh}}",
                         prompt.tags, prompt.category, prompt.defaultEnhancement, prompt.isFavorite, prompt.isArchived,
                         prompt.quickSlot, prompt.createdDate, prompt.lastUsedDate, prompt.usageCount,
                         prompt.perAppEnhancements, prompt.displayOrder, stored);

    ASSERT_EQ(variableNames(rebuilt.variables), (std::vector<std::string>{"tone", "who", "fresh"}));
    const Variable& tone = rebuilt.variables[0];
    // tone keeps the id and last value of its stored entry even though its type changes.
    EXPECT_EQ(tone.id(), stored[1].id());
    EXPECT_EQ(tone.lastValue, "warm");
    EXPECT_EQ(tone.type(), VariableType::choice) << "the type follows the content";
    EXPECT_EQ(tone.choices, (std::vector<std::string>{"warm", "dry"}));
    // stored[0] is the first "who", so the later date-typed duplicate is ignored completely.
    EXPECT_EQ(rebuilt.variables[1], stored[0]);
    const Variable& fresh = rebuilt.variables[2];
    // A name with no stored match gets a uuid that no stored variable uses, and its remembered
    // fields stay empty.
    for (const Variable& each : stored) EXPECT_NE(fresh.id(), each.id());
    EXPECT_FALSE(fresh.defaultValue || fresh.lastValue || fresh.rememberValue);
}

TEST_F(PromptTest, IdIsKeptInCanonicalUpperCaseForm) {
    // The id is given in lower case so the test can show it is upper-cased on the way in.
    const Prompt prompt(env.uuids, "e621e1f8-c36c-495a-93fc-0c247a3e6e5f", "T", "", {}, std::nullopt,
                        Enhancement::standard(PlacementMode::cursor), false, false, std::nullopt, Date{}, Date{}, 0, {},
                        0);
    EXPECT_EQ(prompt.id(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
}

TEST_F(PromptTest, RecordUsageCountsOneUseNowAndLeavesTheCreationDate) {
    Prompt prompt = makePrompt(env, "Review", "Review this");
    const Date created = prompt.createdDate;
    // The clock moves 90.25 seconds forward, so the new last-use date differs from the creation
    // date.
    env.clock.advance(90.25);
    prompt.recordUsage(env.clock);
    EXPECT_EQ(prompt.usageCount, 1);
    EXPECT_EQ(prompt.lastUsedDate, env.clock.now());
    EXPECT_EQ(prompt.createdDate, created);
    EXPECT_EQ(env.logEntriesContaining("Used: Review, count: 1").size(), 1u);
}

TEST_F(PromptTest, RecordUsageKeepsALaterLastUseAnotherProgramRecorded) {
    Prompt prompt = makePrompt(env, "Review", "Review this");
    // A last-use date 0.25 seconds after now stands for a later use recorded elsewhere.
    // recordUsage keeps the later of the two dates but still counts the use.
    const Date aheadOfUs = env.clock.now().addingSeconds(0.25);
    prompt.lastUsedDate = aheadOfUs;
    prompt.recordUsage(env.clock);
    EXPECT_EQ(prompt.usageCount, 1);
    EXPECT_EQ(prompt.lastUsedDate, aheadOfUs);
}

TEST_F(PromptTest, RecordUsageSaturatesAtTheLargestCount) {
    Prompt prompt = makePrompt(env, "Busy", "x");
    // At the int64 maximum the count stays where it is instead of wrapping, and the log line shows
    // that value.
    prompt.usageCount = std::numeric_limits<std::int64_t>::max();
    prompt.recordUsage(env.clock);
    EXPECT_EQ(prompt.usageCount, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(env.logEntriesContaining("Used: Busy, count: 9223372036854775807").size(), 1u);
}

TEST_F(PromptTest, FirstLineIsTheFirstNonEmptyLine) {
    const struct {
        std::string content;
        std::string expected;
    } cases[] = {
        {"", ""},
        {"\n\n  word\nsecond", "  word"},
        {"\n\n\n", ""},
        {"single line", "single line"},
        {"first\n", "first"},
        // Every kind of line break ends a line, and none makes one that is not empty.
        {"one\r\ntwo", "one"},
        {"one\rtwo", "one"},
        {"one\u2028two", "one"},
        {"one\u2029two", "one"},
        {"\r\n\r\u2028\u2029\nrest\rmore", "rest"},
    };
    for (const auto& testCase : cases) {
        // Each case starts from empty content and assigns the text afterwards, so the constructor
        // takes no part. Leading spaces of the chosen line are kept.
        Prompt prompt = makePrompt(env, "T", "");
        prompt.content = testCase.content;
        EXPECT_EQ(prompt.firstLine(), testCase.expected) << testCase.content;
    }
}

TEST_F(PromptTest, EqualityComparesEveryFieldAndHashingFollowsIt) {
    const Prompt base = makePrompt(env, "Title", "Content {{x}}");
    Prompt same = base;
    EXPECT_EQ(same, base);

    // differs applies one change to a new copy of base and reports whether equality notices it.
    const auto differs = [&](auto change) {
        Prompt copy = base;
        change(copy);
        return !(copy == base);
    };
    EXPECT_TRUE(differs([](Prompt& p) { p.title = "Other"; }));
    // A shift of one microsecond in a date already counts as a difference.
    EXPECT_TRUE(differs([](Prompt& p) { p.lastUsedDate = p.lastUsedDate.addingSeconds(1e-6); }));
    // An empty category counts as different from the category makePrompt gave base.
    EXPECT_TRUE(differs([](Prompt& p) { p.category = ""; }));
    EXPECT_TRUE(differs([](Prompt& p) { p.quickSlot = 3; }));
    EXPECT_TRUE(differs([](Prompt& p) { p.variables.clear(); }));
    EXPECT_TRUE(differs([](Prompt& p) { p.defaultEnhancement.headerLevel = 2; }));
    EXPECT_TRUE(differs([](Prompt& p) { p.displayOrder = 1; }));
    EXPECT_TRUE(differs([&](Prompt& p) {
        p.perAppEnhancements.emplace("org.example.editor", Enhancement::standard(PlacementMode::top));
    }));

    // Same fields but another id.
    const Prompt twin(env.uuids, env.uuids.newUuid(), base.title, base.content, base.tags, base.category,
                      base.defaultEnhancement, base.isFavorite, base.isArchived, base.quickSlot, base.createdDate,
                      base.lastUsedDate, base.usageCount, base.perAppEnhancements, base.displayOrder);
    // Only the id differs, so the id takes part in equality.
    EXPECT_NE(twin, base);
}

TEST_F(PromptTest, TagSetsInAnyOrderAndCanonicallyEquivalentTextCompareEqualAndHashAlike) {
    Prompt first = makePrompt(env, "Caf\xC3\xA9", "x");  // precomposed é
    Prompt second = first;
    second.title = "Cafe\xCC\x81";  // e + combining acute
    // Tags are inserted in another order, and the titles differ only in how é is encoded.
    first.tags = {"b", "a", "c"};
    second.tags.clear();
    for (const char* tag : {"c", "a", "b"}) second.tags.insert(tag);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first.hashValue(), second.hashValue());

    // The set lookup goes through Prompt's hash, so equal prompts must hash alike for contains to
    // find second.
    std::unordered_set<Prompt> set{first};
    EXPECT_TRUE(set.contains(second));
    second.tags.insert("d");
    EXPECT_FALSE(set.contains(second));
}

TEST_F(PromptTest, InvalidUtf8IsRepairedWhereTextEnters) {
    // Each text field holds a bad UTF-8 sequence: a lone high byte, a lead byte with no
    // continuation, or a multi-byte sequence cut short.
    const Prompt prompt(env.uuids, env.uuids.newUuid(), "Bad \xFF title", "clip \xC3 board {{n\xE2\x82}}",
                        {"t\xF0\x9F"}, std::string("c\x80"), Enhancement::standard(PlacementMode::cursor), false, false,
                        std::nullopt, Date{}, Date{}, 0, {}, 0);
    // Whatever its length, each bad sequence becomes the same single three-byte sequence, and the
    // bytes around it stay as they were.
    EXPECT_EQ(prompt.title, "Bad \xEF\xBF\xBD title");
    EXPECT_EQ(prompt.content, "clip \xEF\xBF\xBD board {{n\xEF\xBF\xBD}}");
    EXPECT_EQ(*prompt.tags.begin(), "t\xEF\xBF\xBD");
    EXPECT_EQ(prompt.category, "c\xEF\xBF\xBD");
    // The whole record encodes to valid JSON text and reads back equal.
    std::string error;
    // The JSON round trip needs the repaired text; the decoded record must equal the one in
    // memory.
    const auto text = prompt.jsonText();
    const auto parsed = parseJson(text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(Prompt::fromJson(*parsed, std::string_view(text), "", error), prompt) << error;
}

}  // namespace
}  // namespace quorvel
