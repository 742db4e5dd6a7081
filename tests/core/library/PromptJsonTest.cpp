/*
 * Tests that a Prompt written as JSON reads back equal through Prompt::fromJson. They also check
 * that absent optional fields are left out of the output, that loose or extra input is accepted,
 * and that broken input is refused with a message naming the JSON path. The fixture builds prompts
 * from a shared TestEnvironment. roundTrip goes text, then parseJson, then fromJson, while
 * decodeError feeds a deliberately broken object and returns the message. Each failure case starts
 * from a fresh plain object, so cases cannot leak into one another.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>

#include "core/library/LibraryTestSupport.h"

namespace quorvel {
namespace {

class PromptJsonTest : public testing::Test {
protected:
    // A prompt with every optional part present.
    Prompt fullPrompt() {
        // Both dates carry fractional seconds, and the per-app enhancement sets every transform
        // and a header level, so a lossy field would break the equality check in the first test.
        Prompt prompt(env.uuids, env.uuids.newUuid(), "Reply", "Answer {{name}} in a {{tone|warm | dry}} way",
                      {"mail", "work"}, std::string("Work"), Enhancement::standard(PlacementMode::bottom), true, false,
                      std::int64_t{3}, Date{788918400.125}, Date{788918460.5}, 42,
                      {{"org.example.editor",
                        Enhancement(PlacementMode::top, true, true, false, false, "<", ">", "swift",
                                    {Transform::quote, Transform::header, Transform::timestamp}, 2, "Short")}},
                      7);
        // Variable values are set after construction and are not part of the content. They survive
        // only if serialization writes them. Index 0 is the first placeholder, as the variable
        // test below shows for placeholder order.
        prompt.variables[0].lastValue = "Ada";
        prompt.variables[0].defaultValue = "you";
        prompt.variables[0].rememberValue = true;
        return prompt;
    }

    // Returns nullopt if the text does not parse. The path is empty and the error text is
    // discarded, so a failure shows only as a missing result.
    static std::optional<Prompt> roundTrip(const Prompt& prompt) {
        std::string error;
        const std::string text = prompt.jsonText();
        const auto parsed = parseJson(text);
        if (!parsed) return std::nullopt;
        return Prompt::fromJson(*parsed, std::string_view(text), "", error);
    }

    // The stored object of a plain prompt, to be broken by a test.
    Json plainObject() { return jsonOf(makePrompt(env, "Plain", "Text")); }

    // Uses the path "[0]", which is why every expected message in the failure table is prefixed
    // with [0]. If decoding wrongly succeeds, the error stays empty, so the caller's substring
    // check also fails.
    static std::string decodeError(const Json& object) {
        std::string error;
        EXPECT_FALSE(Prompt::fromJson(object, std::string_view(dumpJson(object)), "[0]", error)) << dumpJson(object);
        return error;
    }

    TestEnvironment env;
};

TEST_F(PromptJsonTest, AFullPromptReadsBackEqual) {
    const Prompt prompt = fullPrompt();
    const auto read = roundTrip(prompt);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, prompt);
    EXPECT_EQ(read->variables[0].lastValue, "Ada");
    EXPECT_EQ(read->perAppEnhancements.at("org.example.editor").transforms.size(), 3u);
}

// Each value is stored as createdDate and its negation as lastUsedDate, which makes 0.0 also test
// -0.0, whose sign bit differs. 0.1 + 0.2 needs 17 significant digits, and 5e-324 is subnormal.
// Comparing bit patterns rather than doubles catches that sign bit and any last-digit rounding.
TEST_F(PromptJsonTest, DatesRoundTripBitForBit) {
    const double dates[] = {
        0.0,   0.1 + 0.2, 788918400.123456789, -1234.5e-7,
        1e300, 5e-324,    9007199254740993.0,  std::bit_cast<double>(std::uint64_t{0x41C78B3A2C7FFFFF})};
    for (const double seconds : dates) {
        Prompt prompt = makePrompt(env, "Date", "x");
        prompt.createdDate = Date{seconds};
        prompt.lastUsedDate = Date{-seconds};
        const auto read = roundTrip(prompt);
        ASSERT_TRUE(read) << seconds;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(read->createdDate.secondsSinceReferenceDate),
                  std::bit_cast<std::uint64_t>(seconds));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(read->lastUsedDate.secondsSinceReferenceDate),
                  std::bit_cast<std::uint64_t>(-seconds));
    }
}

TEST_F(PromptJsonTest, AbsentCategoryAndQuickSlotAreLeftOut) {
    Prompt prompt = makePrompt(env, "Slots", "x");
    Json object = jsonOf(prompt);
    // With category and quickSlot unset the object has 13 keys, and setting quickSlot makes 14.
    // This shows absent optionals are dropped rather than written as null.
    EXPECT_EQ(object.size(), 13u);
    EXPECT_FALSE(object.contains("category"));
    EXPECT_FALSE(object.contains("quickSlot"));

    prompt.quickSlot = 3;
    object = jsonOf(prompt);
    EXPECT_EQ(object.size(), 14u);
    EXPECT_EQ(object["quickSlot"], 3);
    EXPECT_FALSE(object.contains("category"));
    // The date must stay a float in the output even if its value happens to be whole.
    EXPECT_TRUE(object["createdDate"].is_number_float());
    EXPECT_EQ(object["defaultEnhancement"].size(), 11u);
    EXPECT_EQ(object["perAppEnhancements"], Json::object());
}

TEST_F(PromptJsonTest, VariableOmitsAbsentOptionals) {
    const Prompt prompt = makePrompt(env, "V", "{{topic}} {{mood|a|b}}");
    const Json topic = jsonOf(prompt.variables[0]);
    // The plain text variable has 4 keys. The choice variable adds only "choices" for 5, stored as
    // a JSON array in placeholder order.
    EXPECT_EQ(topic.size(), 4u);
    EXPECT_EQ(topic["type"], "text");
    const Json mood = jsonOf(prompt.variables[1]);
    EXPECT_EQ(mood.size(), 5u);
    EXPECT_EQ(mood["choices"], (Json{"a", "b"}));
}

// A null optional reads as absent and unknown keys are ignored. A lowercase id comes back
// uppercased. Duplicate tags and transforms collapse into sets, 5.0 is taken as the integer 5, and
// an integer date is taken as seconds.
TEST_F(PromptJsonTest, LenientPartsOfReading) {
    Json object = plainObject();
    object["category"] = nullptr;
    object["quickSlot"] = nullptr;
    object["futureField"] = {{"anything", 1}};
    object["id"] = "e621e1f8-c36c-495a-93fc-0c247a3e6e5f";
    object["tags"] = {"x", "y", "x"};
    object["usageCount"] = 5.0;
    object["createdDate"] = 788918400;
    object["defaultEnhancement"]["transforms"] = {"Quote lines", "Quote lines"};
    object["defaultEnhancement"]["headerLevel"] = -3;  // clamped when applied, never refused
    object["variables"] = Json::array({{{"id", "e621e1f8-c36c-495a-93fc-0c247a3e6e5e"},
                                        {"name", "stored"},
                                        {"type", "date"},
                                        {"rememberValue", false},
                                        {"choices", nullptr},
                                        {"extra", true}}});
    std::string error;
    const auto prompt = Prompt::fromJson(object, std::string_view(dumpJson(object)), "", error);
    ASSERT_TRUE(prompt) << error;
    EXPECT_FALSE(prompt->category);
    EXPECT_FALSE(prompt->quickSlot);
    EXPECT_EQ(prompt->id(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_EQ(prompt->tags, (std::set<std::string>{"x", "y"}));
    EXPECT_EQ(prompt->usageCount, 5);
    EXPECT_EQ(prompt->createdDate, Date{788918400.0});
    EXPECT_EQ(prompt->defaultEnhancement.transforms, std::set<Transform>{Transform::quote});
    EXPECT_EQ(prompt->defaultEnhancement.headerLevel, -3);
    // Stored variables are kept even though the content holds no placeholder.
    ASSERT_EQ(prompt->variables.size(), 1u);
    EXPECT_EQ(prompt->variables[0].name(), "stored");
    EXPECT_EQ(prompt->variables[0].type(), VariableType::date);
    EXPECT_FALSE(prompt->variables[0].choices);
}

TEST_F(PromptJsonTest, ReadingFailsAsAWholeWithThePlaceNamed) {
    // Each case names itself, mutates a valid object, and gives a substring that the resulting
    // error must contain.
    const struct {
        const char* what;
        std::function<void(Json&)> breakIt;
        const char* errorPart;
    } cases[] = {
        {"missing displayOrder", [](Json& o) { o.erase("displayOrder"); }, "missing key \"displayOrder\""},
        {"missing perAppEnhancements", [](Json& o) { o.erase("perAppEnhancements"); }, "perAppEnhancements"},
        {"null title", [](Json& o) { o["title"] = nullptr; }, "null value for key \"title\""},
        {"id not a UUID", [](Json& o) { o["id"] = "not-a-uuid"; }, "not a UUID"},
        {"id a number", [](Json& o) { o["id"] = 7; }, "expected a string at [0].id"},
        {"favourite as 1", [](Json& o) { o["isFavorite"] = 1; }, "[0].isFavorite"},
        {"tag not a string",
         [](Json& o) {
             // The number sits at index 1, so the reported path must end in tags[1].
             o["tags"] = {"a", 2};
         },
         "[0].tags[1]"},
        {"category a number", [](Json& o) { o["category"] = 4; }, "[0].category"},
        {"quick slot fraction", [](Json& o) { o["quickSlot"] = 2.5; }, "[0].quickSlot"},
        {"count beyond 64 bits", [](Json& o) { o["usageCount"] = 18446744073709551615ULL; }, "[0].usageCount"},
        {"date as text", [](Json& o) { o["createdDate"] = "2026-01-01"; }, "[0].createdDate"},
        {"unknown placement", [](Json& o) { o["defaultEnhancement"]["placement"] = "top"; },
         "unknown placement \"top\" at [0].defaultEnhancement.placement"},
        {"unknown transform", [](Json& o) { o["defaultEnhancement"]["transforms"] = {"Shout"}; },
         "[0].defaultEnhancement.transforms[0]"},
        {"enhancement key missing", [](Json& o) { o["defaultEnhancement"].erase("timestampFormat"); },
         "timestampFormat"},
        {"header level text", [](Json& o) { o["defaultEnhancement"]["headerLevel"] = "1"; }, "headerLevel"},
        {"per-app enhancement broken",
         [](Json& o) {
             // The app identifier contains dots and appears verbatim in the path. Only that path
             // prefix is checked, since this enhancement is broken in more than one key.
             o["perAppEnhancements"] = {{"org.example", {{"placement", "Top"}}}};
         },
         "[0].perAppEnhancements.org.example"},
        {"variable type unknown",
         [](Json& o) {
             // The id is a valid uppercase UUID, so the only fault is the variable type.
             o["variables"] = Json::array({{{"id", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"},
                                            {"name", "x"},
                                            {"type", "number"},
                                            {"rememberValue", false}}});
         },
         "unknown variable type \"number\" at [0].variables[0].type"},
        {"variable without rememberValue",
         [](Json& o) {
             o["variables"] =
                 Json::array({{{"id", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"}, {"name", "x"}, {"type", "text"}}});
         },
         "rememberValue"},
        {"not an object", [](Json& o) { o = Json::array(); }, "expected an object at [0]"},
    };
    // The object is rebuilt on every iteration because breakIt mutates it in place.
    for (const auto& testCase : cases) {
        Json object = plainObject();
        testCase.breakIt(object);
        const std::string error = decodeError(object);
        // The message is matched by substring, so wording around the expected part may change
        // without failing the test.
        EXPECT_NE(error.find(testCase.errorPart), std::string::npos) << testCase.what << ": " << error;
    }
}

}  // namespace
}  // namespace quorvel
