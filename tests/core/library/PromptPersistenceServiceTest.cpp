/*
 * These tests run PromptPersistenceService against a TestEnvironment that supplies in-memory
 * preferences, a library file, UUIDs, a clock, an event loop and a log. Each test stores some
 * text, calls loadPrompts, savePrompts or decodePrompts, and then checks the file's bytes, the
 * copies kept beside it, the printed problem lines and the log entries. Table tests build a fresh
 * environment and service for each case, so log counts and copies start empty. Saves can finish
 * later, so tests run the loop until idle or call waitForWrites before they inspect the file or
 * the preferences.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>

#include "core/library/LibraryTestSupport.h"
#include "library/BuiltInPrompts.h"
#include "library/PromptPersistenceService.h"
#include "support/NestedJson.h"

namespace quorvel {
namespace {

// A copy of the service's own preferences key for the library, so tests can store that entry
// directly and check whether it is still there.
const std::string kPromptsKey(PromptPersistenceService::promptsKey);
// The name that copies() is expected to report for the first copy of a library that could not be
// read as stored; tests compare whole copy maps against it.
const std::string kFirstCopy = "memory:prompts.json.unreadable-1";

// Shared fixture: env and persistence work on the same preferences, library file and UUID source,
// and the helpers build prompts and read back what was stored.
class PromptPersistenceServiceTest : public testing::Test {
protected:
    // Builds one prompt per order and titles it from the current list size, so {4, 1} gives P0
    // with order 4 and P1 with order 1. The list keeps the given sequence and is not sorted; each
    // text has one {{x}} variable.
    std::vector<Prompt> promptsWithOrders(std::initializer_list<std::int64_t> orders) {
        std::vector<Prompt> prompts;
        for (const std::int64_t order : orders) {
            prompts.push_back(makePrompt(env, "P" + std::to_string(prompts.size()), "text {{x}}"));
            prompts.back().displayOrder = order;
        }
        return prompts;
    }
    // The library as earlier versions kept it: bytes in the preferences.
    void storeInPreferences(const std::string& text) {
        // Stores the text as raw bytes under the library key, which is the form the service reads
        // as a library held in the preferences.
        env.preferences.set(kPromptsKey, Bytes(text.begin(), text.end()));
    }
    std::string fileText() { return fileText(env); }
    static std::string fileText(TestEnvironment& environment) {
        // When the file has no bytes this returns "<no file>", so a failed comparison prints that
        // instead of an empty string.
        return environment.libraryFile.bytes().value_or("<no file>");
    }
    // Collects displayOrder in list order, for comparing against expected vectors.
    static std::vector<std::int64_t> orders(const std::vector<Prompt>& prompts) {
        std::vector<std::int64_t> result;
        for (const Prompt& prompt : prompts) result.push_back(prompt.displayOrder);
        return result;
    }
    // Two prompts that each fail on their own: the first lacks displayOrder and the second has
    // quickSlot as text, so no prompt in the result can be read.
    static std::string spoiledLibrary(TestEnvironment& env) {
        Json array = Json::array({jsonOf(makePrompt(env, "Bad", "x")), jsonOf(makePrompt(env, "Worse", "y"))});
        array[0].erase("displayOrder");
        array[1]["quickSlot"] = "1";
        return dumpJson(array);
    }

    // Declared before persistence because members are built in declaration order and persistence
    // holds references to env's parts.
    TestEnvironment env;
    PromptPersistenceService persistence{env.preferences, env.libraryFile, env.uuids};
};

// A saved list is written as a single-line JSON array to the file rather than the preferences, and
// it loads back equal; each step logs once.
TEST_F(PromptPersistenceServiceTest, SavedPromptsLoadBackEqualFromCompactJsonInTheirOwnFile) {
    const auto prompts = promptsWithOrders({4, 1});
    persistence.savePrompts(prompts);
    const std::string text = fileText();
    // An opening bracket and no newline anywhere together show the array is compact.
    EXPECT_EQ(text.front(), '[');
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(persistence.loadPrompts(), prompts);
    EXPECT_FALSE(env.preferences.contains(kPromptsKey)) << "the library is no longer kept in the preferences";
    // Exactly one entry per call, so a save is not logged twice.
    EXPECT_EQ(env.logEntriesContaining("Saved 2 prompts to storage").size(), 1u);
    const auto loaded = env.logEntriesContaining("Loaded 2 prompts from storage");
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].level, LogLevel::info);
    EXPECT_EQ(loaded[0].category, "Prompt");
}

// A missing library and a stored empty array both load empty, but only the missing one logs "No
// saved prompts found".
TEST_F(PromptPersistenceServiceTest, NothingStoredAndAnEmptyArrayAreToldApart) {
    EXPECT_TRUE(persistence.loadPrompts().empty());
    EXPECT_EQ(env.logEntriesContaining("No saved prompts found").size(), 1u);
    // changeElsewhere writes the file as another program would, without going through the service.
    env.libraryFile.changeElsewhere("[]");
    EXPECT_TRUE(persistence.loadPrompts().empty());
    EXPECT_EQ(env.logEntriesContaining("Loaded 0 prompts from storage").size(), 1u);
    // Still one: the second load, which found "[]", did not log the missing-library message.
    EXPECT_EQ(env.logEntriesContaining("No saved prompts found").size(), 1u);
}

// Renumbering happens only when every stored order is zero: {0,0,0} becomes 0,1,2 and is saved,
// while {0,5,0} and the duplicate {2,2} load unchanged and are not saved.
TEST_F(PromptPersistenceServiceTest, DisplayOrdersAllZeroAreRenumberedAndSaved) {
    const struct {
        std::initializer_list<std::int64_t> stored;
        std::vector<std::int64_t> loaded;
        bool normalized;
    } cases[] = {
        {{0, 0, 0}, {0, 1, 2}, true},
        {{0, 5, 0}, {0, 5, 0}, false},
        {{0}, {0}, true},  // saved again at every load, although nothing changes
        {{2, 2}, {2, 2}, false},
    };
    for (const auto& testCase : cases) {
        // A fresh environment per case, so the log counts below start at zero.
        TestEnvironment local;
        PromptPersistenceService service(local.preferences, local.libraryFile, local.uuids);
        std::vector<Prompt> prompts;
        for (const std::int64_t order : testCase.stored) {
            prompts.push_back(makePrompt(local, "P", "x"));
            prompts.back().displayOrder = order;
        }
        service.savePrompts(prompts);
        EXPECT_EQ(orders(service.loadPrompts()), testCase.loaded);
        EXPECT_EQ(local.logEntriesContaining("Normalized prompt display orders").size(), testCase.normalized ? 1u : 0u);
        // What a normalization wrote is what the next load finds.
        EXPECT_EQ(orders(service.loadPrompts()), testCase.loaded);
        // Saves counted: one from the explicit save, plus one per normalizing load. {0,0,0} is
        // renumbered on the first load only, giving 2. The single {0} stays all zero and is
        // renumbered on both loads, giving 1 + 2 = 3.
        EXPECT_EQ(local.logEntriesContaining("Saved ").size(), testCase.stored.size() == 1 ? 3u
                                                               : testCase.normalized       ? 2u
                                                                                           : 1u);
    }
}

// A library found in the preferences loads at once, but the preferences key is removed only after
// a save has reached the file.
TEST_F(PromptPersistenceServiceTest, ALibraryInThePreferencesMovesIntoTheFileOnceTheFileIsWritten) {
    const auto prompts = promptsWithOrders({1, 2});
    storeInPreferences(encodePrompts(prompts).text);
    // Every write fails, so the first save cannot move the library.
    env.libraryFile.writeFailure = "No space left on device";

    EXPECT_EQ(persistence.loadPrompts(), prompts);
    persistence.savePrompts(prompts);
    // The write is queued, so the loop must run before the preferences are checked.
    env.loop.runUntilIdle();
    EXPECT_TRUE(env.preferences.contains(kPromptsKey)) << "kept while the file could not be written";

    // With writes working again, the next save writes the file, drops the key and logs the move
    // exactly once.
    env.libraryFile.writeFailure.reset();
    persistence.savePrompts(prompts);
    env.loop.runUntilIdle();
    EXPECT_FALSE(env.preferences.contains(kPromptsKey));
    EXPECT_EQ(fileText(), encodePrompts(prompts).text);
    EXPECT_EQ(env.logEntriesContaining("Moved the prompt library from the preferences to memory:prompts.json").size(),
              1u);
    EXPECT_EQ(persistence.loadPrompts(), prompts);
}

// When both places hold a library, the file's one-prompt list wins over the two prompts in the
// preferences.
TEST_F(PromptPersistenceServiceTest, AFileOverridesWhatIsLeftInThePreferences) {
    const auto inFile = promptsWithOrders({1});
    env.libraryFile.changeElsewhere(encodePrompts(inFile).text);
    storeInPreferences(encodePrompts(promptsWithOrders({1, 2})).text);
    EXPECT_EQ(persistence.loadPrompts(), inFile);
}

// Six texts that cannot be read as a list of prompts are tried in both places. From the file,
// nothing is copied or overwritten and saves wait for the other writer. From the preferences, a
// copy is kept and the built-ins are saved over the entry.
TEST_F(PromptPersistenceServiceTest, UndecodableLibraryIsCopiedAsStoredOrLeftToItsWriterAndTheBuiltInsStartAfresh) {
    // Readable prompts count for nothing inside a value that is no array, or before the text breaks off.
    const std::string readable = dumpJson(jsonOf(makePrompt(env, "Readable", "a")));
    // In order: a truncated array, an object, null, the spoiled library, an object wrapping a
    // readable prompt, and text that breaks off after a readable prompt inside an open nested
    // array.
    const std::vector<std::string> unreadable = {
        "[{\"id\":",         "{\"prompts\":[]}",         "null",
        spoiledLibrary(env), "{\"p\":" + readable + "}", "[" + readable + ",[" + readable};
    for (const bool inPreferences : {false, true}) {
        for (const std::string& text : unreadable) {
            TestEnvironment local;
            // Collects the problem lines printed to the user while it exists; each case gets its
            // own collector.
            PrintedDataProblems printed;
            PromptPersistenceService service(local.preferences, local.libraryFile, local.uuids);
            if (inPreferences) {
                local.preferences.set(kPromptsKey, Bytes(text.begin(), text.end()));
            } else {
                local.libraryFile.changeElsewhere(text);
            }

            EXPECT_TRUE(service.loadPrompts().empty()) << text;
            // Exactly one printed line per unreadable library, whichever source held it.
            ASSERT_EQ(printed.lines.size(), 1u) << text;
            EXPECT_TRUE(printed.contains(inPreferences ? "Could not read the prompt library in the preferences "
                                                         "(com.quorvel.prompts) ("
                                                       : "Could not read the prompt library at memory:prompts.json ("))
                << printed.lines[0];
            BuiltInPrompts builtIns(local.uuids, local.clock);
            // From the file: the message says the file was left alone, the built-ins are saved
            // without touching it, and waitForWrites reports waitForWriter.
            if (!inPreferences) {
                // Another program may yet finish it: the built-in prompts are this run's own meanwhile.
                EXPECT_TRUE(printed.contains("left it as it is")) << printed.lines[0];
                // Tells the service which list this run began with, before the save that would
                // replace the file.
                service.startedWith(builtIns.prompts());
                service.savePrompts(builtIns.prompts());
                EXPECT_EQ(service.waitForWrites(), SaveOutcome::waitForWriter);
                // The bytes on disk are still the unreadable text.
                EXPECT_EQ(local.libraryFile.bytes(), text) << "never written over";
                EXPECT_TRUE(local.libraryFile.copies().empty());
                continue;
            }
            // From the preferences: one failure log entry, and a copy of the stored bytes under
            // the first copy name.
            ASSERT_EQ(local.logEntriesContaining("Failed to load prompts: ").size(), 1u) << text;
            EXPECT_TRUE(printed.contains("kept the library as stored in " + kFirstCopy)) << printed.lines[0];
            EXPECT_EQ(local.libraryFile.copies(), (std::map<std::string, std::string>{{kFirstCopy, text}}));

            // What the store does next: install the built-in prompts over the unreadable list.
            service.savePrompts(builtIns.prompts());
            local.loop.runUntilIdle();
            EXPECT_EQ(service.loadPrompts(), builtIns.prompts());
            EXPECT_EQ(local.libraryFile.copies().at(kFirstCopy), text) << "the copy survives";
            EXPECT_FALSE(local.preferences.contains(kPromptsKey));
        }
    }
}

// If the unreadable part of a file cannot be copied, the readable prompts still load, but saving
// is refused so the original is never overwritten.
TEST_F(PromptPersistenceServiceTest, WithoutACopyOfWhatCouldNotBeReadNothingIsWrittenOverIt) {
    const std::string text = spoiledLibrary(env);
    // The library file, with a prompt that can be read among those that cannot.
    Json partly = *parseJson(text);
    // One good prompt after the two spoiled ones, so exactly one prompt loads.
    partly.push_back(jsonOf(promptsWithOrders({1}).front()));
    const std::string inFile = dumpJson(partly);
    env.libraryFile.changeElsewhere(inFile);
    env.libraryFile.copyFailure = "Permission denied";
    PrintedDataProblems printed;

    EXPECT_EQ(persistence.loadPrompts().size(), 1u);
    EXPECT_TRUE(printed.contains("could not keep a copy of it (Permission denied)")) << printed.lines.at(0);
    persistence.savePrompts(promptsWithOrders({1}));
    // canSave turns false after the failed copy, and the requested save is reported as failed
    // rather than silently skipped.
    EXPECT_FALSE(persistence.canSave());
    EXPECT_EQ(persistence.waitForWrites(), SaveOutcome::failed) << "a save was asked for and not done";
    EXPECT_EQ(fileText(), inFile);

    // From the preferences, the entry stays where it is; the file may be written.
    TestEnvironment local;
    PromptPersistenceService service(local.preferences, local.libraryFile, local.uuids);
    local.preferences.set(kPromptsKey, Bytes(text.begin(), text.end()));
    local.libraryFile.copyFailure = "Permission denied";
    EXPECT_TRUE(service.loadPrompts().empty());
    service.savePrompts(promptsWithOrders({1}));
    local.loop.runUntilIdle();
    EXPECT_EQ(service.waitForWrites(), SaveOutcome::written);
    EXPECT_EQ(local.preferences.data(kPromptsKey), Bytes(text.begin(), text.end()));
}

// A file that exists but cannot be read is never written: the printed line says so, the "[]"
// survives the save, and the save reports failed.
TEST_F(PromptPersistenceServiceTest, AFileThatCannotBeReadIsLeftAsItIs) {
    env.libraryFile.changeElsewhere("[]");
    env.libraryFile.readFailure = "Permission denied";
    PrintedDataProblems printed;
    EXPECT_TRUE(persistence.loadPrompts().empty());
    EXPECT_EQ(printed.lines,
              std::vector<std::string>{"quorvel: Could not read the prompt library at memory:prompts.json (Permission "
                                       "denied); left it as it is, and changes to prompts will not be saved"});
    persistence.savePrompts(promptsWithOrders({1}));
    EXPECT_EQ(fileText(), "[]");
    EXPECT_EQ(persistence.waitForWrites(), SaveOutcome::failed);
}

// A read-only file is loaded normally; every save reports readOnly through its callback and
// waitForWrites, no write is attempted, and the problem is printed only once for two saves.
TEST_F(PromptPersistenceServiceTest, AReadOnlyLibraryIsReadSaidOnceAndNeverWritten) {
    const auto stored = promptsWithOrders({1, 2});
    const std::string text = encodePrompts(stored).text;
    env.libraryFile.changeElsewhere(text);
    env.libraryFile.readOnly = true;
    PrintedDataProblems printed;

    EXPECT_EQ(persistence.loadPrompts(), stored);
    std::vector<SaveOutcome> outcomes;
    persistence.savePrompts(promptsWithOrders({3}), [&](SaveOutcome outcome) { outcomes.push_back(outcome); });
    persistence.savePrompts(promptsWithOrders({4}), [&](SaveOutcome outcome) { outcomes.push_back(outcome); });
    // waitForWrites already reports readOnly; the callbacks are checked only after the loop has
    // run.
    EXPECT_EQ(persistence.waitForWrites(), SaveOutcome::readOnly);
    env.loop.runUntilIdle();

    EXPECT_EQ(fileText(), text);
    EXPECT_EQ(env.libraryFile.writesCarriedOut(), 0);
    EXPECT_EQ(outcomes, (std::vector<SaveOutcome>{SaveOutcome::readOnly, SaveOutcome::readOnly}));
    EXPECT_EQ(printed.lines,
              std::vector<std::string>{"quorvel: The prompt library in memory:prompts.json is "
                                       "read-only; changes to prompts are saved once it can be written"});
}

// Each failed write prints its own line and reports a result other than written to its own
// callback; once writing works, the next save reports written.
TEST_F(PromptPersistenceServiceTest, EveryFailedWriteIsReportedAndTold) {
    PrintedDataProblems printed;
    std::vector<bool> outcomes;
    env.libraryFile.writeFailure = "No space left on device";
    // Records only whether the outcome was written, so the two failures compare as false, false.
    persistence.savePrompts(promptsWithOrders({1}), [&](SaveOutcome outcome) { outcomes.push_back(outcome == SaveOutcome::written); });
    persistence.savePrompts(promptsWithOrders({1}), [&](SaveOutcome outcome) { outcomes.push_back(outcome == SaveOutcome::written); });
    EXPECT_EQ(persistence.waitForWrites(), SaveOutcome::failed);
    env.loop.runUntilIdle();
    EXPECT_EQ(outcomes, (std::vector<bool>{false, false}));
    EXPECT_EQ(printed.lines, std::vector<std::string>(2,
                                                      "quorvel: Could not save the prompt library to "
                                                      "memory:prompts.json: No space left on device"));
    env.libraryFile.writeFailure.reset();
    persistence.savePrompts(promptsWithOrders({1}), [&](SaveOutcome outcome) { outcomes.push_back(outcome == SaveOutcome::written); });
    EXPECT_EQ(persistence.waitForWrites(), SaveOutcome::written);
    env.loop.runUntilIdle();
    EXPECT_EQ(outcomes.back(), true);
}

// Six ways to spoil the middle of three prompts; in each, only that prompt is set aside, the whole
// stored text is copied once, and the printed line names the reason.
TEST_F(PromptPersistenceServiceTest, OnlyThePromptsThatCannotBeReadAreSetAside) {
    const struct {
        const char* what;
        std::function<void(Json&)> spoil;
        const char* reason;
    } cases[] = {
        {"missing field", [](Json& p) { p.erase("displayOrder"); }, "displayOrder"},
        {"quick slot as text", [](Json& p) { p["quickSlot"] = "1"; }, "quickSlot"},
        {"placement of a newer version", [](Json& p) { p["defaultEnhancement"]["placement"] = "Sideways"; },
         "placement"},
        {"transform of a newer version", [](Json& p) { p["defaultEnhancement"]["transforms"] = {"shout"}; },
         "transforms"},
        {"a number", [](Json& p) { p = 7; }, "expected an object at [1]"},
        {"an array of prompts", [](Json& p) { p = Json::array({p}); }, "expected an object at [1]"},
    };
    for (const auto& testCase : cases) {
        TestEnvironment local;
        PrintedDataProblems printed;
        PromptPersistenceService service(local.preferences, local.libraryFile, local.uuids);
        std::vector<Prompt> good = {makePrompt(local, "First", "a"), makePrompt(local, "Last", "b {{x}}")};
        good[0].displayOrder = 1;
        good[1].displayOrder = 2;
        Json array = Json::array({jsonOf(good[0]), jsonOf(makePrompt(local, "Bad", "c")), jsonOf(good[1])});
        // The spoil is applied to element [1] only, so the good prompts stay at [0] and [2].
        testCase.spoil(array[1]);
        const std::string stored = dumpJson(array);
        local.libraryFile.changeElsewhere(stored);

        EXPECT_EQ(service.loadPrompts(), good) << testCase.what;
        EXPECT_EQ(local.libraryFile.copies(), (std::map<std::string, std::string>{{kFirstCopy, stored}}));
        ASSERT_EQ(printed.lines.size(), 1u) << testCase.what;
        EXPECT_TRUE(printed.contains("Set aside 1 prompt(s) of the library at memory:prompts.json"))
            << printed.lines[0];
        EXPECT_TRUE(printed.contains(testCase.reason)) << printed.lines[0];
        EXPECT_TRUE(printed.contains("kept the library as stored in " + kFirstCopy)) << printed.lines[0];
        // "Loaded 2" shows that the set-aside prompt is not counted.
        EXPECT_EQ(local.logEntriesContaining("Loaded 2 prompts from storage").size(), 1u);
    }
}

// A prompt nested past the decoder's bound is set aside on its own, with the bound's problem at
// its index, while the library stays readable and the next prompt decodes.
TEST_F(PromptPersistenceServiceTest, APromptNestedBeyondTheBoundIsSetAsideAloneUnbuilt) {
    const Prompt deep = makePrompt(env, "Deep", "a");
    Prompt plain = makePrompt(env, "Plain", "b");
    plain.displayOrder = 1;
    // kNestingCases pairs a total depth with whether a prompt at that depth can still be read.
    for (const auto& [depth, readable] : kNestingCases) {
        // The library's array, the prompt's object and a member of a newer version.
        std::string text = encodePrompts({deep, plain}).text;
        // Adds a "newer" member first in the first prompt, nested depth - 2 arrays deep; the other
        // two levels are the library's array and the prompt's object.
        text.replace(text.find("[{"), 2, R"([{"newer":)" + nestedArrays(depth - 2) + ",");

        const DecodedLibrary decoded = decodePrompts(text);
        EXPECT_FALSE(decoded.unreadable) << depth;
        // When the prompt is readable both decode; otherwise only plain, which is checked to be
        // last.
        EXPECT_EQ(decoded.prompts.size(), readable ? 2u : 1u) << depth;
        EXPECT_EQ(decoded.prompts.back(), plain) << depth;
        EXPECT_EQ(decoded.problems,
                  readable ? std::vector<std::string>{} : std::vector{tooDeeplyNestedProblem() + " at [0]"})
            << depth;
    }
}

// A library of three prompts, the middle one with `member` (its JSON text) added last.
std::string libraryWithMember(const std::vector<Prompt>& prompts, const std::string& member) {
    // Inserts the member just before the middle prompt's closing brace; the leading comma assumes
    // that object already has members and ends with '}'. Needs at least three prompts.
    std::string middle = prompts[1].jsonText();
    middle.insert(middle.size() - 1, "," + member);
    return "[" + prompts[0].jsonText() + "," + middle + "," + prompts[2].jsonText() + "]";
}

// Values that the JSON grammar allows but the parser refuses. Lone surrogates are repaired and
// reported. Out-of-range numbers in members this version does not model are kept silently as
// written. The same numbers in modelled members, or too deep a nesting, set aside only the middle
// prompt.
TEST_F(PromptPersistenceServiceTest, AValueTheParserRefusesButTheGrammarAllowsSetsAsideAtMostItsPrompt) {
    // A million nested arrays, far past any nesting bound, used as the value of tags.
    const std::string deepTags = nestedArrays(1000000);
    const struct {
        std::string member;
        std::size_t loaded;
        // When printed is set, a copy of the stored text is also expected; savedMember is the
        // member's expected text in the saved file.
        std::string printed;      // empty when nothing is said
        std::string savedMember;  // for a member kept: how it is written back
    } cases[] = {
        {R"("syncNote":"\ud800")", 3, "Repaired invalid UTF-8 in the prompt library at memory:prompts.json",
         R"("syncNote":"\ufffd")"},
        {R"("syncNote":["\udc00\ud83d\ude00","\ud83d\ud83d"])", 3, "Repaired invalid UTF-8",
         R"("syncNote":["\ufffd\ud83d\ude00","\ufffd\ufffd"])"},
        {R"("syncNote":1e400)", 3, "", R"("syncNote":1e400)"},
        {R"("syncNote":{"at":[-1E+999, 2]})", 3, "", R"("syncNote":{"at":[-1E+999, 2]})"},
        {R"("title":"\udbff lone")", 3, "Repaired invalid UTF-8", ""},
        {R"("createdDate":1e400)", 2, "expected a number at [1].createdDate", ""},
        {R"("quickSlot":-1e400)", 2, "expected an integer that fits 64 bits at [1].quickSlot", ""},
        {R"("tags":)" + deepTags, 2, tooDeeplyNestedProblem() + " at [1]", ""},
    };
    for (const auto& testCase : cases) {
        TestEnvironment local;
        PrintedDataProblems printed;
        PromptPersistenceService service(local.preferences, local.libraryFile, local.uuids);
        std::vector<Prompt> prompts;
        for (const char* title : {"First", "Middle", "Last"}) {
            prompts.push_back(makePrompt(local, title, "x"));
            // Orders 1, 2 and 3, so the loaded list is not renumbered.
            prompts.back().displayOrder = static_cast<std::int64_t>(prompts.size());
        }
        const std::string stored = libraryWithMember(prompts, testCase.member);
        local.libraryFile.changeElsewhere(stored);

        const auto loaded = service.loadPrompts();
        // Only the first 40 characters go into messages, since the deep tags run to a million
        // brackets.
        const std::string shown = testCase.member.substr(0, 40);
        ASSERT_EQ(loaded.size(), testCase.loaded) << shown;
        EXPECT_EQ(loaded.front(), prompts.front()) << shown;
        EXPECT_EQ(loaded.back(), prompts.back()) << shown;
        if (testCase.printed.empty()) {
            EXPECT_EQ(printed.lines, std::vector<std::string>{}) << shown;
        } else {
            ASSERT_EQ(printed.lines.size(), 1u) << shown;
            EXPECT_TRUE(printed.contains(testCase.printed)) << printed.lines[0];
            EXPECT_EQ(local.libraryFile.copies(), (std::map<std::string, std::string>{{kFirstCopy, stored}})) << shown;
        }
        // The title case: the prompt is kept, and the lone surrogate in its title reads as the
        // replacement character.
        if (testCase.loaded == 3 && testCase.savedMember.empty()) {
            EXPECT_EQ(loaded[1].title, "\uFFFD lone");
        }
        // For a member that is kept, save the loaded list and look for the expected text in the
        // file, for example 1e400 unchanged.
        if (!testCase.savedMember.empty()) {
            service.savePrompts(loaded);
            local.loop.runUntilIdle();
            EXPECT_NE(fileText(local).find(testCase.savedMember), std::string::npos) << fileText(local);
        }
    }
}

// Text outside the grammar (NaN, Infinity, a leading zero, an unterminated string) makes the whole
// library unreadable, with the single problem "not valid JSON".
TEST_F(PromptPersistenceServiceTest, TextThatIsNoJsonStillMakesTheWholeLibraryUnreadable) {
    std::vector<Prompt> prompts = {makePrompt(env, "First", "x"), makePrompt(env, "Middle", "y"),
                                   makePrompt(env, "Last", "z")};
    for (const char* member : {R"("syncNote":NaN)", R"("syncNote":Infinity)", R"("syncNote":-Infinity)",
                               R"("syncNote":01e400)", R"("syncNote":"\ud800)"}) {
        const DecodedLibrary decoded = decodePrompts(libraryWithMember(prompts, member));
        EXPECT_TRUE(decoded.unreadable) << member;
        EXPECT_EQ(decoded.problems, std::vector<std::string>{"not valid JSON"}) << member;
    }
}

// With a key given twice, the later value is read. An earlier "Earlier" title and an earlier
// unknown placement "Nowhere" are both ignored, so the prompt loads equal and is not set aside.
TEST_F(PromptPersistenceServiceTest, AKeyGivenTwiceInAStoredPromptReadsItsLaterValueAtEveryDepth) {
    Prompt prompt = makePrompt(env, "Kept", "Use {{topic}}");
    prompt.perAppEnhancements.emplace("org.gnome.gedit", Enhancement::standard(PlacementMode::bottom));
    std::string text = dumpJson(Json::array({jsonOf(prompt)}));
    // The duplicate title goes first in the prompt object, before the real title.
    text.replace(text.find("[{"), 2, R"([{"title":"Earlier",)");
    const std::string enhancement = R"("defaultEnhancement":{)";
    // The invalid placement goes first in defaultEnhancement, before the valid one.
    text.replace(text.find(enhancement), enhancement.size(), enhancement + R"("placement":"Nowhere",)");
    env.libraryFile.changeElsewhere(text);

    EXPECT_EQ(persistence.loadPrompts(), std::vector<Prompt>{prompt}) << text;
}

// Members this version does not model, on the prompt and at deeper levels, survive a load and a
// save, so the saved JSON equals the stored JSON as a value.
TEST_F(PromptPersistenceServiceTest, MembersThisVersionDoesNotModelAreWrittenBackUnchangedAtEveryLevel) {
    Json noted = jsonOf(makePrompt(env, "Noted", "text"));
    noted["notes"] = "kept by a sync tool";
    // Orders 2 and 3 keep the list from being all zero, which would renumber it and change what is
    // written.
    noted["displayOrder"] = 2;
    Json plain = jsonOf(makePrompt(env, "Plain", "text"));
    plain["displayOrder"] = 3;
    const Json stored = Json::array({storedWithUnknownMembers(env, "Colored"), noted, plain});
    env.libraryFile.changeElsewhere(dumpJson(stored));

    const auto loaded = persistence.loadPrompts();
    ASSERT_EQ(loaded.size(), 3u);
    // A prompt without unknown members gets empty unknown-member sets, not empty placeholders.
    EXPECT_TRUE(loaded[2].unknownMembers.empty()) << "nothing kept for a prompt without any";
    EXPECT_TRUE(loaded[2].defaultEnhancement.unknownMembers.empty());
    persistence.savePrompts(loaded);
    env.loop.runUntilIdle();
    // Compared as parsed JSON, so spacing and member order do not matter here.
    EXPECT_EQ(parseJson(fileText()), stored);
    EXPECT_EQ(persistence.loadPrompts(), loaded);
}

// A file caught half written at start is read in full once its writer finishes during the
// service's pause; nothing is copied and saving stays allowed.
TEST_F(PromptPersistenceServiceTest, ALibraryStillBeingWrittenAtStartIsReadOnceItsWriterFinishes) {
    const std::vector<Prompt> prompts = promptsWithOrders({1, 2, 3});
    const std::string whole = encodePrompts(prompts).text;
    // Half of the encoded text, so a first read cannot parse.
    env.libraryFile.changeElsewhere(whole.substr(0, whole.size() / 2));
    // Runs when the service pauses and completes the file in place, as the other writer would.
    env.libraryFile.whilePaused = [&](std::chrono::milliseconds) { env.libraryFile.rewriteInPlace(whole); };

    EXPECT_EQ(persistence.loadPrompts(), prompts);
    EXPECT_TRUE(persistence.canSave());
    EXPECT_TRUE(env.libraryFile.copies().empty()) << "nothing set aside";
}

// A byte order mark before the JSON does not stop unknown members from being written back, whether
// the file was read at start or replaced after the load.
TEST_F(PromptPersistenceServiceTest, MembersNotModelledBehindAByteOrderMarkAreWrittenBackUnchanged) {
    const std::string byteOrderMark = "\xEF\xBB\xBF";
    Json synced = storedWithUnknownMembers(env, "Synced");
    synced["x-sync"] = {{"rev", 3}, {"by", "phone"}};
    const Json stored = Json::array({synced});
    for (const bool atStart : {true, false}) {
        SCOPED_TRACE(atStart ? "read at start" : "renamed over the file and merged");
        TestEnvironment fresh;
        PromptPersistenceService service(fresh.preferences, fresh.libraryFile, fresh.uuids);
        fresh.libraryFile.changeElsewhere(atStart ? byteOrderMark + dumpJson(stored) : "[]");
        auto loaded = service.loadPrompts();
        // The second case loads "[]" and only then finds the file replaced, so the save has to
        // take in content the load never saw.
        if (!atStart) fresh.libraryFile.changeElsewhere(byteOrderMark + dumpJson(stored));

        service.savePrompts(loaded);
        fresh.loop.runUntilIdle();

        // A single write in either case, and the saved JSON equals the stored JSON.
        EXPECT_EQ(fresh.libraryFile.writesCarriedOut(), 1);
        EXPECT_EQ(parseJson(fileText(fresh)), stored) << fileText(fresh);
    }
}

// Unknown values are written back as their exact original text at the prompt, default-enhancement,
// per-app and variable levels, even when the prompt around them changes.
TEST_F(PromptPersistenceServiceTest, UnknownValuesAreWrittenBackAsTheTextTheyWereReadAsAtEveryLevel) {
    // Numbers a parser reads as another text when written again, and a value spaced as its writer chose.
    const std::map<std::string, std::string> members = {
        {"a", "1E2"},
        {"b", "-0"},
        {"c", "1e-400"},
        {"d", "123456789.123456789"},
        {"e", "100000000000000000000000000000"},
        {"f", "18446744073709551616"},
        {"g", "-1e400"},
        {"h", R"([ 1.50, {"z": 2, "y": "\u00e9"} ])"},
    };
    std::string membersText;
    // Each member ends with a comma, so text inserted right after an opening brace stays valid in
    // front of the members already there.
    for (const auto& [name, text] : members) membersText += "\"" + name + "\":" + text + ",";
    Prompt prompt = makePrompt(env, "Numbers", "Hi {{who}}");
    prompt.displayOrder = 1;
    prompt.perAppEnhancements.emplace("org.example.editor", Enhancement::standard(PlacementMode::top));
    std::string stored = "[" + prompt.jsonText() + "]";
    // First in each object: the prompt, its default enhancement, its enhancement for an application, its variable.
    for (const std::string opening :
         {"[{", "\"defaultEnhancement\":{", "\"org.example.editor\":{", "\"variables\":[{"}) {
        stored.insert(stored.find(opening) + opening.size(), membersText);
    }
    env.libraryFile.changeElsewhere(stored);

    auto loaded = persistence.loadPrompts();
    ASSERT_EQ(loaded.size(), 1u) << stored;
    // Changing the title makes the save write the prompt again instead of its stored text.
    loaded[0].title = "Changed around them";
    persistence.savePrompts(loaded);
    env.loop.runUntilIdle();

    const std::string saved = fileText();
    // These helpers give each element's and member's raw text, so the checks below compare text
    // and not parsed values.
    const auto savedPrompt = jsonMemberTexts(jsonElementTexts(saved).at(0));
    const std::vector<std::map<std::string, std::string_view>> levels = {
        savedPrompt,
        jsonMemberTexts(savedPrompt.at("defaultEnhancement")),
        jsonMemberTexts(jsonMemberTexts(savedPrompt.at("perAppEnhancements")).at("org.example.editor")),
        jsonMemberTexts(jsonElementTexts(savedPrompt.at("variables")).at(0)),
    };
    for (const auto& level : levels) {
        // Every member name must appear at every level with its text unchanged, for example 1E2
        // and -0.
        for (const auto& [name, text] : members) EXPECT_EQ(level.at(name), text) << saved;
    }
    // The saved text still loads back to the same prompts.
    EXPECT_EQ(persistence.loadPrompts(), loaded);
}

// When a later prompt repeats an id already seen, it gets a new id and keeps everything else; the
// first holder keeps the id, and each duplicate is logged.
TEST_F(PromptPersistenceServiceTest, ALaterPromptWithAKnownIdGetsAnIdOfItsOwn) {
    auto prompts = promptsWithOrders({1, 2, 3, 4});
    // A copy of prompt 0 under the same id, retitled; prompts[3] is an exact copy of prompt 0.
    prompts[2] = prompts[0].withId(prompts[0].id());
    prompts[2].title = "Copy";
    prompts[3] = prompts[0].withId(prompts[0].id());
    persistence.savePrompts(prompts);

    const auto loaded = persistence.loadPrompts();

    ASSERT_EQ(loaded.size(), 4u);
    std::set<std::string> ids;
    for (const Prompt& prompt : loaded) ids.insert(prompt.id());
    // Four distinct ids after loading.
    EXPECT_EQ(ids.size(), 4u);
    EXPECT_EQ(loaded[0], prompts[0]) << "the first keeps its id";
    EXPECT_EQ(loaded[1], prompts[1]);
    // The expected prompt takes the loaded id, so only the id may differ.
    EXPECT_EQ(loaded[2], prompts[2].withId(loaded[2].id())) << "everything else kept";
    EXPECT_EQ(loaded[3], prompts[3].withId(loaded[3].id()));
    EXPECT_EQ(env.logEntriesContaining("had the id of an earlier prompt").size(), 2u);
}

// A preferences entry that is not raw bytes (a string, or a value marked unreadable) is not
// decoded. The settings are copied or the copy failure is named, the entry stays, and the library
// starts empty in its file.
TEST_F(PromptPersistenceServiceTest, ALibraryEntryThatIsNotDataReadExactlyIsLeftThereAndThePreferencesCopied) {
    struct Case {
        // false means the entry is marked as holding a value of no modelled type.
        bool anotherType;  // else a value of no modelled type
        std::optional<std::string> copyFailure;
        std::string outcome;
    };
    const std::vector<Case> cases = {
        {true, std::nullopt, "kept the settings as stored in memory:preferences.json.unreadable-1"},
        {false, std::nullopt, "kept the settings as stored in memory:preferences.json.unreadable-1"},
        {false, "No space left on device", "could not keep a copy of the settings (No space left on device)"},
    };
    for (const Case& testCase : cases) {
        TestEnvironment local;
        PrintedDataProblems printed;
        PromptPersistenceService service(local.preferences, local.libraryFile, local.uuids);
        // A string "[]" is readable JSON, but as another type it is still refused.
        if (testCase.anotherType) {
            local.preferences.set(kPromptsKey, std::string("[]"));
        } else {
            local.preferences.unreadable.insert(kPromptsKey);
        }
        // Only the third case makes the settings copy fail.
        local.preferences.copyFailure = testCase.copyFailure;

        EXPECT_TRUE(service.loadPrompts().empty());
        EXPECT_EQ(printed.lines, std::vector<std::string>{"quorvel: The prompt library in the preferences "
                                                          "(com.quorvel.prompts) is not data that can be read "
                                                          "exactly; " +
                                                          testCase.outcome + "; left it there and started afresh"});
        // Saving an empty list writes "[]" to the file, while the preferences entry is left in
        // place.
        service.savePrompts(std::vector<Prompt>{});
        local.loop.runUntilIdle();
        EXPECT_EQ(local.libraryFile.bytes(), "[]") << "the library starts afresh in its file";
        EXPECT_TRUE(local.preferences.contains(kPromptsKey) || local.preferences.holdsUnreadable(kPromptsKey))
            << "the entry stays";
    }
}

// Invalid UTF-8 is repaired whether the library came from the file or the preferences; the
// original bytes are copied beside the file, the user is told once, and the repaired list
// round-trips.
TEST_F(PromptPersistenceServiceTest, InvalidUtf8InStoredDataIsRepairedTheOriginalKeptAndTheUserTold) {
    Prompt prompt = makePrompt(env, "Latin", "x");
    std::string text = dumpJson(Json::array({jsonOf(prompt)}));
    const std::size_t title = text.find("Latin");
    // Replaces the five letters of "Latin" with four bytes, the last one not valid UTF-8.
    text.replace(title, 5, "caf\xE9");  // Latin-1 é

    const struct {
        bool inPreferences;
        const char* where;
    } cases[] = {
        {false, "at memory:prompts.json"},
        {true, "in the preferences (com.quorvel.prompts)"},
    };
    for (const auto& testCase : cases) {
        TestEnvironment local;
        PrintedDataProblems printed;
        PromptPersistenceService service(local.preferences, local.libraryFile, local.uuids);
        if (testCase.inPreferences) {
            local.preferences.set(kPromptsKey, Bytes(text.begin(), text.end()));
        } else {
            local.libraryFile.changeElsewhere(text);
        }

        const auto loaded = service.loadPrompts();
        ASSERT_EQ(loaded.size(), 1u);
        // The invalid byte is replaced by the replacement character's UTF-8 bytes, and the three
        // letters before it stay.
        EXPECT_EQ(loaded[0].title, "caf\xEF\xBF\xBD");
        // The copy goes beside the library file even when the text came from the preferences.
        EXPECT_EQ(local.libraryFile.copies().at(kFirstCopy), text);
        EXPECT_EQ(printed.lines, std::vector<std::string>{"quorvel: Repaired invalid UTF-8 in the prompt library " +
                                                          std::string(testCase.where) +
                                                          "; kept the library as stored in " + kFirstCopy});
        EXPECT_EQ(local.logEntriesContaining("Repaired invalid UTF-8").size(), 1u);

        // Saving the repaired list and reading it again works.
        service.savePrompts(loaded);
        local.loop.runUntilIdle();
        EXPECT_EQ(service.loadPrompts(), loaded);
    }
}

// decodePrompts passes each decoded prompt to the callback exactly once and in order, even when it
// first repairs the text; repairedUtf8 is true only after a real repair.
TEST_F(PromptPersistenceServiceTest, DecodingHandsEachPromptOnOnceAlsoWhereTheTextIsRepairedFirst) {
    const std::vector<Prompt> prompts = {makePrompt(env, "A", "a"), makePrompt(env, "B", "b"),
                                         makePrompt(env, "C", "c")};
    const struct {
        const char* name;
        const char* odd;  // in place of the last prompt's title as written
        bool repaired;
    } cases[] = {
        {"invalid UTF-8", "\"title\":\"C\xE9\"", true},
        {"a lone surrogate escape", "\"title\":\"C\\ud800\"", true},
        {"a number beyond double range in a member this version does not model", "\"title\":\"C\",\"x\":1e999", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = encodePrompts(prompts).text;
        const std::string readable = "\"title\":\"C\"";
        // Replaces the first occurrence of the "C" title, which is the last prompt's.
        text.replace(text.find(readable), readable.size(), c.odd);
        std::vector<std::string> handedOn;

        // The callback records ids and returns true for every prompt.
        const DecodedLibrary decoded = decodePrompts(text, [&](const Prompt& prompt) {
            handedOn.push_back(prompt.id());
            return true;
        });

        EXPECT_EQ(handedOn, (std::vector<std::string>{prompts[0].id(), prompts[1].id(), prompts[2].id()}));
        EXPECT_EQ(decoded.prompts.size(), 3u);
        EXPECT_EQ(decoded.repairedUtf8, c.repaired);
        EXPECT_TRUE(decoded.problems.empty());
    }
}

// A prompt that cannot be written (a non-finite date, or an id that is no UUID) is left out of the
// file; the others are saved, and one printed line names the reason.
TEST_F(PromptPersistenceServiceTest, APromptThatCouldNotBeReadBackIsLeftOutAndTheRestSaved) {
    const auto good = promptsWithOrders({0, 1, 2});

    const struct {
        const char* what;
        std::function<void(Prompt&)> spoil;
        const char* reason;
    } cases[] = {
        {"NaN date", [](Prompt& p) { p.createdDate = Date{std::nan("")}; }, "not a finite number"},
        {"infinite date", [](Prompt& p) { p.lastUsedDate = Date{std::numeric_limits<double>::infinity()}; },
         "not a finite number"},
        {"id not a UUID", [&](Prompt& p) { p = p.withId("p1"); }, "no UUID"},
    };
    for (const auto& testCase : cases) {
        // The fixture's service is reused across cases, so each save replaces the file, while each
        // case gets its own collector.
        PrintedDataProblems printed;
        auto spoiled = good;
        testCase.spoil(spoiled[1]);
        persistence.savePrompts(spoiled);
        // The middle prompt is missing on reload; the good ones at [0] and [2] remain in order.
        EXPECT_EQ(persistence.loadPrompts(), (std::vector<Prompt>{good[0], good[2]})) << testCase.what;
        ASSERT_EQ(printed.lines.size(), 1u) << testCase.what;
        EXPECT_TRUE(printed.contains("Left a prompt out of the library saved to memory:prompts.json"))
            << printed.lines[0];
        EXPECT_TRUE(printed.contains(testCase.reason)) << printed.lines[0];
    }
}

// Stored preferences are read as exact raw values. Missing or empty values fall back to cursor
// placement, an empty app and smart sort. Wrong case ("top", "Manual") also falls back, while any
// app string is kept as it is.
TEST_F(PromptPersistenceServiceTest, PreferencesTable) {
    const struct {
        std::optional<std::string> placement;
        std::optional<std::string> app;
        std::optional<std::string> sort;
        PlacementMode expectedPlacement;
        std::string expectedApp;
        PaletteSortMode expectedSort;
    } cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, PlacementMode::cursor, "", PaletteSortMode::smart},
        {"Top", "org.example.editor", "manual", PlacementMode::top, "org.example.editor", PaletteSortMode::manual},
        {"Bottom", "", "smart", PlacementMode::bottom, "", PaletteSortMode::smart},
        {"top", "x", "Manual", PlacementMode::cursor, "x", PaletteSortMode::smart},
        {"", std::nullopt, "", PlacementMode::cursor, "", PaletteSortMode::smart},
    };
    for (const auto& testCase : cases) {
        TestEnvironment local;
        PromptPersistenceService service(local.preferences, local.libraryFile, local.uuids);
        if (testCase.placement) local.preferences.set("com.quorvel.preferences.defaultPlacement", *testCase.placement);
        if (testCase.app) local.preferences.set("com.quorvel.preferences.lastApp", *testCase.app);
        if (testCase.sort) local.preferences.set("com.quorvel.preferences.paletteSortMode", *testCase.sort);
        const PromptPreferences loaded = service.loadPreferences();
        EXPECT_EQ(loaded.placement, testCase.expectedPlacement);
        EXPECT_EQ(loaded.appIdentifier, testCase.expectedApp);
        EXPECT_EQ(loaded.paletteSortMode, testCase.expectedSort);
    }
}

// Preferences are stored as raw strings ("Bottom", "manual", an empty app), and loading them logs
// the values read.
TEST_F(PromptPersistenceServiceTest, PreferencesAreStoredAsRawValues) {
    persistence.savePreferences(PlacementMode::bottom, "", PaletteSortMode::manual);
    EXPECT_EQ(env.preferences.string("com.quorvel.preferences.defaultPlacement"), "Bottom");
    EXPECT_EQ(env.preferences.string("com.quorvel.preferences.lastApp"), "");
    EXPECT_EQ(env.preferences.string("com.quorvel.preferences.paletteSortMode"), "manual");
    EXPECT_EQ(env.logEntriesContaining("Saved preferences").size(), 1u);
    persistence.loadPreferences();
    EXPECT_EQ(env.logEntriesContaining("Loaded preferences - placement: Bottom, app: , sort: manual").size(), 1u);
}

// Missing categories load as the defaults Personal and Work without writing them back. A saved
// list round-trips in order with its bytes unchanged, an empty saved list loads empty rather than
// as the defaults, and a plain string under the key falls back to the defaults.
TEST_F(PromptPersistenceServiceTest, Categories) {
    EXPECT_EQ(persistence.loadCategories(), (std::vector<std::string>{"Personal", "Work"}));
    EXPECT_EQ(env.logEntriesContaining("No saved categories found, using defaults").size(), 1u);
    EXPECT_FALSE(env.preferences.contains("com.quorvel.prompts.categories")) << "defaults are not written back";

    persistence.saveCategories({"Ideas", "Work", "\xC3\xA9t\xC3\xA9"});
    EXPECT_EQ(env.preferences.stringList("com.quorvel.prompts.categories"),
              (StringList{"Ideas", "Work", "\xC3\xA9t\xC3\xA9"}));
    EXPECT_EQ(env.logEntriesContaining("Saved 3 categories").size(), 1u);
    EXPECT_EQ(persistence.loadCategories(), (std::vector<std::string>{"Ideas", "Work", "\xC3\xA9t\xC3\xA9"}));
    EXPECT_EQ(env.logEntriesContaining("Loaded 3 categories").size(), 1u);

    persistence.saveCategories({});
    EXPECT_TRUE(persistence.loadCategories().empty());

    env.preferences.set("com.quorvel.prompts.categories", std::string("Ideas"));
    EXPECT_EQ(persistence.loadCategories(), (std::vector<std::string>{"Personal", "Work"}));
}

// There is no defaults version until one is saved; after saving BuiltInPrompts::version, both the
// stored integer and the getter are expected to be 4.
TEST_F(PromptPersistenceServiceTest, DefaultsVersion) {
    EXPECT_EQ(persistence.defaultsVersion(), std::nullopt);
    persistence.saveDefaultsVersion(BuiltInPrompts::version);
    EXPECT_EQ(env.preferences.integer("com.quorvel.prompts.defaultsVersion"), 4);
    EXPECT_EQ(persistence.defaultsVersion(), 4);
}

}  // namespace
}  // namespace quorvel
