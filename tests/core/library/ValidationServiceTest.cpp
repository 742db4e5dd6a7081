/*
 * Tests the prompt validation service. A table of cases each changes a fresh baseline prompt and
 * expects `validatePrompt` to return exactly the listed errors and warnings, in order, with
 * `isValid` following the errors alone. Separate tests cover each forbidden title character, the
 * text shown for each error, what `sanitizePrompt` trims or keeps, and the bounds on category
 * names.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/library/LibraryTestSupport.h"
#include "library/PromptValidationService.h"

namespace quorvel {
namespace {

using Kind = ValidationError::Kind;

std::string repeated(const std::string& piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += piece;
    return text;
}

// Each call draws a new uuid from the environment, so two variables with the same name still
// differ in id. That is how the duplicate case makes two distinct `tone` variables.
Variable variableNamed(TestEnvironment& env, std::string name, VariableType type = VariableType::text,
                       std::optional<std::vector<std::string>> choices = std::nullopt) {
    return Variable(env.uuids.newUuid(), std::move(name), type, std::nullopt, std::nullopt, std::move(choices), false);
}

// The name becomes the gtest parameter name, so it must be unique and made of letters, digits or
// underscores. The errors and warnings are compared as whole vectors, so their order is part of
// what each case expects.
struct PromptCase {
    const char* name;
    std::function<void(Prompt&, TestEnvironment&)> change;
    std::vector<ValidationError> errors;
    std::vector<ValidationWarning> warnings;
};

// The fixture is built anew for each case, so uuids and other environment state never carry over
// from one case to the next.
class PromptValidationTest : public testing::TestWithParam<PromptCase> {
protected:
    TestEnvironment env;
    PromptValidationService service;
};

TEST_P(PromptValidationTest, FindsExactlyTheListedErrorsAndWarningsInOrder) {
    // The "plain" case expects no errors and no warnings for this baseline, so anything reported
    // comes from the case's change alone.
    Prompt prompt = makePrompt(env, "Review", "Check this");
    GetParam().change(prompt, env);
    const ValidationResult result = service.validatePrompt(prompt);
    EXPECT_EQ(result.errors, GetParam().errors);
    EXPECT_EQ(result.warnings, GetParam().warnings);
    // Warnings never decide validity: "contentEmpty" expects `isValid()` true even though it has a
    // warning.
    EXPECT_EQ(result.isValid(), GetParam().errors.empty());
}

// Used by the baseline case, so the prompt is validated exactly as `makePrompt` built it.
const auto noChange = [](Prompt&, TestEnvironment&) {};

// The last argument names each instance after its case, so a failure reports names like
// `Cases/PromptValidationTest.blankTitle`.
INSTANTIATE_TEST_SUITE_P(
    Cases, PromptValidationTest,
    testing::Values(
        PromptCase{"plain", noChange, {}, {}},
        PromptCase{"blankTitle",
                   [](Prompt& p, TestEnvironment&) { p.title = " \n\t\u3000"; },
                   {ValidationError::of(Kind::emptyTitle)},
                   {}},
        PromptCase{"title100", [](Prompt& p, TestEnvironment&) { p.title = "  " + repeated("a", 100) + "\n"; }, {}, {}},
        PromptCase{
            "title100Graphemes", [](Prompt& p, TestEnvironment&) { p.title = repeated("e\u0301", 100); }, {}, {}},
        PromptCase{"title101WithSlash",
                   [](Prompt& p, TestEnvironment&) { p.title = repeated("a", 100) + "/"; },
                   {ValidationError::of(Kind::titleTooLong)},
                   {}},
        PromptCase{"titleSlash",
                   [](Prompt& p, TestEnvironment&) { p.title = "Either/or"; },
                   {ValidationError::of(Kind::invalidCharacters)},
                   {}},
        PromptCase{"threeErrors",
                   [](Prompt& p, TestEnvironment& env) {
                       // The expected list puts the title error first, then the variable name
                       // error, then the quick slot error. This fixes the order in which
                       // `validatePrompt` reports independent problems.
                       p.title = "";
                       p.variables = {variableNamed(env, "my-var")};
                       // Twelve lies outside the 1 to 9 range that the error's description gives.
                       p.quickSlot = 12;
                   },
                   {ValidationError::of(Kind::emptyTitle), ValidationError::invalidVariableName("my-var"),
                    ValidationError::invalidQuickSlot(12)},
                   {}},
        PromptCase{"contentBlank", [](Prompt& p, TestEnvironment&) { p.content = " "; }, {}, {}},
        PromptCase{
            "contentEmpty", [](Prompt& p, TestEnvironment&) { p.content = ""; }, {}, {ValidationWarning::emptyContent}},
        PromptCase{"content10000", [](Prompt& p, TestEnvironment&) { p.content = repeated("\u00E9", 10000); }, {}, {}},
        PromptCase{"content10001",
                   [](Prompt& p, TestEnvironment&) { p.content = repeated("x", 10001); },
                   {},
                   {ValidationWarning::contentTooLong}},
        PromptCase{"tags21WithAnEmptyOne",
                   [](Prompt& p, TestEnvironment&) {
                       // Twenty distinct tags plus `" "` make 21 set entries. Only `tooManyTags`
                       // is expected, so the blank tag counts towards the limit of 20 and is not
                       // also reported as `emptyTag`.
                       for (int i = 0; i < 20; ++i) p.tags.insert("t" + std::to_string(i));
                       p.tags.insert(" ");
                   },
                   {},
                   {ValidationWarning::tooManyTags}},
        PromptCase{"tag20",
                   [](Prompt& p, TestEnvironment&) {
                       for (int i = 0; i < 20; ++i) p.tags.insert("t" + std::to_string(i));
                   },
                   {},
                   {}},
        PromptCase{"emptyTagBeforeLongTag",
                   [](Prompt& p, TestEnvironment&) {
                       // `std::set` orders `" "` before `"z…"` because a space sorts below `'z'`.
                       // The second tag is 51 characters, which the "tag51" case shows is too
                       // long, yet only `emptyTag` is expected: the tag checks report the first
                       // problem they meet.
                       p.tags = {" ", "z" + repeated("a", 50)};
                   },
                   {},
                   {ValidationWarning::emptyTag}},
        PromptCase{"tag51",
                   [](Prompt& p, TestEnvironment&) { p.tags = {repeated("a", 51)}; },
                   {},
                   {ValidationWarning::tagTooLong}},
        PromptCase{"emptyContentAndTagWarnings",
                   [](Prompt& p, TestEnvironment&) {
                       // Both warnings are expected, with the content warning before the tag
                       // warning.
                       p.content = "";
                       p.tags = {""};
                   },
                   {},
                   {ValidationWarning::emptyContent, ValidationWarning::emptyTag}},
        PromptCase{
            "duplicateVariableStopsTheScan",
            [](Prompt& p, TestEnvironment& env) {
                // Only the duplicate is expected, and nothing is reported for the third variable,
                // whose name holds a space. The variable checks end at the first duplicate.
                p.variables = {variableNamed(env, "tone"), variableNamed(env, "tone"), variableNamed(env, "bad name")};
            },
            {ValidationError::duplicateVariableName("tone")},
            {}},
        PromptCase{"blankVariableName",
                   [](Prompt& p, TestEnvironment& env) { p.variables = {variableNamed(env, " ")}; },
                   {ValidationError::of(Kind::emptyVariableName)},
                   {}},
        PromptCase{"variableNamesOfAnyScript",
                   [](Prompt& p, TestEnvironment& env) {
                       // Letters outside ASCII, CJK characters, digits, underscores and a
                       // combining accent are all accepted in variable names.
                       p.variables = {variableNamed(env, "na\u00EFve_\u540D\u524D1"), variableNamed(env, "e\u0301")};
                   },
                   {},
                   {}},
        PromptCase{"choicePlaceholderWithOnlyABar",
                   [](Prompt& p, TestEnvironment& env) {
                       // The prompt is rebuilt with the placeholder `{{tone||}}` and an empty
                       // variables list. The expected error still names `tone`, so the name is
                       // taken from the placeholder in the content.
                       p = Prompt(env.uuids, p.id(), p.title, "Say {{tone||}}", {}, std::nullopt, p.defaultEnhancement,
                                  false, false, std::nullopt, p.createdDate, p.lastUsedDate, 0, {}, 0);
                   },
                   {ValidationError::emptyChoices("tone")},
                   {}},
        PromptCase{
            "choiceWithoutChoicesList",
            [](Prompt& p, TestEnvironment& env) { p.variables = {variableNamed(env, "tone", VariableType::choice)}; },
            {},
            {}},
        PromptCase{"slot1", [](Prompt& p, TestEnvironment&) { p.quickSlot = 1; }, {}, {}},
        PromptCase{"slot9", [](Prompt& p, TestEnvironment&) { p.quickSlot = 9; }, {}, {}},
        PromptCase{
            "slot0", [](Prompt& p, TestEnvironment&) { p.quickSlot = 0; }, {ValidationError::invalidQuickSlot(0)}, {}},
        PromptCase{"slot10",
                   [](Prompt& p, TestEnvironment&) { p.quickSlot = 10; },
                   {ValidationError::invalidQuickSlot(10)},
                   {}},
        // Such a prompt could never be saved: every later save would be refused with it.
        PromptCase{"idNotAUuid",
                   [](Prompt& p, TestEnvironment& env) {
                       // The constructor accepts `"p1"` as an id; only validation reports that it
                       // is not a uuid.
                       p = Prompt(env.uuids, "p1", p.title, p.content, p.tags, p.category, p.defaultEnhancement, false,
                                  false, std::nullopt, p.createdDate, p.lastUsedDate, 0, {}, 0);
                   },
                   {ValidationError::of(Kind::invalidId)},
                   {}},
        PromptCase{"notANumberDate",
                   [](Prompt& p, TestEnvironment&) { p.createdDate = Date{std::nan("")}; },
                   {ValidationError::of(Kind::invalidDate)},
                   {}},
        PromptCase{"infiniteDateAfterTheOtherErrors",
                   [](Prompt& p, TestEnvironment&) {
                       // The title error comes before the date error, so the dates are checked
                       // after the other fields.
                       p.title = "";
                       // Negative infinity is refused just as NaN is in "notANumberDate": dates
                       // must be finite.
                       p.lastUsedDate = Date{-std::numeric_limits<double>::infinity()};
                   },
                   {ValidationError::of(Kind::emptyTitle), ValidationError::of(Kind::invalidDate)},
                   {}}),
    [](const testing::TestParamInfo<PromptCase>& info) { return std::string(info.param.name); });

// The literal holds nine characters, and each is tried alone in a title that is otherwise valid.
TEST(PromptValidationServiceTest, EveryForbiddenTitleCharacterIsRefused) {
    TestEnvironment env;
    PromptValidationService service;
    for (const char c : std::string("\\/:*?\"<>|")) {
        // Wrapping the character as `A?B` keeps the title non-blank and short, so
        // `invalidCharacters` is the only error that can arise. The streamed character tells which
        // one failed.
        Prompt prompt = makePrompt(env, std::string("A") + c + "B", "x");
        EXPECT_EQ(service.validatePrompt(prompt).errors, std::vector{ValidationError::of(Kind::invalidCharacters)})
            << c;
    }
}

// These strings are compared exactly, so any change to their wording must be made here too.
TEST(ValidationErrorTest, DescriptionsReadAsTheUserSeesThem) {
    EXPECT_EQ(ValidationError::duplicateVariableName("x").description(), "Duplicate variable name: x");
    EXPECT_EQ(ValidationError::invalidVariableName("my-var").description(), "Invalid variable name: my-var");
    EXPECT_EQ(ValidationError::emptyChoices("tone").description(),
              "Choice variable 'tone' must have at least one option");
    EXPECT_EQ(ValidationError::invalidQuickSlot(0).description(), "Invalid quick slot: 0 (must be 1-9)");
    // The slot is printed as given, negatives included, and the range in brackets stays the same.
    EXPECT_EQ(ValidationError::invalidQuickSlot(-3).description(), "Invalid quick slot: -3 (must be 1-9)");
    EXPECT_EQ(ValidationError::of(Kind::emptyTitle).description(), "Prompt title cannot be empty");
    EXPECT_EQ(ValidationError::of(Kind::titleTooLong).description(), "Prompt title is too long (max 100 characters)");
    EXPECT_EQ(ValidationError::of(Kind::invalidCharacters).description(), "Prompt title contains invalid characters");
    EXPECT_EQ(ValidationError::of(Kind::emptyVariableName).description(), "Variable name cannot be empty");
    EXPECT_EQ(ValidationError::of(Kind::emptyCategory).description(), "Category name cannot be empty");
    EXPECT_EQ(ValidationError::of(Kind::categoryTooLong).description(),
              "Category name is too long (max 50 characters)");
    EXPECT_EQ(ValidationError::of(Kind::invalidId).description(), "Prompt ID is not a valid UUID");
    EXPECT_EQ(ValidationError::of(Kind::invalidDate).description(), "Prompt dates must be finite numbers");
    // Equality compares what an error carries as well as its kind: two quick slot errors with
    // different numbers are unequal, and so are errors of different kinds that carry the same
    // name.
    EXPECT_NE(ValidationError::invalidQuickSlot(0), ValidationError::invalidQuickSlot(10));
    EXPECT_NE(ValidationError::emptyChoices("a"), ValidationError::invalidVariableName("a"));
}

// The test expects the title, tags and category trimmed while content keeps its spaces. Blank tags
// are dropped, `" word "` and `"word"` merge into one set entry, and a whitespace-only category
// becomes no category.
TEST(PromptValidationServiceTest, SanitizingTrimsTitleTagsAndCategoryOnly) {
    TestEnvironment env;
    PromptValidationService service;
    Prompt prompt = makePrompt(env, "  Title \n", "  content stays  ");
    prompt.tags = {" word ", "word", "  ", "\tother"};
    prompt.category = " \n ";
    prompt.quickSlot = 4;

    const Prompt sanitized = service.sanitizePrompt(prompt);
    EXPECT_EQ(sanitized.title, "Title");
    EXPECT_EQ(sanitized.tags, (std::set<std::string>{"word", "other"}));
    EXPECT_EQ(sanitized.category, std::nullopt);
    EXPECT_EQ(sanitized.content, "  content stays  ");
    // Sanitizing keeps the id, quick slot and variables unchanged.
    EXPECT_EQ(sanitized.id(), prompt.id());
    EXPECT_EQ(sanitized.quickSlot, 4);
    EXPECT_EQ(sanitized.variables, prompt.variables);

    // A non-blank category is trimmed rather than dropped.
    prompt.category = "  Work ";
    EXPECT_EQ(service.sanitizePrompt(prompt).category, "Work");
}

// The test expects no category to pass, a blank one to be refused, and lengths counted after
// trimming.
TEST(PromptValidationServiceTest, CategoryNamesMustBeOneToFiftyCharactersOnceTrimmed) {
    PromptValidationService service;
    EXPECT_EQ(service.validateCategoryName(std::nullopt), std::nullopt);
    EXPECT_EQ(service.validateCategoryName(" \n"), ValidationError::of(Kind::emptyCategory));
    // Fifty characters with spaces around them pass once trimmed, so the limit applies to the
    // trimmed text.
    EXPECT_EQ(service.validateCategoryName(" " + repeated("a", 50) + " "), std::nullopt);
    // Fifty `é` are 100 UTF-8 bytes yet still pass, so the limit counts characters, not bytes.
    EXPECT_EQ(service.validateCategoryName(repeated("\u00E9", 50)), std::nullopt);
    EXPECT_EQ(service.validateCategoryName(repeated("a", 51)), ValidationError::of(Kind::categoryTooLong));
}

}  // namespace
}  // namespace quorvel
