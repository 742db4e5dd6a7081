/*
 * Tests PromptEditorViewModel, the form that edits one Prompt: it copies the prompt into editable
 * fields, rebuilds it on save and hands it to a host callback whose optional string answer is a
 * refusal reason, and calls a second callback on cancel. The fixture records every prompt sent to
 * save and counts cancels, and each test sets the answer the host gives. The tests cover title and
 * tag parsing, the category menu, refused saves, the bound on editable line length for content and
 * pastes, unsaved-change tracking, form size scaling, and the text for PromptStore refusals.
 */
#include "editor/PromptEditorViewModel.h"

#include <gtest/gtest.h>

#include "../library/LibraryTestSupport.h"
#include "library/BuiltInPrompts.h"
#include "library/PromptStore.h"

namespace quorvel {
namespace {

using Item = PromptEditorViewModel::CategoryItem;

class PromptEditorViewModelTest : public ::testing::Test {
protected:
    // Builds an editor wired to this fixture: its save callback records the prompt and returns
    // answer, where nullopt accepts the save, and its cancel callback counts.
    std::unique_ptr<PromptEditorViewModel> makeEditor(const Prompt& prompt, std::vector<std::string> categories = {},
                                                      FontSize fontSize = FontSize::medium) {
        return std::make_unique<PromptEditorViewModel>(
            prompt, std::move(categories), fontSize, env.uuids,
            [this](const Prompt& saved) {
                saves.push_back(saved);
                return answer;
            },
            [this] { ++cancels; });
    }

    // Supplies the UUID source, clock, loop, preferences and library file the editor and store
    // need.
    TestEnvironment env;
    std::vector<Prompt> saves;
    std::optional<std::string> answer;  // what the host answers a save with
    int cancels = 0;
};

TEST_F(PromptEditorViewModelTest, SaveRebuildsThePromptFromTheFormAndKeepsWhatTheFormDoesNotShow) {
    Prompt original = makePrompt(env, "Old", "Hello {{name}}");
    original.tags = {"x"};
    original.category = "Work";
    original.defaultEnhancement = Enhancement(PlacementMode::top, true, true, true, true, "<", ">", "swift",
                                              {Transform::header, Transform::timestamp}, 3, "Short");
    original.isFavorite = true;
    original.isArchived = true;
    original.quickSlot = 4;
    original.createdDate = Date{100};
    original.lastUsedDate = Date{200};
    original.usageCount = 7;
    original.perAppEnhancements = {{"org.gnome.gedit", Enhancement::standard(PlacementMode::bottom)}};
    original.displayOrder = 12;

    auto editor = makeEditor(original);
    // The title is saved trimmed of surrounding white space, while the content is saved exactly as
    // typed, spaces included.
    editor->setTitle("  New title \n");
    editor->setContent(" {{topic}} and {{tone|calm|sharp}} ");
    editor->setPlacementMode(PlacementMode::bottom);
    editor->save();

    ASSERT_EQ(saves.size(), 1u);
    const Prompt& saved = saves.front();
    EXPECT_EQ(saved.id(), original.id());
    EXPECT_EQ(saved.title, "New title");
    EXPECT_EQ(saved.content, " {{topic}} and {{tone|calm|sharp}} ");
    // Variables are rebuilt from the saved content's placeholders in order of appearance; a
    // placeholder with choices such as {{tone|calm|sharp}} names the variable tone.
    EXPECT_EQ(variableNames(saved.variables), (std::vector<std::string>{"topic", "tone"}));
    EXPECT_EQ(saved.tags, std::set<std::string>{"x"});
    EXPECT_EQ(saved.category, "Work");
    // The form sets only the placement mode, so the saved default enhancement is the standard one
    // for that mode, not the original's detailed settings.
    EXPECT_EQ(saved.defaultEnhancement, Enhancement::standard(PlacementMode::bottom));
    // Every field the form does not show (favourite, archive, slot, dates, usage, per-app
    // settings, order) is carried over from the opened prompt.
    EXPECT_TRUE(saved.isFavorite);
    EXPECT_TRUE(saved.isArchived);
    EXPECT_EQ(saved.quickSlot, 4);
    EXPECT_EQ(saved.createdDate, Date{100});
    EXPECT_EQ(saved.lastUsedDate, Date{200});
    EXPECT_EQ(saved.usageCount, 7);
    EXPECT_EQ(saved.perAppEnhancements, original.perAppEnhancements);
    EXPECT_EQ(saved.displayOrder, 12);

    // Removing the only placeholder leaves no variable.
    editor->setContent("plain text");
    editor->save();
    EXPECT_TRUE(saves.back().variables.empty());
}

TEST_F(PromptEditorViewModelTest, SaveIsPossibleOnlyWithATitleBeyondWhiteSpace) {
    const struct {
        const char* title;
        bool canSave;
    } cases[] = {
        {"", false},
        {"   ", false},
        {" \n\t\r\n ", false},
        {"\u00a0\u00a0", false},  // no-break spaces
        {"\u2003\u3000", false},  // em space, ideographic space
        {"a", true},
        {" \u00a0 a \n", true},
    };
    // A title made only of white space, including no-break, em and ideographic spaces, cannot be
    // saved, and calling save then sends nothing to the host.
    for (const auto& testCase : cases) {
        saves.clear();
        auto editor = makeEditor(makePrompt(env, "", ""));
        editor->setTitle(testCase.title);
        EXPECT_EQ(editor->canSave(), testCase.canSave) << testCase.title;
        editor->save();
        EXPECT_EQ(saves.size(), testCase.canSave ? 1u : 0u) << testCase.title;
    }
}

TEST_F(PromptEditorViewModelTest, TagsAreSplitAtCommasTrimmedAndCollapsed) {
    const struct {
        const char* text;
        std::set<std::string> tags;
    } cases[] = {
        {" a , , b, a,", {"a", "b"}},
        {"", {}},
        {" , ,\n,", {}},
        {"Work, work", {"Work", "work"}},
        {"line\nbreak ,\u00a0tab\t", {"line\nbreak", "tab"}},
        {"one", {"one"}},
    };
    // Tags are split at commas, trimmed of white space including no-break spaces and tabs, empty
    // pieces dropped and duplicates merged by the set; case is kept, so "Work" and "work" are two
    // tags, and a line break inside a tag stays.
    for (const auto& testCase : cases) {
        EXPECT_EQ(PromptEditorViewModel::parseTags(testCase.text), testCase.tags) << testCase.text;
    }
}

TEST_F(PromptEditorViewModelTest, TheCategoryMenuListsNoneAndTheCategoriesAfterADivider) {
    const Prompt prompt = makePrompt(env, "T", "");
    // With no categories to offer, the menu is just None, with no divider after it.
    EXPECT_EQ(makeEditor(prompt)->categoryMenu(), (std::vector<Item>{{Item::Kind::none, "None"}}));
    EXPECT_EQ(makeEditor(prompt, {"Work", "Home"})->categoryMenu(),
              (std::vector<Item>{{Item::Kind::none, "None"},
                                 {Item::Kind::divider, ""},
                                 {Item::Kind::category, "Work"},
                                 {Item::Kind::category, "Home"}}));
}

TEST_F(PromptEditorViewModelTest, ACategoryOutsideTheListIsShownAndKeptUntilAnotherIsChosen) {
    Prompt prompt = makePrompt(env, "T", "");
    prompt.category = "Archive";
    auto editor = makeEditor(prompt, {"Work"});
    // A category that is not among the offered ones is still shown and, untouched, saved as it
    // was.
    EXPECT_EQ(editor->categoryLabel(), "Archive");
    editor->save();
    EXPECT_EQ(saves.back().category, "Archive");

    editor->setCategory(std::nullopt);
    // Choosing no category shows "Uncategorized" and saves nullopt.
    EXPECT_EQ(editor->categoryLabel(), "Uncategorized");
    editor->save();
    EXPECT_EQ(saves.back().category, std::nullopt);
}

TEST_F(PromptEditorViewModelTest, ARefusedSaveShowsTheHostsReasonUntilTheNextEdit) {
    auto editor = makeEditor(makePrompt(env, "", ""));
    int changes = 0;
    Connection counting = editor->changed.connect([&] { ++changes; });
    editor->setTitle("Notes: draft");
    answer = "Prompt title contains invalid characters";
    // A non-empty answer refuses the save: the reason becomes the error, the form keeps what was
    // typed, and cancel is not called.
    editor->save();
    EXPECT_EQ(editor->error(), answer);
    EXPECT_EQ(editor->title(), "Notes: draft");
    EXPECT_EQ(cancels, 0);

    editor->setTitle("Notes draft");
    // Any edit clears the error left by a refused save.
    EXPECT_EQ(editor->error(), std::nullopt);
    answer.reset();
    editor->save();
    EXPECT_EQ(editor->error(), std::nullopt);
    // changed fires for each of the two title edits and for each save, whether refused or
    // accepted.
    EXPECT_EQ(changes, 4);  // two edits, two saves
}

// Concatenates count copies of piece; count 0 gives the empty string.
std::string repeated(const std::string& piece, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += piece;
    return text;
}

// `count` lines of 79 letters, each ended by a line feed: 80 characters a line.
std::string linesOf80(std::size_t count) { return repeated(std::string(79, 'l') + "\n", count); }

constexpr std::size_t kBound = PromptEditorViewModel::kMaxEditableLineLength;

TEST_F(PromptEditorViewModelTest, AContentWithALineLongerThanTheFieldEditsIsShownInPartAndSavedAsItIs) {
    // When any line exceeds kBound characters, the editor shows only the first kBound characters
    // of the whole content and makes it read-only: "short\n" followed by kBound + 1 letters shows
    // those 6 characters plus kBound - 6 letters. Lines are counted in characters and split at
    // paragraph breaks, but not at a line separator.
    const struct {
        const char* name;
        std::string content;
        std::string shown;  // empty: all of it, editable
    } cases[] = {
        {"a line at the bound", repeated("a", kBound), ""},
        {"one letter over", repeated("a", kBound) + "b", repeated("a", kBound)},
        {"one line of a megabyte", repeated("c", 1'000'000), repeated("c", kBound)},
        // Characters count, not bytes, and none is cut in two.
        {"two-byte characters at the bound", repeated("\u00E9", kBound), ""},
        {"emoji over the bound", repeated("\U0001F600", kBound + 1), repeated("\U0001F600", kBound)},
        // The total length does not count.
        {"30,000 characters in lines, as New Prompt takes them from the clipboard", linesOf80(375), ""},
        {"a megabyte in lines of 80", linesOf80(12'500), ""},
        {"lines at the bound after each kind of line break",
         repeated(repeated("a", kBound) + "\r\n", 2) + repeated("b", kBound) + "\r" + repeated("c", kBound) + "\u2029" +
             repeated("d", kBound) + "\uFDD0" + repeated("e", kBound) + "\uFDD1" + repeated("f", kBound),
         ""},
        {"a long line after short ones", "short\n" + repeated("g", kBound + 1), "short\n" + repeated("g", kBound - 6)},
        // The field lays out what a line separator separates as one paragraph.
        {"a line separator does not end a line", repeated("h", kBound / 2) + "\u2028" + repeated("h", kBound / 2),
         repeated("h", kBound / 2) + "\u2028" + repeated("h", kBound / 2 - 1)},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        saves.clear();
        auto editor = makeEditor(makePrompt(env, "Title", testCase.content));
        // An empty shown string marks a case where the whole content is shown and editable.
        const bool editable = testCase.shown.empty();
        EXPECT_EQ(editor->isContentEditable(), editable);
        // Compared without printing megabytes on failure.
        EXPECT_TRUE(editor->shownContent() == (editable ? testCase.content : testCase.shown));
        editor->setTitle("Renamed");
        editor->save();
        ASSERT_EQ(saves.size(), 1u);
        // Even when only part was shown, saving after a title edit writes the whole original
        // content back.
        EXPECT_TRUE(saves.back().content == testCase.content);
    }
}

TEST_F(PromptEditorViewModelTest, APasteThatWouldMakeALineLongerThanTheBoundIsRefusedWithAnErrorUntilTheNextEdit) {
    const struct {
        const char* name;
        std::string linesAfter;
        bool accepted;
    } cases[] = {
        {"a line at the bound", repeated("a", kBound), true},
        {"emoji at the bound", repeated("\U0001F600", kBound), true},
        {"30,000 characters in lines", linesOf80(375), true},
        {"lines at the bound", repeated(repeated("a", kBound) + "\n", 3), true},
        {"one over", repeated("a", kBound + 1), false},
        {"one over after short lines", "short\n" + repeated("a", kBound + 1), false},
        {"a line separator does not end a line", repeated("a", kBound) + "\u2028" + "b", false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto editor = makeEditor(makePrompt(env, "Title", "Body"));
        int changes = 0;
        Connection counting = editor->changed.connect([&] { ++changes; });
        // mayPaste judges the lines the paste would produce without touching the content; a
        // refusal sets the error and fires changed once, an acceptance does neither.
        EXPECT_EQ(editor->mayPaste(testCase.linesAfter), testCase.accepted);
        EXPECT_EQ(editor->content(), "Body");
        if (testCase.accepted) {
            EXPECT_EQ(editor->error(), std::nullopt);
            EXPECT_EQ(changes, 0);
            continue;
        }
        EXPECT_EQ(editor->error(), "Lines over 20,000 characters cannot be edited");
        EXPECT_EQ(changes, 1);
        // The next edit clears the refusal's error.
        editor->setContent("Body!");
        EXPECT_EQ(editor->error(), std::nullopt);
    }
}

TEST_F(PromptEditorViewModelTest, AnEditOfThePartOfTheContentReplacesThatPartAndClearsTheError) {
    auto editor = makeEditor(makePrompt(env, "Title", "Dear {{name}},\r\nthanks"));
    int changes = 0;
    Connection counting = editor->changed.connect([&] { ++changes; });
    // A refused paste first sets an error, so the edit below can be seen to clear it.
    EXPECT_FALSE(editor->mayPaste(repeated("a", kBound + 1)));
    // Replaces the 8 characters from offset 5, "{{name}}", with "{{team}}".
    editor->editContent(5, 8, "{{team}}");
    EXPECT_EQ(editor->content(), "Dear {{team}},\r\nthanks");
    EXPECT_EQ(editor->error(), std::nullopt);
    // One change from the refused paste's error and one from the edit.
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(editor->hasUnsavedChanges());
    // An offset equal to the content's size with length 0 appends at the end.
    editor->editContent(editor->content().size(), 0, "!");
    editor->save();
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves.back().content, "Dear {{team}},\r\nthanks!");
    EXPECT_EQ(variableNames(saves.back().variables), std::vector<std::string>{"team"});
}

TEST_F(PromptEditorViewModelTest, UnsavedChangesAreEditsThatDifferFromTheOpenedPrompt) {
    Prompt prompt = makePrompt(env, "Title", "Body");
    prompt.tags = {"b", "a"};
    auto editor = makeEditor(prompt, {"Work"});
    // Tags are shown sorted and joined with ", ", so {"b", "a"} shows as "a, b".
    EXPECT_EQ(editor->tags(), "a, b");
    EXPECT_FALSE(editor->hasUnsavedChanges());
    editor->setTags("a, b, c");
    EXPECT_TRUE(editor->hasUnsavedChanges());
    // Returning to the opened values means no unsaved changes: the form compares against the
    // opened prompt, not against a count of edits.
    editor->setTags("a, b");
    EXPECT_FALSE(editor->hasUnsavedChanges());
    editor->setCategory("Work");
    EXPECT_TRUE(editor->hasUnsavedChanges());
    editor->setCategory(std::nullopt);
    editor->setPlacementMode(PlacementMode::top);
    // The category is back to none, but placement mode top differs from the opened prompt's mode,
    // so changes remain.
    EXPECT_TRUE(editor->hasUnsavedChanges());
}

TEST_F(PromptEditorViewModelTest, CancelOnlyCallsTheHost) {
    auto editor = makeEditor(makePrompt(env, "T", ""));
    editor->setTitle("Changed");
    // Cancelling discards the changed title without a save and only tells the host.
    editor->cancel();
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(saves.empty());
}

TEST_F(PromptEditorViewModelTest, TheFormScalesWithTheWindowFactor) {
    const struct {
        FontSize size;
        Size form;
    } cases[] = {
        {FontSize::small, {475, 522.5}},
        {FontSize::medium, {500, 550}},
        {FontSize::large, {550, 605}},
        {FontSize::extraLarge, {625, 687.5}},
    };
    // The form is 500 by 550 at medium and scales by the window factor: 0.95, 1.1 and 1.25 give
    // 475 by 522.5, 550 by 605 and 625 by 687.5.
    for (const auto& testCase : cases) {
        const Size form = makeEditor(makePrompt(env, "T", ""), {}, testCase.size)->formSize();
        EXPECT_DOUBLE_EQ(form.width, testCase.form.width);
        EXPECT_DOUBLE_EQ(form.height, testCase.form.height);
    }
}

TEST_F(PromptEditorViewModelTest, TheStoresRefusalBecomesTheTextToShow) {
    BuiltInPrompts builtIns{env.uuids, env.clock};
    PromptStore store{env.loop, env.clock, env.uuids, env.preferences, env.libraryFile, builtIns};
    // refusalText turns a store result into the text shown under the form, or nullopt when the
    // change was accepted.
    const auto refusal = [](const PromptChangeResult& result) { return PromptEditorViewModel::refusalText(result); };

    EXPECT_EQ(refusal(store.addPrompt(makePrompt(env, "Fine title", "x"))), std::nullopt);
    EXPECT_EQ(refusal(store.addPrompt(makePrompt(env, "Notes: draft", "x"))),
              "Prompt title contains invalid characters");
    // A 101-character title is one over the store's limit of 100.
    EXPECT_EQ(refusal(store.addPrompt(makePrompt(env, std::string(101, 'a'), "x"))),
              "Prompt title is too long (max 100 characters)");
    // Updating a prompt the store never held is refused as no longer in the library.
    EXPECT_EQ(refusal(store.updatePrompt(makePrompt(env, "Never added", "x"))),
              "This prompt is no longer in the library");
    const Prompt stored = store.prompts.get().front();
    // Adding a prompt that is already in the store is refused by its ID.
    EXPECT_EQ(refusal(store.addPrompt(stored)), "A prompt with this ID already exists");
}

}  // namespace
}  // namespace quorvel
