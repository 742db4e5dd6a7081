/*
 * Tests the quick slot step. Choosing a recommended prompt, or creating one, must leave slot 1
 * held by exactly that prompt and mark the flow's choice. When it cannot, the page keeps its state
 * and shows an error. A table of library set-ups runs each case against a fresh flow and page,
 * counting prompt_edited and prompt_created events. Other tests cover the create form's checks,
 * trimming and tags, how a refusal is kept and cleared, in-place content edits and the paste
 * limit, cancelling, returning to the step, and the page texts.
 */
#include "onboarding/QuickSlotPage.h"

#include <gtest/gtest.h>

#include <functional>

#include "fakes/OnboardingTestbed.h"

namespace quorvel {
namespace {

using State = QuickSlotPage::State;

// Index 1 names Chain of Thought both in the recommended list and in the default library, so the
// constant serves for both.
constexpr std::size_t kChainOfThought = 1;

class QuickSlotPageTest : public ::testing::Test {
public:
    // Built here so makePage has a flow to bind; the table test replaces it for each case.
    QuickSlotPageTest() { flow = bed.makeFlow(); }

    std::unique_ptr<QuickSlotPage> makePage() {
        // The page gets the current flow, whose quick slot choice it sets and clears.
        return std::make_unique<QuickSlotPage>(bed.quickSlotEnvironment(), *flow);
    }

    // Changes the stored prompts directly, as a library from an earlier run would hold them.
    void giveSlotOne(const std::string& title) {
        // Marks every prompt with that title without clearing other holders, so a case can start
        // with several holders.
        bed.store.prompts.modify([&](std::vector<Prompt>& prompts) {
            for (Prompt& prompt : prompts) {
                if (prompt.title == title) prompt.quickSlot = 1;
            }
        });
    }

    // Slot 1's holders in library order: the title, and " (copy)" for a copy added by the test.
    std::vector<std::string> slotOneHolders() const {
        // A prompt whose content is "copy" is listed with " (copy)", which tells the test's copy
        // apart from the original of the same title.
        std::vector<std::string> holders;
        for (const Prompt& prompt : bed.store.prompts.get()) {
            if (prompt.quickSlot == 1) holders.push_back(prompt.title + (prompt.content == "copy" ? " (copy)" : ""));
        }
        return holders;
    }

    std::size_t eventCount(std::string_view name) { return bed.env.capturedAnalyticsEvents(name).size(); }

    OnboardingTestbed bed;
    std::unique_ptr<OnboardingFlow> flow;
};

TEST_F(QuickSlotPageTest, EachLibraryEndsWithSlotOneHeldOnceOrSaysWhyNot) {
    struct Case {
        const char* name;
        std::function<void(QuickSlotPageTest&)> prepare;
        std::function<void(QuickSlotPage&)> act;
        State expectedState;
        std::vector<std::string> expectedHolders;
        std::size_t expectedEdits;
        std::size_t expectedCreations;
        bool expectedError;
    };
    const auto chooseChainOfThought = [](QuickSlotPage& page) { page.selectRecommended(kChainOfThought); };
    const auto create = [](const std::string& title) {
        return [title](QuickSlotPage& page) {
            page.openCreateForm();
            page.setNewPromptTitle(title);
            page.setNewPromptContent("Think first.");
            page.createPrompt();
        };
    };
    // Worked examples from the rows: with Ultrathink and Step-by-Step both holding slot 1,
    // choosing Chain of Thought leaves it as the only holder after three edits. When two prompts
    // share the title, the copy put first in the library is the one that gets slot 1. A title
    // containing "/" is refused and leaves the library untouched.
    const Case cases[] = {
        {"no holder",
         [](QuickSlotPageTest&) {},
         chooseChainOfThought,
         State::chosen,
         {"Chain of Thought"},
         1,
         0,
         false},
        {"another holder",
         [](QuickSlotPageTest& t) { t.giveSlotOne("Step-by-Step"); },
         chooseChainOfThought,
         State::chosen,
         {"Chain of Thought"},
         2,
         0,
         false},
        {"the namesake already holds slot 1",
         [](QuickSlotPageTest& t) { t.giveSlotOne("Chain of Thought"); },
         chooseChainOfThought,
         State::chosen,
         {"Chain of Thought"},
         1,
         0,
         false},
        {"two namesakes",
         [](QuickSlotPageTest& t) {
             t.bed.store.prompts.modify([&](std::vector<Prompt>& prompts) {
                 // The copy gets a new id from the testbed's uuid source and the content "copy" so
                 // slotOneHolders can tell it apart.
                 Prompt copy = prompts[kChainOfThought].withId(t.bed.env.uuids.newUuid());
                 copy.content = "copy";
                 prompts.insert(prompts.begin(), copy);
             });
         },
         chooseChainOfThought,
         State::chosen,
         {"Chain of Thought (copy)"},
         1,
         0,
         false},
        {"two holders",
         [](QuickSlotPageTest& t) {
             t.giveSlotOne("Ultrathink");
             t.giveSlotOne("Step-by-Step");
         },
         chooseChainOfThought,
         State::chosen,
         {"Chain of Thought"},
         3,
         0,
         false},
        {"no namesake",
         [](QuickSlotPageTest& t) {
             t.giveSlotOne("Step-by-Step");
             // Removes Chain of Thought by its default position, after Step-by-Step has been given
             // slot 1, so the choice finds no prompt of that name.
             t.bed.store.deletePrompt(t.bed.store.prompts.get()[kChainOfThought]);
         },
         chooseChainOfThought,
         State::choosing,
         {"Step-by-Step"},
         0,
         0,
         true},
        {"a new prompt",
         [](QuickSlotPageTest& t) { t.giveSlotOne("Step-by-Step"); },
         create("  Mine \n"),
         State::chosen,
         {"Mine"},
         1,
         1,
         false},
        {"a refused title",
         [](QuickSlotPageTest& t) { t.giveSlotOne("Step-by-Step"); },
         create("Mine/Yours"),
         State::creating,
         {"Step-by-Step"},
         0,
         0,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restoring the default prompts and building a new flow keeps each case free of slot
        // changes and choices made in earlier cases.
        bed.store.resetToDefaultPrompts();
        flow = bed.makeFlow();
        c.prepare(*this);
        // Events sent during set-up are dropped once the hand-over delay has passed, so the counts
        // cover only the action.
        bed.env.loop.advance(AnalyticsService::handOverDelay);
        bed.env.analyticsClient.captured.clear();
        auto page = makePage();

        c.act(*page);

        EXPECT_EQ(page->state(), c.expectedState);
        // The flow's choice must be set exactly when the page ends up chosen.
        EXPECT_EQ(flow->quickSlotSelected(), c.expectedState == State::chosen);
        EXPECT_EQ(slotOneHolders(), c.expectedHolders);
        EXPECT_EQ(eventCount("prompt_edited"), c.expectedEdits);
        EXPECT_EQ(eventCount("prompt_created"), c.expectedCreations);
        EXPECT_EQ(!page->error().empty(), c.expectedError) << page->error();
        if (c.expectedState == State::chosen) {
            ASSERT_TRUE(page->selectedPrompt().has_value());
            // The selected prompt must carry slot 1, as the stored prompt does.
            EXPECT_EQ(page->selectedPrompt()->quickSlot, 1) << "the preview shows the stored prompt";
        } else {
            EXPECT_FALSE(page->selectedPrompt().has_value());
        }
    }
}

// After a refusal, the form keeps the typed title and content, and the error contains the refusal
// sentence.
TEST_F(QuickSlotPageTest, ARefusedPromptKeepsTheFormAndItsText) {
    auto page = makePage();
    page->openCreateForm();
    page->setNewPromptTitle("Mine/Yours");
    page->setNewPromptContent("Think first.");
    page->createPrompt();
    EXPECT_EQ(page->newPromptTitle(), "Mine/Yours");
    EXPECT_EQ(page->newPromptContent(), "Think first.");
    EXPECT_NE(page->error().find("The prompt was not created"), std::string::npos) << page->error();
}

TEST_F(QuickSlotPageTest, EditingTheFormClearsTheRefusal) {
    // Any of three edits clears the refusal: a new title, new content, or inserting "," at offset
    // 5 of the content.
    const std::function<void(QuickSlotPage&)> edits[] = {
        [](QuickSlotPage& page) { page.setNewPromptTitle("Mine and Yours"); },
        [](QuickSlotPage& page) { page.setNewPromptContent("Think first, then answer."); },
        [](QuickSlotPage& page) { page.editContent(5, 0, ","); },
    };
    for (const auto& edit : edits) {
        auto page = makePage();
        page->openCreateForm();
        page->setNewPromptTitle("Mine/Yours");
        page->setNewPromptContent("Think first.");
        page->createPrompt();
        ASSERT_FALSE(page->error().empty());
        edit(*page);
        EXPECT_EQ(page->error(), "");
    }
}

// The content field edits the form's content in place; only a content put there otherwise
// is shown afresh.
TEST_F(QuickSlotPageTest, TheContentFieldEditsTheFormInPlaceAndRefusesALineTooLongToEdit) {
    auto page = makePage();
    page->openCreateForm();
    int replaced = 0;
    const Connection counting = page->contentReplaced.connect([&] { ++replaced; });
    page->editContent(0, 0, "One\r\nTwo");
    page->editContent(3, 2, "\u2028");
    EXPECT_EQ(page->newPromptContent(), "One\u2028Two");
    // In-place edits never fire contentReplaced; only content set by other means does.
    EXPECT_EQ(replaced, 0);

    // A line of exactly the maximum length may be pasted; one more character is refused and sets
    // the line-too-long error.
    EXPECT_TRUE(page->mayPaste(std::string(ContentFieldModel::kMaxEditableLineLength, 'a')));
    EXPECT_EQ(page->error(), "");
    EXPECT_FALSE(page->mayPaste(std::string(ContentFieldModel::kMaxEditableLineLength + 1, 'a')));
    EXPECT_EQ(page->error(), ContentFieldModel::kLineTooLongText);

    // Cancelling empties the content in a way other than through the field, so contentReplaced
    // fires once.
    page->cancelCreateForm();
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(page->newPromptContent(), "");
}

TEST_F(QuickSlotPageTest, ANewPromptIsStoredTrimmedTaggedAndInSlotOne) {
    // The clock is moved first so that matching dates show the prompt took the current time rather
    // than its starting value.
    bed.env.clock.advance(90);
    auto page = makePage();
    page->openCreateForm();
    page->setNewPromptTitle("\n  My Prompt  ");
    page->setNewPromptContent("  Line one\n  line two \n");
    page->createPrompt();

    const Prompt& created = bed.store.prompts.get().back();
    EXPECT_EQ(created.title, "My Prompt");
    // Content is trimmed only at its ends, so the indentation inside the second line stays.
    EXPECT_EQ(created.content, "Line one\n  line two");
    EXPECT_EQ(created.tags, (std::set<std::string>{"custom", "quick-slot"}));
    EXPECT_EQ(created.quickSlot, 1);
    EXPECT_EQ(created.usageCount, 0);
    EXPECT_EQ(created.createdDate, bed.env.clock.now());
    EXPECT_EQ(created.lastUsedDate, bed.env.clock.now());
    EXPECT_TRUE(page->newPromptTitle().empty());
    EXPECT_TRUE(page->newPromptContent().empty());
    EXPECT_EQ(page->selectedPrompt()->id(), created.id());
}

TEST_F(QuickSlotPageTest, CreateNeedsATitleThatIsNotBlankAndSomeContent) {
    struct Case {
        const char* title;
        const char* content;
        bool enabled;
    };
    // The title needs a non-blank character, while any non-empty content passes, even a single
    // space.
    const Case cases[] = {{"", "", false},      {"a", "", false}, {"", "b", false},
                          {"  \n", "b", false}, {"a", " ", true}, {" a ", "b", true}};
    auto page = makePage();
    page->openCreateForm();
    for (const Case& c : cases) {
        page->setNewPromptTitle(c.title);
        page->setNewPromptContent(c.content);
        EXPECT_EQ(page->canCreate(), c.enabled) << "title '" << c.title << "', content '" << c.content << "'";
    }
}

// Cancelling the form returns to choosing, empties the title and clears the flow's choice.
TEST_F(QuickSlotPageTest, CancellingEmptiesTheFormAndUndoesTheChoice) {
    auto page = makePage();
    page->openCreateForm();
    page->setNewPromptTitle("Draft");
    page->cancelCreateForm();
    EXPECT_EQ(page->state(), State::choosing);
    EXPECT_TRUE(page->newPromptTitle().empty());
    EXPECT_FALSE(flow->quickSlotSelected());
}

TEST_F(QuickSlotPageTest, ComingBackToTheStepShowsTheStoredSlotOnePrompt) {
    // This page is destroyed right after choosing; the second page must take its chosen state from
    // the store.
    makePage()->selectRecommended(kChainOfThought);
    ASSERT_TRUE(flow->quickSlotSelected());

    auto again = makePage();

    EXPECT_EQ(again->state(), State::chosen);
    ASSERT_TRUE(again->selectedPrompt().has_value());
    EXPECT_EQ(again->selectedPrompt()->title, "Chain of Thought");
    EXPECT_EQ(again->title(), "Quick Slot Ready!");
}

TEST_F(QuickSlotPageTest, TextsNameSlotOnesShortcutTheLinuxWay) {
    auto page = makePage();
    EXPECT_EQ(page->title(), "Set up Your First Quick Slot");
    EXPECT_EQ(page->subtitle(), "Choose your most important prompt for Ctrl+Shift+1");
    EXPECT_EQ(page->hint(), "Click any prompt above to assign it to your first quick slot");
    // With slot 1's shortcut changed to use the Option modifier, the success text shows it as
    // Alt+1.
    bed.settings.setShortcut(ShortcutAction::quickSlot1, KeyboardShortcut(18, kOptionModifier));
    EXPECT_EQ(page->successText(), "Try pressing Alt+1 anytime!");
    ASSERT_EQ(page->recommendedPrompts().size(), 3u);
    EXPECT_EQ(page->recommendedPrompts()[0].title, "Ultrathink");
    EXPECT_EQ(page->recommendedPrompts()[2].title, "Step-by-Step");
}

}  // namespace
}  // namespace quorvel
