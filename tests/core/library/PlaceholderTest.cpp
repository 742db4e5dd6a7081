/*
 * Tests how variables are pulled from prompt content and how placeholders are filled when a prompt
 * renders. Extraction keeps one variable per name, takes its type from the name, and splits and
 * trims choices. Rendering fills names in the order of the prompt's variables, then the clipboard
 * and selection, then the date and time, and each step sees what earlier steps wrote. Fills that
 * would pass the size or work limits leave the text as written and log a warning. Every test
 * shares one fixture: a TestEnvironment for ids, clock and log, and a FakeDateText whose output
 * embeds the format styles asked for.
 */
#include <gtest/gtest.h>

#include <random>

#include "core/library/LibraryTestSupport.h"
#include "fakes/FakeDateText.h"
#include "library/PlaceholderRenderer.h"
#include "library/PlaceholderScanner.h"

namespace quorvel {
namespace {

class PlaceholderTest : public testing::Test {
protected:
    // Each call draws fresh ids from env.uuids, so two extractions of the same text never share a
    // variable id.
    std::vector<Variable> extract(std::string_view content) { return Variable::extractVariables(content, env.uuids); }

    TestEnvironment env;
    // Rendered dates read as the style pair plus FakeDateText::at(now), for example "medium/none"
    // for {{date}} and "none/short" for {{time}}, so the tests build their expected text the same
    // way.
    FakeDateText dateText;
};

struct Expected {
    std::string name;
    VariableType type;
    // Left empty for every type but choice; a choice with no options holds an empty vector, not
    // nothing.
    std::optional<std::vector<std::string>> choices;
};

// The first occurrence of a name decides its type, whatever follows. Choices are split on "|".
// Pieces that are empty before trimming are dropped, as in "a||b". Pieces that only trim to empty
// stay as "". Trimming takes tabs and ideographic spaces but not line breaks. A bare "|" with
// nothing after it, as in "{{name|}}", is not a placeholder, yet "{{style||}}" is a choice with no
// options. "candidate" and "update_time" both count as dates, so "date" anywhere in a name wins
// over "time".
TEST_F(PlaceholderTest, ExtractionTable) {
    using C = std::vector<std::string>;
    const struct {
        std::string content;
        std::vector<Expected> expected;
    } cases[] = {
        {"", {}},
        {"No placeholders { here } {{ }}", {}},
        {"{{tone}} then {{name}}", {{"tone", VariableType::text, {}}, {"name", VariableType::text, {}}}},
        {"{{x}} later {{x|a|b}}", {{"x", VariableType::text, {}}}},
        {"{{x|a|b}} later {{x}}", {{"x", VariableType::choice, C{"a", "b"}}}},
        {"{{style| formal | casual }}", {{"style", VariableType::choice, C{"formal", "casual"}}}},
        {"{{style|a||b}}", {{"style", VariableType::choice, C{"a", "b"}}}},
        {"{{style|a|   |b}}", {{"style", VariableType::choice, C{"a", "", "b"}}}},
        {"{{style||}}", {{"style", VariableType::choice, C{}}}},
        {"{{style|\ta\xE3\x80\x80}}", {{"style", VariableType::choice, C{"a"}}}},  // tab and ideographic space
        {"{{style|\na\n}}", {{"style", VariableType::choice, C{"\na\n"}}}},        // line breaks stay
        {"{{Date}} {{TIME}} {{Clipboard}} {{selection}} {{timestamp}}", {}},
        {"{{today}} {{Tomorrow}} {{due_date}} {{candidate}} {{update_time}}",
         {{"today", VariableType::date, {}},
          {"Tomorrow", VariableType::date, {}},
          {"due_date", VariableType::date, {}},
          {"candidate", VariableType::date, {}},
          {"update_time", VariableType::date, {}}}},
        {"{{now}} {{start_time}} {{timestamps}} {{selected_text}} {{paste_target}} {{topic}}",
         {{"now", VariableType::time, {}},
          {"start_time", VariableType::time, {}},
          {"timestamps", VariableType::time, {}},
          {"selected_text", VariableType::selection, {}},
          {"paste_target", VariableType::clipboard, {}},
          {"topic", VariableType::text, {}}}},
        {"{{two words}} {{name|}} {x} {{open", {}},
        {"{{{name}}}", {{"name", VariableType::text, {}}}},
        {"{{name|a}x}}", {}},
        // Letters, marks, digits and connectors of any script are word characters.
        {"{{\xE5\x90\x8D\xE5\x89\x8D}} {{caf\xC3\xA9}} {{e\xCC\x81t\xC3\xA9}} {{\xD9\xA3x}} {{a\xE2\x80\xBF"
         "b}}",
         {{"\xE5\x90\x8D\xE5\x89\x8D", VariableType::text, {}},
          {"caf\xC3\xA9", VariableType::text, {}},
          {"e\xCC\x81t\xC3\xA9", VariableType::text, {}},
          {"\xD9\xA3x", VariableType::text, {}},
          {"a\xE2\x80\xBF"
           "b",
           VariableType::text,
           {}}}},
        // Symbols, dashes and emoji are not.
        {"{{a-b}} {{a\xE2\x82\xAC"
         "b}} {{\xF0\x9F\x98\x80}}",
         {}},
        // An uppercase built-in spelled in another script's case rules still lowercases.
        {"{{D\xC3\x84TE}} {{DATE_X}}", {{"D\xC3\x84TE", VariableType::text, {}}, {"DATE_X", VariableType::date, {}}}},
    };
    for (const auto& testCase : cases) {
        const auto variables = extract(testCase.content);
        // The size is asserted first so the loop below never indexes past the expected rows; the
        // streamed content names the failing case.
        ASSERT_EQ(variables.size(), testCase.expected.size()) << testCase.content;
        for (std::size_t index = 0; index < variables.size(); ++index) {
            const Variable& variable = variables[index];
            EXPECT_EQ(variable.name(), testCase.expected[index].name) << testCase.content;
            EXPECT_EQ(variable.type(), testCase.expected[index].type) << testCase.content;
            EXPECT_EQ(variable.choices, testCase.expected[index].choices) << testCase.content;
            // Extraction never sets a default, a last value or the remember flag, whatever the
            // text.
            EXPECT_FALSE(variable.defaultValue);
            EXPECT_FALSE(variable.lastValue);
            EXPECT_FALSE(variable.rememberValue);
        }
    }
}

TEST_F(PlaceholderTest, ExtractionLogsAndDrawsNewIdsEachTime) {
    const auto first = extract("{{topic|a|b}}");
    const auto second = extract("{{topic|a|b}}");
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    // The ids differ while the choices match, and each extraction writes its two log lines again,
    // so nothing is cached between calls.
    EXPECT_NE(first[0].id(), second[0].id());
    EXPECT_EQ(first[0].choices, second[0].choices);
    EXPECT_EQ(env.logEntriesContaining("Variable created: topic of type choice").size(), 2u);
    EXPECT_EQ(env.logEntriesContaining("Variable extracted: topic with type choice").size(), 2u);
}

TEST_F(PlaceholderTest, LongTextsScanWithoutBacktracking) {
    // A choices text of 100,000 characters that never closes, repeated openings that each
    // could start a match, and one that finally does.
    std::string unclosed = "{{pick|" + std::string(100000, 'x');
    // The 100,000 bytes after "{{pick|" never close, so scanning must reach the end and report
    // nothing.
    EXPECT_TRUE(extract(unclosed).empty());

    std::string manyOpenings;
    // The choices text may hold "{" but stops at the first "}". The first "{{a|" therefore takes
    // the other 19,999 openings plus "x" as its choices: 19,999 "{{a" pieces and "x", 20,000 in
    // all.
    for (int index = 0; index < 20000; ++index) manyOpenings += "{{a|";
    manyOpenings += "x}}";
    // As the pattern reads it: the first opening takes everything up to the first "}".
    const auto variables = extract(manyOpenings);
    ASSERT_EQ(variables.size(), 1u);
    ASSERT_EQ(variables[0].choices->size(), 20000u);
    EXPECT_EQ(variables[0].choices->front(), "{{a");
    EXPECT_EQ(variables[0].choices->back(), "x");

    const std::string longChoices = "{{pick|" + std::string(100000, 'y') + "|z}}";
    const auto matches = findPlaceholders(longChoices);
    ASSERT_EQ(matches.size(), 1u);
    // The scanner hands back the raw choices text: 100,000 "y", the "|" and "z" make 100,002
    // bytes, which extraction then splits into two options.
    EXPECT_EQ(matches[0].choices->size(), 100002u);
    const auto picked = extract(longChoices);
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0].choices, (std::vector<std::string>{std::string(100000, 'y'), "z"}));
}

TEST_F(PlaceholderTest, ScannerReportsPositionsWithoutOverlap) {
    // The stray "}" at byte 6 belongs to no match, so the second match starts after it and ends at
    // byte 14, the text's size.
    const std::string text = "a{{x}}}{{y|1}}";
    const auto matches = findPlaceholders(text);
    ASSERT_EQ(matches.size(), 2u);
    // begin is the offset of the first "{" and end is one past the closing "}}", so "{{x}}" spans
    // bytes 1 to 6.
    EXPECT_EQ(matches[0].begin, 1u);
    EXPECT_EQ(matches[0].end, 6u);
    EXPECT_FALSE(matches[0].choices);
    EXPECT_EQ(matches[1].name, "y");
    // Unlike an extracted variable, a match keeps its choices as one unsplit string.
    EXPECT_EQ(matches[1].choices, "1");
    EXPECT_EQ(matches[1].end, text.size());
}

// Only plain names fill. Choice placeholders, names with no value, and capitalised built-ins such
// as {{Date}} stay as written. A given value wins over a remembered one.
TEST_F(PlaceholderTest, RenderingTable) {
    const std::string date = "medium/none" + FakeDateText::at(env.clock.now());
    const std::string time = "none/short" + FakeDateText::at(env.clock.now());
    const struct {
        std::string content;
        std::map<std::string, std::string> values;
        std::map<std::string, std::string> lastValues;
        std::string expected;
    } cases[] = {
        {"Plain text", {}, {}, "Plain text"},
        {"{{name}} {{tone|a|b}} {{clipboard}} {{selection}} {{timestamp}}",
         {},
         {},
         "{{name}} {{tone|a|b}} {{clipboard}} {{selection}} {{timestamp}}"},
        {"On {{date}} at {{time}}", {}, {}, "On " + date + " at " + time},
        {"{{Date}} {{TIME}}", {}, {}, "{{Date}} {{TIME}}"},
        {"Dear {{name}}, {{name}}!", {{"name", "Ada"}}, {}, "Dear Ada, Ada!"},
        {"Dear {{name}}", {}, {{"name", "Grace"}}, "Dear Grace"},
        {"Dear {{name}}", {{"name", "Ada"}}, {{"name", "Grace"}}, "Dear Ada"},
        {"{{tone|warm|dry}}", {{"tone", "warm"}}, {{"tone", "dry"}}, "{{tone|warm|dry}}"},
        {"{{clipboard}} / {{selection}}", {{"clipboard", "C"}, {"selection", "S"}}, {}, "C / S"},
        {"{{other}}", {{"unrelated", "v"}}, {}, "{{other}}"},
        // A value is seen by the later steps.
        {"{{first}} {{second}}",
         {{"first", "{{second}} {{date}} {{clipboard}}"}, {"second", "2"}, {"clipboard", "C"}},
         {},
         "2 " + date + " C 2"},
        {"{{a}}{{a}}", {{"a", "{{a}}"}}, {}, "{{a}}{{a}}"},
        {"{{clipboard}} {{selection}}", {{"clipboard", "{{date}}"}, {"selection", "{{time}}"}}, {}, date + " " + time},
        {"{{a}}b}} {{b}}", {{"a", "{{"}, {"b", "B"}}, {}, "B B"},
        {"{{a {{a}}", {{"a", "x"}}, {}, "{{a x"},
        {"{{{name}}}", {{"name", "Ada"}}, {}, "{Ada}"},
        {"{{\xE5\x90\x8D}}", {{"\xE5\x90\x8D", "\xE5\x80\xA4"}}, {}, "\xE5\x80\xA4"},
    };
    for (const auto& testCase : cases) {
        Prompt prompt = makePrompt(env, "R", testCase.content);
        // makePrompt extracts the variables from the content, so only names that appear in the
        // text can take a remembered value.
        for (Variable& variable : prompt.variables) {
            if (const auto last = testCase.lastValues.find(variable.name()); last != testCase.lastValues.end()) {
                variable.lastValue = last->second;
            }
        }
        EXPECT_EQ(prompt.renderedContent(testCase.values, dateText, env.clock), testCase.expected) << testCase.content;
    }
}

TEST_F(PlaceholderTest, StoredValuesAreFilledByTheLaterStepsWithinTheBounds) {
    const std::string date = "medium/none" + FakeDateText::at(env.clock.now());
    // rememberValue is false, yet the last value still fills: rendering uses a stored value
    // whether or not the flag is set.
    const auto variable = [&](std::string name, std::optional<std::string> lastValue) {
        return Variable(env.uuids.newUuid(), std::move(name), VariableType::text, std::nullopt, std::move(lastValue),
                        std::nullopt, false);
    };
    // Forty variables named "a", each doubling the text.
    std::vector<Variable> doubling;
    for (int count = 0; count < 40; ++count) doubling.push_back(variable("a", "{{a}}{{a}}"));
    // 10,000 variables, each value the placeholder of the next.
    std::vector<Variable> chain;
    for (int index = 0; index < 10000; ++index) {
        chain.push_back(variable("v" + std::to_string(index),
                                 index < 9999 ? "{{v" + std::to_string(index + 1) + "}}" : std::string("end")));
    }
    const std::string longText(1024 * 1024, 'x');
    // 1 MiB of text holding the date and fifteen placeholders with remembered values.
    std::string longPrompt = "On {{date}}:";
    std::string longPromptFilled = "On " + date + ":";
    std::vector<Variable> remembered;
    for (int index = 1; index <= 15; ++index) {
        const std::string name = "field" + std::to_string(index);
        // Fifteen pieces of about 70 KB each bring the prompt to about 1 MiB, and the case expects
        // no limit to be hit.
        const std::string text(1024 * 1024 / 15, 'x');
        longPrompt += text + "{{" + name + "}}";
        longPromptFilled += text + "value " + std::to_string(index);
        remembered.push_back(variable(name, "value " + std::to_string(index)));
    }
    // The logged reasons quote the limits in bytes: 4 MiB for the rendered text and 64 MiB for the
    // bytes read and written while filling.
    const std::string tooLarge = "filled, its text would be larger than 4194304 bytes";
    const std::string tooMuchWork = "filling them would read and write more than 67108864 bytes";
    const struct {
        const char* what;
        std::string content;
        std::vector<Variable> variables;
        std::string expected;
        // Empty means no "unfilled" warning may be logged for that case.
        std::string unfilledBecause;  // the reason logged, when the placeholders stay as written
    } cases[] = {
        {"a value holding the date and a later variable",
         "<<{{a}}>>",
         {variable("a", "A={{b}} on {{date}}"), variable("b", "B")},
         "<<A=B on " + date + ">>",
         ""},
        {"a value holding an earlier variable",
         "{{a}} {{b}}",
         {variable("b", "B"), variable("a", "{{b}}")},
         "{{b}} B",
         ""},
        {"a value naming the clipboard", "{{a}}", {variable("a", "{{clipboard}}")}, "C", ""},
        {"a variable named like a built-in", "{{date}}", {variable("date", "D")}, "D", ""},
        {"repeated name: the first with a value",
         "{{a}}!",
         {variable("a", std::nullopt), variable("a", "1"), variable("a", "2")},
         "1!",
         ""},
        {"repeated name: the next fills what the first brings",
         "{{a}}",
         {variable("a", "<{{a}}>"), variable("a", "x")},
         "<x>",
         ""},
        {"a value too large for the text",
         "{{a}}{{a}}{{a}}",
         {variable("a", std::string(1536 * 1024, 'y'))},
         "{{a}}{{a}}{{a}}",
         tooLarge},
        {"forty self-doubling variables", "{{a}}", doubling, "{{a}}", tooMuchWork},
        {"10,000 variables in a chain", "<{{v0}}>", chain, "<end>", ""},
        {"10,000 variables in a chain over a long text", "<{{v0}}>" + longText, chain, "<{{v0}}>" + longText,
         tooMuchWork},
        {"1 MiB with the date and fifteen remembered values", longPrompt, remembered, longPromptFilled, ""},
        {"10,000 remembered values whose placeholders are not in a long text", longText + "{{date}}",
         std::vector<Variable>(10000, variable("absent", "A")), longText + date, ""},
    };
    for (const auto& testCase : cases) {
        // Logs are cleared so each case counts only its own warnings.
        LogService::shared().clearLogs();
        Prompt prompt = makePrompt(env, "R", testCase.content);
        // The case's list replaces the extracted variables, so one name can appear many times and
        // in any order.
        prompt.variables = testCase.variables;
        // Compared without printing megabytes on failure.
        EXPECT_TRUE(prompt.renderedContent({{"clipboard", "C"}}, dateText, env.clock) == testCase.expected)
            << testCase.what;
        const auto unfilled = env.logEntriesContaining("Left the placeholders of a prompt unfilled");
        if (testCase.unfilledBecause.empty()) {
            EXPECT_TRUE(unfilled.empty()) << testCase.what;
        } else {
            // Exactly one warning, with its exact reason and at warning level.
            ASSERT_EQ(unfilled.size(), 1u) << testCase.what;
            EXPECT_EQ(unfilled[0].message, "Left the placeholders of a prompt unfilled: " + testCase.unfilledBecause)
                << testCase.what;
            EXPECT_EQ(unfilled[0].level, LogLevel::warning);
        }
    }
}

TEST_F(PlaceholderTest, ManyPlaceholdersRenderUpToTheSizeLimitAndBeyondItStayAsWritten) {
    std::string content;
    std::string expected;
    for (int index = 0; index < 1000; ++index) {
        content += "{{v" + std::to_string(index % 10) + "}} ";
        expected += "value " + std::to_string(index % 10) + " ";
    }
    std::map<std::string, std::string> values;
    for (int index = 0; index < 10; ++index) values["v" + std::to_string(index)] = "value " + std::to_string(index);
    const Prompt prompt = makePrompt(env, "R", content);
    EXPECT_EQ(prompt.renderedContent(values, dateText, env.clock), expected);

    const Prompt twice = makePrompt(env, "R", "{{v}}{{v}}");
    // Two halves make exactly kMaxRenderedSize bytes, which still fills. One more byte in the
    // value gives two bytes over, so the text stays "{{v}}{{v}}".
    const std::string half(kMaxRenderedSize / 2, 'x');
    // Compared without printing megabytes on failure.
    EXPECT_TRUE(twice.renderedContent({{"v", half}}, dateText, env.clock) == half + half) << "at the limit";
    EXPECT_TRUE(env.logEntriesContaining("Left the placeholders").empty());
    EXPECT_TRUE(twice.renderedContent({{"v", half + "x"}}, dateText, env.clock) == "{{v}}{{v}}") << "beyond it";
    const auto logged = env.logEntriesContaining(
        "Left the placeholders of a prompt unfilled: filled, its text would be larger than 4194304 bytes");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].level, LogLevel::warning);
}

// "{{0}}", "{{1}}", ... up to `names` placeholders, the whole no larger than `size`.
std::string distinctPlaceholders(std::size_t names, std::size_t size) {
    std::string text;
    for (std::size_t index = 0; index < names; ++index) {
        const std::string placeholder = "{{" + std::to_string(index) + "}}";
        if (text.size() + placeholder.size() > size) break;
        text += placeholder;
    }
    return text;
}

TEST_F(PlaceholderTest, ATextOfFarMoreNamesThanTheIndexTakesIsFilled) {
    const std::string date = "medium/none" + FakeDateText::at(env.clock.now());
    const std::string time = "none/short" + FakeDateText::at(env.clock.now());
    // About 430,000 names: nearly 4 MiB with the date and time filled.
    const std::string names = distinctPlaceholders(kMaxRenderedSize, kMaxRenderedSize - 64);
    const struct {
        std::string content;
        std::string expected;
    } cases[] = {
        {"{{date}}" + names, date + names},
        {names + "{{date}}{{time}}", names + date + time},
    };
    for (const auto& testCase : cases) {
        LogService::shared().clearLogs();
        // Compared without printing megabytes on failure.
        EXPECT_TRUE(renderPlaceholders(testCase.content, {}, {}, dateText, env.clock) == testCase.expected)
            << testCase.expected.substr(0, 32);
        // Such a crowd must not be taken for too much work: no placeholder may be left unfilled.
        EXPECT_TRUE(env.logEntriesContaining("Left the placeholders").empty());
    }
}

// Each step the plain way: every "{{name}}" of the text, left to right.
std::string replacedEverywhere(std::string text, const std::string& name, const std::string& value) {
    const std::string target = "{{" + name + "}}";
    // Searching resumes past the inserted value, so a step never refills what it just wrote. For
    // "{{a}}" with the value "{{a}}", the result stays "{{a}}".
    for (std::size_t at = text.find(target); at != std::string::npos; at = text.find(target, at + value.size())) {
        text.replace(at, target.size(), value);
    }
    return text;
}

TEST_F(PlaceholderTest, IndexedAndScannedNamesFillAsAPlainSearchDoes) {
    const std::vector<std::string> pieces = {"{{a}}", "{{b}}",    "{{date}}", "{{time}}", "{{clipboard}}",
                                             "{{1}}", "{{5000}}", "{{{a}}}",  "{{a}}}",   "{{x|y}}",
                                             "{{",    "}}",       "{",        "}",        "a",
                                             "{a",    "b}",       " ",        "\n"};
    // "{a" and "b}" give the targets "{{{a}}" and "{{b}}}", which check how braces next to a
    // placeholder are read.
    const std::vector<std::string> names = {"a", "b", "1", "5000", "date", "{a", "b}"};
    // Around the index's capacity, so that both roads are taken.
    const std::vector<std::size_t> crowds = {0, 3, kMaxIndexedNames - 2, kMaxIndexedNames, 3 * kMaxIndexedNames};
    // A fixed seed makes every round repeat exactly, so a failing round number can be rerun.
    std::mt19937 generator(20240611);
    const auto pick = [&](const auto& from) { return from[generator() % from.size()]; };
    const auto text = [&](std::size_t most) {
        std::string made;
        for (std::size_t count = generator() % (most + 1); count > 0; --count) made += pick(pieces);
        return made;
    };
    const std::string date = "medium/none" + FakeDateText::at(env.clock.now());
    const std::string time = "none/short" + FakeDateText::at(env.clock.now());
    for (int round = 0; round < 100; ++round) {
        const std::string content = text(12) + distinctPlaceholders(pick(crowds), kMaxRenderedSize) + text(12);
        std::vector<Variable> variables;
        std::string expected = content;
        // Zero to five variables, names possibly repeated. Each one is applied in order, as the
        // renderer does.
        for (std::size_t count = generator() % 6; count > 0; --count) {
            const std::string name = pick(names);
            const std::string value = text(3);
            variables.emplace_back(env.uuids.newUuid(), name, VariableType::text, std::nullopt, value, std::nullopt,
                                   true);
            expected = replacedEverywhere(expected, name, value);
        }
        const std::map<std::string, std::string> values = {{"clipboard", text(2)}};
        expected = replacedEverywhere(expected, "clipboard", values.at("clipboard"));
        // The expected text follows the renderer's order: variables, then the clipboard, then the
        // date, then the time.
        expected = replacedEverywhere(replacedEverywhere(expected, "date", date), "time", time);
        // Compared without printing the crowd on failure.
        EXPECT_TRUE(renderPlaceholders(content, variables, values, dateText, env.clock) == expected)
            << "round " << round;
    }
}

TEST_F(PlaceholderTest, RenderingLogsEachReplacement) {
    const Prompt prompt = makePrompt(env, "R", "Hi {{name}} {{other}}");
    prompt.renderedContent({{"name", "Ada"}}, dateText, env.clock);
    // A filled placeholder logs one line with its value. An unfilled one logs nothing.
    EXPECT_EQ(env.logEntriesContaining("Replaced {{name}} with: Ada").size(), 1u);
    EXPECT_TRUE(env.logEntriesContaining("Replaced {{other}}").empty());
}

}  // namespace
}  // namespace quorvel
