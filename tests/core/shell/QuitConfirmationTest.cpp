/*
 * Tests QuitConfirmation::mayQuit, which receives every open prompt editor and an alert host and
 * decides whether the program may quit. The fixture opens editors on fakes. Each editor's save
 * callback records the saved title and returns the fixture's `refusal`, so one setup can model
 * both an accepted and a refused save. The tests check which editors get an alert, the alert's
 * text and buttons, which saves reach the callback, and the answer mayQuit returns. Cases share
 * one fixture, so the loop resets editors, saves, shown alerts and the alert answer before each
 * one.
 */
#include "shell/QuitConfirmation.h"

#include <gtest/gtest.h>

#include "../library/LibraryTestSupport.h"
#include "editor/PromptEditorViewModel.h"
#include "fakes/FakeAlerts.h"

namespace quorvel {
namespace {

// Open editors on fakes: each records its saves, and its host answers them with `refusal`.
class QuitConfirmationTest : public ::testing::Test {
protected:
    // Editors live behind unique_ptr, so the reference returned here stays valid when later calls
    // grow the vector.
    PromptEditorViewModel& openEditor(const std::string& title) {
        editors.push_back(std::make_unique<PromptEditorViewModel>(
            makePrompt(env, title, "text"), std::vector<std::string>{}, FontSize::medium, env.uuids,
            [this](const Prompt& prompt) {
                saved.push_back(prompt.title);
                // No value means the save is accepted. A string is a refusal reason, and the
                // editor then shows it through error().
                return refusal;
            },
            [] {}));
        return *editors.back();
    }
    // Passes the editors in the order they were opened. The multi-editor test relies on that
    // order, because its alerts are expected in the same order.
    bool mayQuit() {
        std::vector<PromptEditorViewModel*> open;
        for (const auto& editor : editors) open.push_back(editor.get());
        return QuitConfirmation::mayQuit(open, alerts);
    }

    TestEnvironment env;
    FakeAlerts alerts;
    std::vector<std::unique_ptr<PromptEditorViewModel>> editors;
    std::vector<std::string> saved;
    std::optional<std::string> refusal;
};

TEST_F(QuitConfirmationTest, WithoutUnsavedChangesTheProgramQuitsWithoutAsking) {
    EXPECT_TRUE(mayQuit());
    openEditor("Untouched");
    EXPECT_TRUE(mayQuit());
    EXPECT_TRUE(alerts.shown.empty());
    EXPECT_TRUE(saved.empty());
}

TEST_F(QuitConfirmationTest, AnUnsavedDraftAsksToSaveDiscardOrCancel) {
    const struct {
        const char* name;
        std::optional<std::size_t> answer;
        std::optional<std::string> refusal;
        bool quits;
        bool saves;
    } cases[] = {
        {"Save", 0, std::nullopt, true, true},
        {"Save refused by the library", 0, "Prompt title contains invalid characters", false, true},
        {"Discard", 1, std::nullopt, true, false},
        {"Cancel", 2, std::nullopt, false, false},
        {"closed without a choice", std::nullopt, std::nullopt, false, false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        editors.clear();
        saved.clear();
        alerts.shown.clear();
        alerts.answer = testCase.answer;
        refusal = testCase.refusal;
        PromptEditorViewModel& editor = openEditor("Draft");
        // The surrounding spaces are trimmed in both the alert text and the saved title, which is
        // "Release notes".
        editor.setTitle(" Release notes ");

        EXPECT_EQ(mayQuit(), testCase.quits);
        // Each case shows exactly one alert, even when the save is refused and quitting is
        // stopped.
        ASSERT_EQ(alerts.shown.size(), 1u);
        EXPECT_EQ(alerts.shown[0].messageText, "Save changes to \u201CRelease notes\u201D before quitting?");
        EXPECT_EQ(alerts.shown[0].buttonTitles, (std::vector<std::string>{"Save", "Discard", "Cancel"}));
        EXPECT_EQ(saved, testCase.saves ? std::vector<std::string>{"Release notes"} : std::vector<std::string>{});
        EXPECT_EQ(editor.error(), testCase.refusal) << "a refused save shows its reason in the editor";
    }
}

TEST_F(QuitConfirmationTest, ATitleOverLinesIsAskedAboutOnOneLine) {
    // Each line break or tab becomes one space, so "Release\r\nnotes\tv2" is asked about as
    // "Release notes v2".
    openEditor("Draft").setTitle("Release\r\nnotes\tv2");
    alerts.answer = 2;  // Cancel
    EXPECT_FALSE(mayQuit());
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].messageText, "Save changes to \u201CRelease notes v2\u201D before quitting?");
}

TEST_F(QuitConfirmationTest, EveryEditorWithADraftIsAskedAboutUntilOneCancels) {
    openEditor("Panel").setContent("changed in the panel");
    openEditor("Clean");
    openEditor("Sheet").setContent("changed in the sheet");
    // With Discard chosen for every alert, only the two changed editors are asked about and the
    // clean one is skipped, so two alerts appear and the second names "Sheet".
    alerts.answer = 1;  // Discard
    EXPECT_TRUE(mayQuit());
    ASSERT_EQ(alerts.shown.size(), 2u);
    EXPECT_NE(alerts.shown[1].messageText.find("Sheet"), std::string::npos);

    alerts.answer = 2;  // Cancel
    alerts.shown.clear();
    // Cancel on the first draft ends the questions, so the second draft gets no alert.
    EXPECT_FALSE(mayQuit());
    EXPECT_EQ(alerts.shown.size(), 1u);
}

}  // namespace
}  // namespace quorvel
