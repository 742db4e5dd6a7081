/*
 * Checks that TextInsertionService writes rendered text to the clipboard, brings the target window
 * forward, synthesizes the paste keys and then gives the user's clipboard back, all timed on a
 * virtual main loop. The fixture puts "Hello" on the pasteboard and an editor in front. Its key
 * synthesizer hook treats each commandV step as the target reading the clipboard, which is the
 * read the service waits for before restoring. Tests advance the loop millisecond by millisecond
 * to pin the timings. These are a 30 ms wait before the paste, 10 ms activation polls, a 10 ms gap
 * after caret moves, a 100 ms restore delay, a 500 ms and 64 MB bound on reading the user's
 * clipboard and a one-second wait for the target's read. Insertions queue behind each other, and
 * finishForQuit drops waiting ones while letting the running one finish.
 */
#include "shell/TextInsertionService.h"

#include <gtest/gtest.h>

#include "fakes/FakeAccessibilityTrust.h"
#include "fakes/FakeDateText.h"
#include "fakes/FakeKeySynthesizer.h"
#include "fakes/FakePasteboard.h"
#include "fakes/FakeWorkspace.h"
#include "fakes/TestEnvironment.h"
#include "library/BuiltInPrompts.h"
#include "library/PromptStore.h"
#include "shell/KeystrokeSynthesisFlag.h"

namespace quorvel {
namespace {

using Step = FakeKeySynthesizer::Step;
using namespace std::chrono_literals;

class TextInsertionServiceTest : public ::testing::Test {
protected:
    TextInsertionServiceTest() {
        editor = workspace.addApp(100, "editor", "Editor");
        workspace.bringToFront(editor);
        pasteboard.setTextByOtherApplication("Hello");
        // The target reads the clipboard as soon as it handles the paste.
        keys.onStep = [this](Step step) {
            if (step != Step::commandV) return;
            pasted.push_back(pasteboard.string().value_or("<none>"));
            pasteTimes.push_back(env.loop.elapsed());
            if (targetFetches) pasteboard.fetch();
        };
    }

    InsertionRequest request(std::string content, InsertionMethod method = InsertionMethod::direct,
                             PlacementMode placement = PlacementMode::cursor) {
        // The last member is the callback that records a use; counting its calls shows a use is
        // recorded once per completed insertion and not at all without permission.
        return InsertionRequest{std::move(content), placement, "Greeting", method, [this] { ++usesRecorded; }};
    }

    // A service on a virtual clock of its own, for one case of a table, with "Hello" on
    // its clipboard; the library, workspace and permission are the fixture's.
    struct Separate {
        // Shares the fixture's prompt store, workspace, permission and date text but owns its
        // loop, clock, pasteboard, keys and flag. Members are declared in the order they are
        // built, with the service last, because its ports refer to the others.
        explicit Separate(TextInsertionServiceTest& test)
            : service{
                  test.store,
                  {pasteboard, test.workspace, keys, test.accessibility, flag, env.loop, env.clock, test.dateText}} {
            pasteboard.setTextByOtherApplication("Hello");
        }

        TestEnvironment env;
        FakePasteboard pasteboard{env.loop};
        FakeKeySynthesizer keys;
        KeystrokeSynthesisFlag flag{env.loop};
        TextInsertionService service;
    };

    void insert(InsertionRequest insertion) {
        // Completion flags are collected in the order the insertions end.
        service.insert(std::move(insertion), [this](bool inserted) { completions.push_back(inserted); });
    }

    TestEnvironment env;
    FakePasteboard pasteboard{env.loop};
    FakeWorkspace workspace;
    FakeKeySynthesizer keys;
    FakeAccessibilityTrust accessibility;
    KeystrokeSynthesisFlag flag{env.loop};
    FakeDateText dateText;
    BuiltInPrompts builtIns{env.uuids, env.clock};
    PromptStore store{env.loop, env.clock, env.uuids, env.preferences, env.libraryFile, builtIns};
    // Declared after every port it binds, since members are built in declaration order.
    TextInsertionService service{store,
                                 {pasteboard, workspace, keys, accessibility, flag, env.loop, env.clock, dateText}};

    RunningApplication editor;
    // Cleared by tests that want to call fetch() themselves at a chosen time.
    bool targetFetches = true;
    std::vector<std::string> pasted;
    std::vector<Milliseconds> pasteTimes;
    std::vector<bool> completions;
    int usesRecorded = 0;
};

TEST_F(TextInsertionServiceTest, TargetInFrontIsPastedAfterThirtyMillisecondsAndTheClipboardComesBackAfterAHundred) {
    insert(request("Rendered prompt"));
    env.loop.runUntilIdle();
    // The loop went idle, yet no key has been sent: the text goes on the clipboard as soon as the
    // user's content was read.
    EXPECT_EQ(pasteboard.string(), "Rendered prompt") << "the text is on the clipboard once the user's was read";

    env.loop.advance(29ms);
    EXPECT_TRUE(keys.steps.empty());
    env.loop.advance(1ms);
    // All three steps arrive together at exactly 30 ms.
    EXPECT_EQ(keys.steps, (std::vector<Step>{Step::releaseModifiers, Step::commandV, Step::restoreModifiers}));
    EXPECT_EQ(pasted, std::vector<std::string>{"Rendered prompt"});

    env.loop.advance(99ms);
    EXPECT_EQ(pasteboard.string(), "Rendered prompt");
    EXPECT_TRUE(completions.empty());
    // Restore at 130 ms, 100 ms after the paste, because the target read at the paste.
    env.loop.advance(1ms);
    EXPECT_EQ(pasteboard.string(), "Hello");
    EXPECT_EQ(completions, std::vector<bool>{true});
    EXPECT_EQ(usesRecorded, 1);
    EXPECT_TRUE(workspace.activationRequests.empty()) << "the target is in front already";
    // 30 ms wait plus 100 ms restore delay.
    EXPECT_EQ(env.logEntriesContaining("Insertion completed in 130ms").size(), 1u);
    EXPECT_EQ(env.logEntriesContaining("Inserted prompt: Greeting").size(), 1u);
    EXPECT_EQ(env.logEntriesContaining("Restored original clipboard content").size(), 1u);
}

TEST_F(TextInsertionServiceTest, ActivationIsPolledTwentyTimesTenMillisecondsApart) {
    struct Case {
        std::optional<int> activatesAfterPolls;
        Milliseconds pasteAt;
        bool warns;
    };
    // Three polls paste at 50 ms and twenty at 220 ms, 10 ms per poll. An app that never activates
    // gets the paste one step after the last poll, at 230 ms, with a warning.
    for (const Case& each : {Case{3, 50ms, false}, Case{20, 220ms, false}, Case{std::nullopt, 230ms, true}}) {
        // A fresh environment per case so each elapsed time starts at zero.
        TestEnvironment local;
        FakeWorkspace scripted;
        FakePasteboard board{local.loop};
        FakeKeySynthesizer synthesizer;
        KeystrokeSynthesisFlag synthesisFlag{local.loop};
        TextInsertionService insertion{
            store, {board, scripted, synthesizer, accessibility, synthesisFlag, local.loop, local.clock, dateText}};
        // The last argument is the number of polls after which the app reports itself active;
        // nullopt means never.
        const RunningApplication slow = scripted.addApp(7, "slow", "Slow", true, each.activatesAfterPolls);
        // Another app is in front, so the remembered app has to be activated before the paste.
        scripted.bringToFront(scripted.addApp(8, "other", "Other"));
        insertion.setPreviousApp(slow);
        std::optional<Milliseconds> pastedAt;
        synthesizer.onStep = [&](Step step) {
            if (step == Step::commandV) pastedAt = local.loop.elapsed();
        };

        insertion.insert(request("x", InsertionMethod::palette), nullptr);
        local.loop.advance(2s);
        EXPECT_EQ(pastedAt, each.pasteAt);
        EXPECT_EQ(local.logEntriesContaining("Failed to activate app: Slow").size(), each.warns ? 1u : 0u);
    }
}

TEST_F(TextInsertionServiceTest, TheTargetIsTheWindowThatWasInFrontNotAnotherWindowOfItsApplication) {
    const RunningApplication otherWindow = workspace.addWindow(editor);
    std::vector<RunningApplication> inFrontAtPaste;
    keys.onStep = [&](Step step) {
        if (step != Step::commandV) return;
        // Records which window was in front at each paste and acts as the target's read so the
        // clipboard comes back.
        inFrontAtPaste.push_back(*workspace.frontmostApplication());
        pasteboard.fetch();
    };

    // The palette opened over the first window; the editor's second window came to the front since.
    service.setPreviousApp(editor);
    workspace.bringToFront(otherWindow);
    insert(request("From the palette", InsertionMethod::palette));
    env.loop.advance(1s);
    // The request names the exact window remembered when the palette opened, not whichever editor
    // window is in front.
    EXPECT_EQ(workspace.activationRequests, std::vector<RunningApplication>{editor});

    // A quick slot pastes into the window in front, which needs no activation.
    workspace.bringToFront(otherWindow);
    insert(request("From a quick slot", InsertionMethod::direct));
    env.loop.advance(1s);
    EXPECT_EQ(workspace.activationRequests, std::vector<RunningApplication>{editor});
    EXPECT_EQ(inFrontAtPaste, (std::vector<RunningApplication>{editor, otherWindow}));
    // A direct insertion remembers the window it pasted into.
    EXPECT_EQ(service.savedTargetApp(), otherWindow);
    EXPECT_EQ(completions, (std::vector<bool>{true, true}));
}

TEST_F(TextInsertionServiceTest, WithoutAValidTargetThePasteGoesToWhateverIsInFrontAtOnce) {
    const RunningApplication ourselves = workspace.addApp(1, "quorvel", "Quorvel");
    workspace.bringToFront(ourselves);
    service.setPreviousApp(editor);

    insert(request("x", InsertionMethod::direct));
    env.loop.runUntilIdle();
    // Our own app in front is no valid target, so the paste is sent at once, without the 30 ms
    // wait.
    EXPECT_EQ(pasteTimes, std::vector<Milliseconds>{0ms});
    EXPECT_TRUE(workspace.activationRequests.empty());
    EXPECT_EQ(service.savedTargetApp(), editor) << "a direct insertion without a valid target remembers nothing new";
    EXPECT_EQ(env.logEntriesContaining("No valid target app found, inserting anyway").size(), 1u);
    // The restore still comes 100 ms after the paste.
    env.loop.advance(100ms);
    EXPECT_EQ(pasteboard.string(), "Hello");
    EXPECT_EQ(completions, std::vector<bool>{true});
}

TEST_F(TextInsertionServiceTest, TopAndBottomPlacementsMoveTheCaretTenMillisecondsBeforeThePaste) {
    for (const auto placement : {PlacementMode::top, PlacementMode::bottom}) {
        keys.steps.clear();
        pasteTimes.clear();
        // The loop is shared across both placements, so times are measured from this start.
        const Milliseconds start = env.loop.elapsed();
        insert(request("x", InsertionMethod::direct, placement));
        env.loop.advance(30ms);
        const Step move = placement == PlacementMode::top ? Step::commandUp : Step::commandDown;
        // At 30 ms the caret move follows the modifier release; the paste waits 10 ms more.
        EXPECT_EQ(keys.steps, (std::vector<Step>{Step::releaseModifiers, move}));
        // Raised with the first synthesized keystroke of the insertion.
        EXPECT_TRUE(flag.isSet());
        env.loop.advance(10ms);
        EXPECT_EQ(keys.steps,
                  (std::vector<Step>{Step::releaseModifiers, move, Step::commandV, Step::restoreModifiers}));
        // 30 ms wait plus the 10 ms gap after the caret move.
        EXPECT_EQ(pasteTimes, std::vector<Milliseconds>{start + 40ms});
        env.loop.advance(89ms);
        EXPECT_TRUE(flag.isSet());
        env.loop.advance(1ms);
        // Cleared at 130 ms, 100 ms after the caret move at 30 ms.
        EXPECT_FALSE(flag.isSet()) << "cleared 100 ms after the first keystroke of the insertion";
        env.loop.advance(10ms);
        // Restored at 140 ms, 100 ms after the paste at 40 ms.
        EXPECT_EQ(pasteboard.string(), "Hello") << "restored 100 ms after the paste";
    }
    EXPECT_EQ(env.logEntriesContaining("Starting direct insertion: placement=Top, content=1 chars").size(), 1u);
    EXPECT_EQ(env.logEntriesContaining("Starting direct insertion: placement=Bottom, content=1 chars").size(), 1u);
}

TEST_F(TextInsertionServiceTest, TargetResolutionTable) {
    const RunningApplication ourselves = workspace.addApp(1, "quorvel", "Quorvel");
    // This identifier is rejected like our own, as the built-in case in the table shows.
    const RunningApplication builtIn = workspace.addApp(2, "brightmoor.Quorvel", "Legacy");
    const RunningApplication anonymous = workspace.addApp(3, std::nullopt, "No identifier");
    // The false argument makes this the app that, per the table, is rejected as a remembered
    // target yet accepted when it is in front.
    const RunningApplication launching = workspace.addApp(4, "launching", "Launching", false);
    const RunningApplication browser = workspace.addApp(5, "browser", "Browser");
    const std::optional<RunningApplication> none;

    struct Case {
        const char* name;
        InsertionMethod method;
        std::optional<RunningApplication> saved;
        std::optional<RunningApplication> frontmost;
        std::optional<RunningApplication> expectedTarget;
        std::optional<RunningApplication> expectedSaved;
    };
    const Case cases[] = {
        {"direct takes the front app and remembers it", InsertionMethod::direct, browser, editor, editor, editor},
        {"direct with ourselves in front", InsertionMethod::direct, browser, ourselves, none, browser},
        {"direct with the built-in identifier in front", InsertionMethod::direct, none, builtIn, none, none},
        {"direct with an app without identifier", InsertionMethod::direct, none, anonymous, anonymous, anonymous},
        {"direct with nothing in front", InsertionMethod::direct, editor, none, none, editor},
        {"palette prefers the remembered app", InsertionMethod::palette, browser, editor, browser, browser},
        {"palette falls back to the front app", InsertionMethod::palette, launching, editor, editor, launching},
        {"palette without remembered app", InsertionMethod::palette, none, editor, editor, none},
        {"palette with ourselves in front", InsertionMethod::palette, none, ourselves, none, none},
        {"an app in front counts although it is launching", InsertionMethod::palette, none, launching, launching, none},
    };
    // The saved app is set afresh per case, so each case starts from its own saved value and not
    // the previous case's.
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        service.setPreviousApp(each.saved);
        if (each.frontmost) {
            workspace.bringToFront(*each.frontmost);
        } else {
            workspace.setNoFrontmost();
        }
        EXPECT_EQ(service.resolveTargetApp(each.method), each.expectedTarget);
        EXPECT_EQ(service.savedTargetApp(), each.expectedSaved);
    }

    // With our own identifier absent, an app without identifier matches it and is rejected.
    workspace.setOwnIdentifier(std::nullopt);
    EXPECT_FALSE(service.isValidTarget(anonymous)) << "two absent identifiers count as the same application";
}

TEST_F(TextInsertionServiceTest, ClipboardChangedBeforeThePasteIsWrittenAgain) {
    insert(request("Rendered"));
    env.loop.advance(10ms);
    // The service notices that the clipboard was written again, not that its text changed, and
    // writes its text once more before the paste.
    pasteboard.setTextByOtherApplication("Rendered");  // same text, but written by someone else
    env.loop.advance(20ms);
    EXPECT_EQ(pasted, std::vector<std::string>{"Rendered"});
    EXPECT_EQ(env.logEntriesContaining("Clipboard changed, attempting to restore content").size(), 1u);

    // Queued behind the first, the second insertion writes its text when the first restores at 130
    // ms and pastes at 160 ms, so the copy at 140 ms falls in between.
    insert(request("Second"));
    env.loop.advance(110ms);
    pasteboard.setTextByOtherApplication("Copied meanwhile");
    env.loop.advance(30ms);
    EXPECT_EQ(pasted, (std::vector<std::string>{"Rendered", "Second"}));
    EXPECT_EQ(env.logEntriesContaining("Clipboard changed, attempting to restore content").size(), 2u);
}

TEST_F(TextInsertionServiceTest, EveryFormatOfTheUsersClipboardComesBackByteForByte) {
    // Binary bytes, among them zero, have to survive unchanged alongside a second format.
    const ClipboardSnapshot rich = {ClipboardFormat{"image/png", {0x89, 'P', 'N', 'G', 0x00, 0xFF}},
                                    ClipboardFormat{"text/html", {'<', 'b', '>'}}};
    pasteboard.setByOtherApplication(rich);

    insert(request("Rendered"));
    env.loop.advance(1s);
    EXPECT_EQ(pasted, std::vector<std::string>{"Rendered"});
    EXPECT_EQ(pasteboard.content(), rich);
    EXPECT_TRUE(env.logEntriesContaining("Unable to read original clipboard content").empty());
}

TEST_F(TextInsertionServiceTest, AnEmptyClipboardKeepsTheRenderedText) {
    // An empty snapshot leaves nothing to read, so nothing is restored and the rendered text
    // stays.
    pasteboard.restore({});
    insert(request("Rendered"));
    env.loop.advance(1s);
    EXPECT_EQ(pasteboard.string(), "Rendered");
    EXPECT_EQ(env.logEntriesContaining("Unable to read original clipboard content").size(), 1u);
    EXPECT_EQ(env.logEntriesContaining("No original clipboard content to restore").size(), 1u);
    // The use is still recorded because the paste went through.
    EXPECT_EQ(usesRecorded, 1);
}

TEST_F(TextInsertionServiceTest, TheClipboardWaitsForTheTargetToFetchOurTextForAtMostASecond) {
    targetFetches = false;
    insert(request("Rendered"));
    // The paste was at 30 ms and no read has happened after it, so the text stays.
    env.loop.advance(30ms + 500ms);
    EXPECT_EQ(pasteboard.string(), "Rendered");
    pasteboard.fetch();
    env.loop.advance(9ms);
    EXPECT_EQ(pasteboard.string(), "Rendered");
    env.loop.advance(1ms);
    // The fetch is seen at the next 10 ms check.
    EXPECT_EQ(pasteboard.string(), "Hello") << "back at the next check after the fetch";

    insert(request("Never fetched"));
    env.loop.advance(30ms + 999ms);
    EXPECT_EQ(pasteboard.string(), "Never fetched");
    env.loop.advance(1ms);
    // Without any read, the clipboard is restored 1000 ms after this insertion's paste.
    EXPECT_EQ(pasteboard.string(), "Hello") << "given back one second after the paste at the latest";
    EXPECT_EQ(completions, (std::vector<bool>{true, true}));
}

TEST_F(TextInsertionServiceTest, ReadingTheUsersClipboardIsBoundedAndWhatIsNotReadWholeIsNotRestored) {
    struct Case {
        const char* name;
        std::optional<Milliseconds> answerAfter;
        bool incomplete;
        Milliseconds pasteAt;
        bool restored;
    };
    const Case cases[] = {
        {"a slow owner within the bound", 200ms, false, 230ms, true},
        {"an owner answering too late", 600ms, false, 530ms, false},
        {"an owner that never answers", std::nullopt, false, 530ms, false},
        {"content too large or refused", 0ms, true, 30ms, false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        Separate separate(*this);
        FakePasteboard& board = separate.pasteboard;
        FakeMainLoop& loop = separate.env.loop;
        board.snapshotDelay = each.answerAfter;
        board.snapshotIncomplete = each.incomplete;
        std::optional<Milliseconds> pastedAt;
        separate.keys.onStep = [&](Step step) {
            if (step != Step::commandV) return;
            pastedAt = loop.elapsed();
            board.fetch();
        };

        separate.service.insert(request("Rendered"), nullptr);
        ASSERT_EQ(board.snapshotRequests.size(), 1u);
        // The read of the user's clipboard is bounded by 500 ms and 64 << 20 bytes, the 64 MB in
        // the log.
        EXPECT_EQ(board.snapshotRequests[0].time, 500ms);
        EXPECT_EQ(board.snapshotRequests[0].bytes, std::size_t{64} << 20);
        // Stops 1 ms before the read ends or gives up; the rendered text is written only
        // afterwards.
        loop.advance(each.pasteAt - 30ms - 1ms);
        EXPECT_EQ(board.string(), "Hello") << "the user's clipboard is taken only once it was read";
        loop.advance(2s);
        // Paste 30 ms after the read ends. A 200 ms answer gives 230 ms; a late or missing answer
        // waits out the 500 ms bound and gives 530 ms; incomplete content gives 30 ms.
        EXPECT_EQ(pastedAt, each.pasteAt);
        EXPECT_EQ(board.string(), each.restored ? "Hello" : "Rendered");
        // Two writes are the rendered text and the restore; without a full read only the rendered
        // text is written.
        EXPECT_EQ(board.writeCount, each.restored ? 2 : 1) << "a late answer is ignored";
        EXPECT_EQ(separate.env.logEntriesContaining("could not be read in full within 500 ms and 64 MB").size(),
                  each.restored ? 0u : 1u);
    }
}

TEST_F(TextInsertionServiceTest, OnlyAReadAfterThePasteKeysCountsAsTheTargetsFetch) {
    // A clipboard-history tool copies our text at once; the target reads 400 ms after Ctrl+V.
    targetFetches = false;
    std::vector<std::string> targetRead;
    insert(request("Rendered"));
    env.loop.runUntilIdle();
    // This read comes before the paste keys, so the service keeps waiting.
    pasteboard.fetch();
    env.loop.advance(30ms + 399ms);
    EXPECT_EQ(pasteboard.string(), "Rendered");
    // The target's read, 399 ms after the paste at 30 ms.
    pasteboard.fetch();
    targetRead.push_back(pasteboard.string().value_or("<none>"));
    // The restore follows within the next 10 ms check.
    env.loop.advance(10ms);

    EXPECT_EQ(targetRead, std::vector<std::string>{"Rendered"});
    EXPECT_EQ(pasteboard.string(), "Hello");
    EXPECT_EQ(completions, std::vector<bool>{true});
}

TEST_F(TextInsertionServiceTest, QuittingLetsTheRunningInsertionPutTheClipboardBackForAtMostASecond) {
    struct Case {
        const char* name;
        bool targetFetches;
        Milliseconds quitDoneAt;
    };
    // The user's clipboard is read in 400 ms, so Ctrl+V follows at 430 ms. When the target
    // fetches at once, the clipboard is back 100 ms later; when it never does, at the
    // quit's limit, a second after the quit at 40 ms.
    for (const Case& each : {Case{"fetched", true, 530ms}, Case{"never fetched", false, 1040ms}}) {
        SCOPED_TRACE(each.name);
        Separate separate(*this);
        FakePasteboard& board = separate.pasteboard;
        FakeMainLoop& loop = separate.env.loop;
        TextInsertionService& insertion = separate.service;
        board.snapshotDelay = 400ms;
        separate.keys.onStep = [&](Step step) {
            if (step == Step::commandV && each.targetFetches) board.fetch();
        };
        std::vector<std::string> ended;
        int uses = 0;
        const auto insertNamed = [&](const std::string& text) {
            insertion.insert(
                InsertionRequest{text, PlacementMode::cursor, text, InsertionMethod::direct, [&] { ++uses; }},
                [&, text](bool inserted) { ended.push_back(text + (inserted ? " inserted" : " not")); });
        };
        insertNamed("First");
        insertNamed("Waiting");
        // At 40 ms, First is still reading the user's clipboard and Waiting is queued behind it.
        loop.advance(40ms);

        std::optional<Milliseconds> quitDoneAt;
        // Queued and later insertions end at once as not inserted, while First carries on.
        insertion.finishForQuit([&] { quitDoneAt = loop.elapsed(); });
        insertNamed("After quit");
        EXPECT_EQ(ended, (std::vector<std::string>{"Waiting not", "After quit not"}));
        loop.advance(2s);

        // Fetched: read at 400 ms, paste at 430 ms, restore at 530 ms. Never fetched: the quit's
        // limit at 1040 ms.
        EXPECT_EQ(quitDoneAt, each.quitDoneAt);
        // Even when the quit's limit cuts the wait short, the user's clipboard is back.
        EXPECT_EQ(board.string(), "Hello");
        EXPECT_EQ(uses, 1);
        EXPECT_EQ(ended, (std::vector<std::string>{"Waiting not", "After quit not", "First inserted"}));
    }

    bool doneAtOnce = false;
    service.finishForQuit([&] { doneAtOnce = true; });
    // The callback runs synchronously inside the call.
    EXPECT_TRUE(doneAtOnce) << "nothing running: done at once";
}

TEST_F(TextInsertionServiceTest, OverlappingInsertionsRunInOrderAndTheUsersClipboardSurvives) {
    insert(request("First"));
    env.loop.advance(10ms);
    insert(request("Second"));
    EXPECT_TRUE(service.isBusy());
    // The first's text is still on the clipboard because the second has not started.
    EXPECT_EQ(pasteboard.string(), "First") << "the second insertion waits for the first";

    env.loop.advance(2s);
    EXPECT_EQ(pasted, (std::vector<std::string>{"First", "Second"}));
    // The first restores at 130 ms; the second then reads "Hello" again and pastes 30 ms later.
    EXPECT_EQ(pasteTimes, (std::vector<Milliseconds>{30ms, 160ms}));
    EXPECT_EQ(pasteboard.string(), "Hello");
    EXPECT_EQ(completions, (std::vector<bool>{true, true}));
    EXPECT_EQ(usesRecorded, 2);
    EXPECT_FALSE(service.isBusy());
}

TEST_F(TextInsertionServiceTest, WithoutThePermissionTheTextStaysOnTheClipboardAndNoUseIsRecorded) {
    accessibility.trusted = false;
    insert(request("Rendered"));
    env.loop.advance(2s);
    // No key is sent, no window is activated, and the text is left on the clipboard.
    EXPECT_TRUE(keys.steps.empty());
    EXPECT_TRUE(workspace.activationRequests.empty());
    EXPECT_EQ(pasteboard.string(), "Rendered");
    EXPECT_EQ(usesRecorded, 0);
    EXPECT_EQ(completions, std::vector<bool>{false});
    const auto failures = env.logEntriesContaining("Accessibility permission not granted");
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].level, LogLevel::error);
}

TEST_F(TextInsertionServiceTest, StartLogCountsUserPerceivedCharacters) {
    service.setPreviousApp(editor);
    // "e" + combining acute accent and a flag (two regional indicators): two characters.
    insert(request("e\xCC\x81\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7", InsertionMethod::palette));
    EXPECT_EQ(env.logEntriesContaining("Starting palette insertion: placement=Cursor, content=2 chars").size(), 1u);
    // The palette logs the remembered app by its display name.
    EXPECT_EQ(env.logEntriesContaining("Saved target app: Editor").size(), 1u);
}

TEST_F(TextInsertionServiceTest, FailedWritesAreLoggedAndTheInsertionGoesOn) {
    // Every write fails, both the text and the restore, yet the insertion still completes as
    // inserted.
    pasteboard.failWrites = true;
    insert(request("Rendered"));
    env.loop.advance(1s);
    EXPECT_EQ(env.logEntriesContaining("Failed to set clipboard content - insertion may fail").size(), 1u);
    EXPECT_EQ(env.logEntriesContaining("Failed to restore clipboard content - paste may insert wrong content").size(),
              1u);
    EXPECT_EQ(env.logEntriesContaining("Failed to restore original clipboard content").size(), 1u);
    EXPECT_EQ(completions, std::vector<bool>{true});
}

TEST_F(TextInsertionServiceTest, APromptIsRenderedWithItsEffectiveEnhancementAndItsUseRecordedAfterThePaste) {
    Enhancement top = Enhancement::standard(PlacementMode::top);
    Prompt prompt(env.uuids, "6C4F6D1C-0000-4000-8000-000000000001", "Dated", "Today is {{date}}", {}, std::nullopt,
                  Enhancement::standard(PlacementMode::cursor), false, false, std::nullopt, env.clock.now(),
                  env.clock.now(), 0, {{"editor", top}}, 0);
    ASSERT_TRUE(store.addPrompt(prompt).accepted());
    // The per-application enhancement for "editor" replaces the prompt's own cursor placement.
    store.currentAppIdentifier.set("editor");

    service.performInsertion(prompt, InsertionMethod::direct, nullptr);
    env.loop.runUntilIdle();
    // Built the same way the service renders: the date in medium style without time, then the top
    // enhancement applied.
    const std::string expected =
        top.apply("Today is " + dateText.styled(env.clock.now(), DateTextStyle::mediumStyle, DateTextStyle::none),
                  dateText, env.clock);
    EXPECT_EQ(pasteboard.string(), expected);
    env.loop.advance(40ms);
    // The second step is the caret move, so the text goes to the top.
    EXPECT_EQ(keys.steps.at(1), Step::commandUp) << "the per-application enhancement places the text at the top";
    EXPECT_EQ(pasted, std::vector<std::string>{expected});
    EXPECT_EQ(store.prompts.get().back().usageCount, 0) << "recorded once the clipboard is back";
    // The paste was at 40 ms; the use is recorded at 140 ms when the clipboard comes back.
    env.loop.advance(100ms);
    EXPECT_EQ(store.prompts.get().back().usageCount, 1);
    EXPECT_EQ(store.prompts.get().back().lastUsedDate, env.clock.now());
}

}  // namespace
}  // namespace quorvel
