/*
 * Checks that each way a stored prompt is rebuilt (saving from the editor after a title or content
 * change, duplicating, assigning a quick slot, clearing the quick slots) leaves its variables
 * matching what a fresh extraction of its content gives. Every case starts from the same stored
 * prompt with filled-in variables, runs one rebuild, then compares the last prompt in the store
 * against that extraction. Variables whose names survive keep their id and stored fields. In a
 * duplicate, every variable starts empty with a new id, and the original stays untouched.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../library/LibraryTestSupport.h"
#include "editor/PromptEditorViewModel.h"
#include "fakes/InsertionTestbed.h"
#include "settings/QuickSlotsViewModel.h"

namespace quorvel {
namespace {

// Every way the program rebuilds a stored prompt, through the parts that do it.
class PromptRebuildTest : public testing::Test, protected InsertionTestbed {
protected:
    // Saves the prompt from an editor opened on it, after `edit`.
    void saveFromEditor(const Prompt& prompt, const std::function<void(PromptEditorViewModel&)>& edit) {
        PromptEditorViewModel editor(
            prompt, {}, FontSize::medium, env.uuids,
            [this](const Prompt& edited) -> std::optional<std::string> {
                // The edited prompt goes into the fixture's own store, the one the test reads
                // back, and the test fails if the store does not accept it; the callback then
                // returns an empty optional.
                EXPECT_TRUE(PromptEditorViewModel::storeEdited(store, edited, false).accepted());
                return std::nullopt;
            },
            [] {});
        edit(editor);
        // An ASSERT inside this helper returns only from the helper, so a case whose save fails
        // still runs the checks below and fails there as well.
        ASSERT_TRUE(editor.save());
    }

    // Bound to the same store and settings as the testbed, so assignPrompt changes the very prompt
    // the cases read back.
    QuickSlotsViewModel quickSlots{store, settings};
};

TEST_F(PromptRebuildTest, RebuildsKeepTheStoredFieldsOfTheVariablesStillInTheContentButADuplicateStartsAfresh) {
    Prompt stored = makePrompt(env, "Greeting", "Hello {{who}}! {{tone}}");
    stored.quickSlot = 1;
    ASSERT_EQ(variableNames(stored.variables), (std::vector<std::string>{"who", "tone"}));
    // The same id is kept so only the stored fields of "who" change; together with the last value
    // of "tone" they show up both in the pasted text and in the field checks below.
    stored.variables[0] =
        Variable(stored.variables[0].id(), "who", VariableType::text, "Friend", "World", std::nullopt, true);
    stored.variables[1].lastValue = "warm";

    const struct {
        const char* rebuild;
        std::function<void()> run;
        std::string pasted;  // the rebuilt prompt's text as it is pasted
        bool keeps;          // whether the variables still in the content keep what was stored for them
    } cases[] = {
        {"editing the title",
         [this] {
             saveFromEditor(store.prompts.get()[0],
                            [](PromptEditorViewModel& editor) { editor.setTitle("Greeting 2"); });
         },
         "Hello World! warm", true},
        {"editing the content",
         [this] {
             saveFromEditor(store.prompts.get()[0], [](PromptEditorViewModel& editor) {
                 // The new content adds "fresh" and gives "tone" choices; the expected paste keeps
                 // both of those placeholders as written, while "who" still fills in as World.
                 editor.setContent("{{fresh}} {{tone|warm|dry}}: Hello {{who}}!");
             });
         },
         "{{fresh}} {{tone|warm|dry}}: Hello World!", true},
        {"duplicating", [this] { store.duplicatePrompt(store.prompts.get()[0]); }, "Hello {{who}}! {{tone}}", false},
        {"assigning a quick slot", [this] { quickSlots.assignPrompt(3, store.prompts.get()[0]); }, "Hello World! warm",
         true},
        {"clearing the quick slots", [this] { store.clearQuickSlots(); }, "Hello World! warm", true},
    };
    for (const auto& testCase : cases) {
        // Each case restarts from the one stored prompt, so a rebuild in one case cannot leak into
        // the next.
        store.prompts.set({stored});
        testCase.run();

        // back() is the prompt the rebuild produced: the appended copy when duplicating, otherwise
        // the only prompt in the store.
        const Prompt& rebuilt = store.prompts.get().back();
        EXPECT_EQ(rebuilt.renderedContent({}, dateText, env.clock), testCase.pasted) << testCase.rebuild;
        // A duplicate must leave the original exactly as stored, variables included, while the
        // copy starts afresh and so pastes its raw placeholders.
        if (!testCase.keeps) {
            EXPECT_EQ(store.prompts.get().front(), stored) << testCase.rebuild << ", the original";
        }
        // Names, types and choices follow the content; what was stored for a name stays when kept.
        const std::vector<Variable> extracted = Variable::extractVariables(rebuilt.content, env.uuids);
        // The rebuilt variables must line up index by index with the extraction, which the loop
        // below relies on.
        ASSERT_EQ(variableNames(rebuilt.variables), variableNames(extracted)) << testCase.rebuild;
        for (std::size_t index = 0; index < extracted.size(); ++index) {
            const Variable& variable = rebuilt.variables[index];
            EXPECT_EQ(variable.type(), extracted[index].type()) << testCase.rebuild << ", " << variable.name();
            EXPECT_EQ(variable.choices, extracted[index].choices) << testCase.rebuild << ", " << variable.name();
            // The stored variable with the same name, if any; "fresh" has none.
            const auto kept = std::find_if(stored.variables.begin(), stored.variables.end(),
                                           [&](const Variable& each) { return each.name() == variable.name(); });
            // Starting afresh applies to every variable of a duplicate, and to names that are new
            // to the content in any rebuild.
            if (!testCase.keeps || kept == stored.variables.end()) {
                EXPECT_FALSE(variable.defaultValue || variable.lastValue || variable.rememberValue)
                    << testCase.rebuild << ", " << variable.name();
                if (kept != stored.variables.end()) {
                    // A duplicate's variables get new ids even where the name matches one of the
                    // original's.
                    EXPECT_NE(variable.id(), kept->id()) << testCase.rebuild << ", " << variable.name();
                }
                continue;
            }
            // A kept variable is the stored one carried over: the same id, default, last value and
            // remembering flag.
            EXPECT_EQ(variable.id(), kept->id()) << testCase.rebuild << ", " << variable.name();
            EXPECT_EQ(variable.defaultValue, kept->defaultValue) << testCase.rebuild << ", " << variable.name();
            EXPECT_EQ(variable.lastValue, kept->lastValue) << testCase.rebuild << ", " << variable.name();
            EXPECT_EQ(variable.rememberValue, kept->rememberValue) << testCase.rebuild << ", " << variable.name();
        }
    }
}

}  // namespace
}  // namespace quorvel
