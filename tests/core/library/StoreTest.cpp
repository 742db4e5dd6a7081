/*
 * Tests a prompt store against a simulated environment: installing and upgrading the built-in
 * prompt set at start, merging a library file another program changes, the debounced and retried
 * save, single-prompt and batch operations, preferences, and categories. StoreTest builds each
 * store over a TestEnvironment whose loop, clock, file and preferences are fakes, so time passes
 * only through env.loop.advance. Its helpers seed storage before a start and read back what a save
 * wrote. SharedLibraryTest adds a four-prompt base library and a way to write another program's
 * version of it; OutsideChangeTest pairs each outside change with each user action. Most tests
 * seed storage, start, act, advance past the save delay, then compare the list in memory, the
 * file, and what was printed or logged.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/library/LibraryTestSupport.h"
#include "library/PromptStore.h"
#include "organization/ManualReorder.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;
using Outcome = PromptChangeResult::Outcome;

using Library = std::vector<Prompt>;

// Keeps list order, so comparing titles checks order too; tests that ignore order sort both sides
// first.
std::vector<std::string> titles(const std::vector<Prompt>& prompts) {
    std::vector<std::string> result;
    for (const Prompt& prompt : prompts) result.push_back(prompt.title);
    return result;
}

// Fixture whose stores, storage fakes and built-in set share one environment, so a restart is
// reset() followed by start() over the same env.
class StoreTest : public testing::Test {
protected:
    // The store reads whatever env and builtIns hold when it is constructed, so tests seed the
    // file and preferences before calling this.
    std::unique_ptr<PromptStore> start() {
        return std::make_unique<PromptStore>(env.loop, env.clock, env.uuids, env.preferences, env.libraryFile,
                                             builtIns);
    }

    // Writes as another program would, so the store finds an existing library at start. A version
    // of nullopt leaves the preference as it is, which models a library with no recorded built-in
    // version.
    void storeLibrary(const std::vector<Prompt>& prompts, std::optional<std::int64_t> version) {
        const EncodedLibrary encoded = encodePrompts(prompts);
        // A failed ASSERT here returns from this helper only; the calling test goes on.
        ASSERT_TRUE(encoded.leftOut.empty());
        env.libraryFile.changeElsewhere(encoded.text);
        if (version) env.preferences.set(std::string(PromptPersistenceService::defaultsVersionKey), *version);
    }

    // Decodes what the library file holds now, for comparison with the list in memory.
    std::vector<Prompt> storedLibrary() {
        // A missing file reads as an empty library, so a removed file and an emptied one compare
        // alike here.
        if (!env.libraryFile.bytes()) return {};
        DecodedLibrary decoded = decodePrompts(*env.libraryFile.bytes());
        // EXPECT rather than ASSERT, since gtest's ASSERT macros cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(decoded.problems.empty());
        return decoded.prompts;
    }

    // Nullopt when no built-in version was ever stored.
    std::optional<std::int64_t> storedVersion() {
        return env.preferences.integer(std::string(PromptPersistenceService::defaultsVersionKey));
    }

    // Writes of the library so far ("Saved <n> prompts to storage").
    std::size_t saves() { return env.logEntriesContaining(" prompts to storage").size(); }

    // A prompt of the user's; display orders count up from 1 unless given (a stored
    // library whose orders are all 0 would be renumbered when loaded).
    Prompt userPrompt(std::string title, std::optional<std::int64_t> displayOrder = std::nullopt) {
        // Each prompt gets a fresh id from env.uuids and the same content.
        Prompt prompt = makePrompt(env, std::move(title), "My own text");
        // The increment runs even when an order is given, because the argument is always
        // evaluated. For example, userPrompt("A", 0) then userPrompt("B") gives B order 2, not 1.
        prompt.displayOrder = displayOrder.value_or(++lastDisplayOrder);
        return prompt;
    }

    // A started store over exactly these prompts (stored at the current version).
    std::unique_ptr<PromptStore> startWith(const std::vector<Prompt>& prompts) {
        // Stored at the current version, so the start adds no built-ins and loads exactly these
        // prompts.
        storeLibrary(prompts, PromptStore::kDefaultsVersion);
        auto store = start();
        // Checks that loading kept the list as given. EXPECT is used because this helper returns a
        // value.
        EXPECT_EQ(store->prompts.get(), prompts);
        return store;
    }

    // A started store whose library was emptied, with nothing waiting to be saved.
    std::unique_ptr<PromptStore> startEmpty() {
        // On an empty environment the start installs the built-ins, so they are cleared right
        // away.
        auto store = start();
        store->clearAllPrompts();
        // Writes the empty library at once, so no pending save from the start falls inside the
        // test's own save counts.
        store->flushPendingSave();
        return store;
    }

    // Fake loop, clock, id source, preferences, library file, log and analytics shared by every
    // store a test starts.
    TestEnvironment env;
    // Declared after env, so it is constructed from env's ids and clock once env exists.
    BuiltInPrompts builtIns{env.uuids, env.clock};
    // Last order userPrompt handed out; it counts up across every call in a test.
    std::int64_t lastDisplayOrder = 0;
};

// Start-up and the built-in set's version.

TEST_F(StoreTest, FirstLaunchInstallsTheBuiltInPromptsTogetherWithTheirVersion) {
    // A fresh environment: no library file and no stored version.
    auto store = start();

    EXPECT_EQ(store->prompts.get(), builtIns.prompts());
    // Both written before the loop turns, so they reach the preferences file in one write.
    EXPECT_EQ(storedVersion(), 4);
    EXPECT_EQ(storedLibrary(), builtIns.prompts());
    EXPECT_EQ(env.logEntriesContaining("No prompts found, loading defaults v4...").size(), 1u);
    // The start message carries the version found before the install, 0 when none was stored,
    // while the count is the 25 prompts installed.
    EXPECT_EQ(env.logEntriesContaining("Store initialized with ").at(0).message,
              "Store initialized with 25 prompts (defaults v0)");
    // Installing on first launch is not reported as an upgrade.
    EXPECT_TRUE(env.capturedAnalyticsEvents("prompts_auto_upgraded").empty());
}

// An earlier version's library: in the library file with an older built-in set, or in
// the preferences of a version that kept no built-in version yet.
struct EarlierLibrary {
    // Nullopt models a version that kept no built-in version at all.
    std::optional<std::int64_t> version;
    // True when the library sits in the preferences under promptsKey instead of the library file.
    bool inPreferences;
};

// Runs the upgrade test once for each EarlierLibrary in the instantiation.
class StoreUpgradeTest : public StoreTest, public testing::WithParamInterface<EarlierLibrary> {};

// Checks that an upgrade keeps the user's prompts as stored and appends only the built-ins not yet
// held, after the highest display order.
TEST_P(StoreUpgradeTest, AnOlderLibraryKeepsEveryPromptAndGainsTheMissingBuiltIns) {
    // Order 5 is the highest, so the added built-ins number on from 6.
    Prompt mine = userPrompt("Mine", 5);
    // Shares the title of the first built-in (the same set starts with "Ultrathink" in the
    // duplicating test) but keeps its own id, order 0 and edited content.
    Prompt oldUltrathink = userPrompt("Ultrathink", 0);
    oldUltrathink.content = "My edited version";
    storeLibrary({mine, oldUltrathink}, GetParam().version);
    if (GetParam().inPreferences) {
        // Moves the encoded library from the file into the preferences, the older layout.
        const std::string text = *env.libraryFile.bytes();
        // Nullopt removes the file, so only the preferences hold the library.
        env.libraryFile.changeElsewhere(std::nullopt);
        env.preferences.set(std::string(PromptPersistenceService::promptsKey), Bytes(text.begin(), text.end()));
    }
    // The version the upgrade starts from: 0 when none was stored.
    const std::int64_t from = GetParam().version.value_or(0);

    auto store = start();

    const std::vector<Prompt> prompts = store->prompts.get();
    // 2 user prompts plus 24 built-ins: the first built-in is not added again because "Ultrathink"
    // is already held.
    ASSERT_EQ(prompts.size(), 26u);
    EXPECT_EQ(prompts[0], mine);
    EXPECT_EQ(prompts[1], oldUltrathink);
    for (std::size_t i = 2; i < prompts.size(); ++i) {
        // Built-ins follow in their own order starting from the second, so prompts[i] matches
        // builtIns[i - 1].
        EXPECT_EQ(prompts[i].title, builtIns.prompts()[i - 1].title);
        // Worked numbers: prompts[2] gets 2 + 4 = 6, one past the highest order 5, and each later
        // built-in one more.
        EXPECT_EQ(prompts[i].displayOrder, static_cast<std::int64_t>(i + 4)) << "after the highest order, 5";
    }
    EXPECT_EQ(storedVersion(), 4);
    EXPECT_EQ(storedLibrary(), prompts);
    // The log gives both the old and the new version, for example "from v3 to v4".
    EXPECT_EQ(env.logEntriesContaining("Auto-upgrading prompts from v").at(0).message,
              "Auto-upgrading prompts from v" + std::to_string(from) + " to v4");
    EXPECT_EQ(env.logEntriesContaining("Store initialized with ").at(0).message,
              "Store initialized with 26 prompts (defaults v" + std::to_string(from) + ")");
    const auto events = env.capturedAnalyticsEvents("prompts_auto_upgraded");
    ASSERT_EQ(events.size(), 1u);
    // The analytics event carries the same two versions as the log.
    EXPECT_EQ(events[0].properties.at("from_version"), AnalyticsValue(from));
    EXPECT_EQ(events[0].properties.at("to_version"), AnalyticsValue(std::int64_t{4}));

    // Upgraded once: the next start finds version 4 and changes nothing.
    store.reset();
    // The restart finds version 4 stored, so it loads the upgraded list unchanged and adds
    // nothing.
    auto restarted = start();
    EXPECT_EQ(restarted->prompts.get(), prompts);
}

// Once from a file at version 3, and once from preferences holding no version.
INSTANTIATE_TEST_SUITE_P(Versions, StoreUpgradeTest,
                         testing::Values(EarlierLibrary{3, false}, EarlierLibrary{std::nullopt, true}));

// Checks that a library file with no recorded version is taken as current: nothing is added, and
// the version is stored.
TEST_F(StoreTest, ALibraryFileMetWithoutABuiltInVersionKeepsTheBuiltInsTheUserDeleted) {
    // A library synced from another machine, or kept when the settings were lost: the
    // user deleted every built-in prompt but one.
    std::vector<Prompt> library = {userPrompt("Mine"), builtIns.prompts()[3]};
    // Nullopt: no version preference is written, as on a machine whose settings were lost.
    storeLibrary(library, std::nullopt);

    auto store = start();

    // Only one built-in is held, yet none of the 24 deleted ones come back.
    EXPECT_EQ(store->prompts.get(), library);
    EXPECT_EQ(storedVersion(), PromptStore::kDefaultsVersion);
    EXPECT_TRUE(env.logEntriesContaining("Auto-upgrading").empty());
    // Past the 500ms debounced save: the written library is still the same prompts.
    env.loop.advance(1s);
    EXPECT_EQ(storedLibrary(), library);
}

// Checks that a library at the current version, or at a newer one, is loaded as stored and that
// the newer version is not lowered.
TEST_F(StoreTest, ACurrentOrNewerLibraryIsKeptAsStored) {
    for (const std::int64_t version : {4, 5}) {
        // Orders 3 then 1: the list keeps the stored order rather than being sorted by display
        // order.
        const std::vector<Prompt> stored{userPrompt("Mine", 3), userPrompt("Other", 1)};
        storeLibrary(stored, version);
        // The loop runs twice in the same env, so writes are counted from here.
        const std::size_t savesBefore = saves();

        auto store = start();

        EXPECT_EQ(store->prompts.get(), stored);
        // Version 5 stays 5: a newer built-in set is never rewritten down to 4.
        EXPECT_EQ(storedVersion(), version);
        EXPECT_EQ(saves(), savesBefore) << "nothing written before the debounced save";
    }
    EXPECT_TRUE(env.capturedAnalyticsEvents("prompts_auto_upgraded").empty());
}

// Checks a library file half written when the store starts: the store must not overwrite it while
// the writer may still finish it, and once the file is whole it replaces the built-ins instead of
// merging them in.
TEST_F(StoreTest, ALibraryItsWriterPausesInAtStartIsNeverWrittenOverAndReplacesTheBuiltInsOnceWhole) {
    Library users;
    // Forty prompts, so the encoded text is long enough that half of it cannot be decoded.
    for (int index = 0; index < 40; ++index) users.push_back(userPrompt("Mine " + std::to_string(index)));
    // Quick slot 1 on the user's prompt, checked after the merge against the built-ins' slots.
    users[0].quickSlot = 1;
    const std::string whole = encodePrompts(users).text;
    // The first half of the bytes, which a writer paused mid-write would leave.
    const std::string half = whole.substr(0, whole.size() / 2);
    const struct {
        const char* name;
        // What the user does meanwhile; the titles of this run's prompts that stay.
        std::function<void(PromptStore&)> meanwhile;
        std::vector<std::string> keptHere;
        bool finished;
        // A built-in prompt used here goes as the merge has it, kept beside the library.
        bool usedOneKept = false;
    } cases[] = {
        {"nothing changed here", [](PromptStore&) {}, {}, true},
        {"a prompt added here",
         [this](PromptStore& store) { store.addPrompt(userPrompt("Added here")); },
         {"Added here"},
         true},
        {"a built-in prompt edited here",
         [](PromptStore& store) {
             // The first built-in, changed in this run before the library file is whole.
             Prompt edited = store.prompts.get().front();
             edited.title = "Edited here";
             store.updatePrompt(edited);
         },
         {"Edited here"},
         true},
        {"a built-in prompt used here",
         [](PromptStore& store) { store.recordUsage(store.prompts.get().front()); },
         {},
         true,
         true},
        {"never finished", [](PromptStore&) {}, {}, false},
    };
    // Each case starts its own store over the same env, so leftovers from the case before are
    // cleared first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the copies kept aside by the previous case, so each case sees only its own.
        env.libraryFile.removeCopies();
        env.libraryFile.changeElsewhere(half);
        // Captures the lines printed about data problems while in scope.
        PrintedDataProblems printed;
        const int writesBefore = env.libraryFile.writesCarriedOut();

        auto store = start();
        // While the file cannot be read, the store runs on the built-ins.
        EXPECT_EQ(store->prompts.get(), builtIns.prompts()) << "its own version meanwhile";
        c.meanwhile(*store);
        // A minute covers the debounced save and any retries.
        env.loop.advance(1min);
        // The half-written bytes stay as they are, and no write is carried out.
        EXPECT_EQ(env.libraryFile.bytes(), half) << "never written over while it may yet be finished";
        EXPECT_EQ(env.libraryFile.writesCarriedOut(), writesBefore);
        // Reported in one printed line, not once per attempt.
        ASSERT_EQ(printed.lines.size(), 1u) << "said once";
        EXPECT_TRUE(printed.contains("left it as it is")) << printed.lines[0];

        // The writer never finishes: only the flush at quit may write.
        if (!c.finished) {
            // At quit the store saves what it holds, the built-ins, and keeps the unreadable bytes
            // under an "unreadable-1" name.
            EXPECT_TRUE(store->flushPendingSave());
            EXPECT_EQ(titles(storedLibrary()), titles(builtIns.prompts()));
            EXPECT_EQ(env.libraryFile.copies(),
                      (std::map<std::string, std::string>{{"memory:prompts.json.unreadable-1", half}}))
                << "kept aside only when a save can wait no longer";
            continue;
        }
        // The writer finishes the file in place, under the same name.
        env.libraryFile.rewriteInPlace(whole);
        // Gives the store time to read the whole file and save the result.
        env.loop.advance(1min);

        // The 40 user titles plus whatever this case added or edited here, sorted because only
        // membership is compared.
        std::vector<std::string> expected = titles(users);
        expected.insert(expected.end(), c.keptHere.begin(), c.keptHere.end());
        std::sort(expected.begin(), expected.end());
        // Both the list in memory and the file: the user's prompts with nothing deleted, and none
        // of the untouched built-ins added.
        for (const Library& library : {store->prompts.get(), storedLibrary()}) {
            std::vector<std::string> held = titles(library);
            std::sort(held.begin(), held.end());
            EXPECT_EQ(held, expected) << "the writer's prompts, none deleted, no built-ins added";
        }
        const auto slots = PromptSearchService::quickSlotPrompts(store->prompts.get());
        ASSERT_TRUE(slots.contains(1));
        // Any built-in holding slot 1 yields it, so the paste shortcut reaches the user's prompt.
        EXPECT_EQ(slots.at(1).id(), users[0].id()) << "quick slot 1 pastes the user's prompt";
        const auto copies = env.libraryFile.copies();
        // Only the case that used a built-in here keeps one copy aside, and it holds that built-in
        // alone.
        EXPECT_EQ(copies.size(), c.usedOneKept ? 1u : 0u) << testing::PrintToString(copies);
        if (c.usedOneKept && !copies.empty()) {
            EXPECT_EQ(titles(decodePrompts(copies.begin()->second).prompts),
                      std::vector<std::string>{builtIns.prompts().front().title});
        }
        // Each case ends with nothing pending, so the next case's saves start clean.
        EXPECT_TRUE(store->flushPendingSave());
    }
}

// Another program sharing the library file.

// The library's stored forms by id: libraries with the same prompts compare equal in any order.
std::map<std::string, std::string> byId(const Library& prompts) {
    // emplace keeps the first prompt for a repeated id, so the map is smaller than the list
    // whenever two prompts share one.
    std::map<std::string, std::string> index;
    for (const Prompt& prompt : prompts) index.emplace(prompt.id(), prompt.jsonText());
    return index;
}

// A template so it works on const and mutable lists; on a mutable list the prompt returned can be
// changed in place.
template <typename List>
auto& titled(List& prompts, const std::string& title) {
    // Finds the first prompt with that title; the EXPECT names the title looked for.
    const auto found =
        std::find_if(prompts.begin(), prompts.end(), [&](const Prompt& prompt) { return prompt.title == title; });
    EXPECT_NE(found, prompts.end()) << title;
    return *found;
}

Prompt& withId(Library& prompts, const std::string& id) {
    // Finds the first prompt with that id, for prompts whose title a test may change.
    const auto found =
        std::find_if(prompts.begin(), prompts.end(), [&](const Prompt& prompt) { return prompt.id() == id; });
    EXPECT_NE(found, prompts.end()) << id;
    return *found;
}

void removeTitled(Library& prompts, const std::string& title) {
    // Removes every prompt with that title, not just the first.
    std::erase_if(prompts, [&](const Prompt& prompt) { return prompt.title == title; });
}

// Public: the tables of changes below use it.
class SharedLibraryTest : public StoreTest {
public:
    using StoreTest::env;
    using StoreTest::userPrompt;

    // Base holds A, B, C and D with orders 0 to 3. The created member is initialized before this
    // body runs, so it takes userPrompt's counter first.
    SharedLibraryTest() {
        std::int64_t order = 0;
        for (const char* title : {"A", "B", "C", "D"}) base.push_back(userPrompt(title, order++));
    }

    // A store over `base` whose first save is behind it.
    std::unique_ptr<PromptStore> startShared() {
        // Stored at the current version, so no built-ins are added.
        auto store = startWith(base);
        // Past the 500ms debounced save, so the start's save is done before the test acts.
        env.loop.advance(1s);
        return store;
    }

    // What another program writes: the library last saved here, changed.
    std::string changedLibrary(const std::function<void(Library&)>& change) {
        // Starts from what the file holds now, not from base, so earlier saves in the same test
        // are kept.
        Library prompts = storedLibrary();
        change(prompts);
        return encodePrompts(prompts).text;
    }

    // The four prompts A to D that every shared-library store starts with.
    Library base;
    // A prompt the Create action adds; its order is replaced when it is added.
    Prompt created = userPrompt("Created here");
    // Set by the paste action to the clock time of the use, so the expected library can carry the
    // same date.
    Date usedAt;
};

// How another program changes the library file: `change` is what the file holds in the
// end, written as `write` says. `finishedAfterTheSave` says that it is still half written
// when Quorvel saves the user's action, and written whole only a second later.
struct OutsideChange {
    // renameOver replaces the file as a whole, inPlace rewrites its bytes, the third does so and
    // then restores the modification time, and touch changes only the time.
    enum class Write { renameOver, inPlace, inPlaceKeepingTheModificationTime, touch };
    const char* name;
    Write write;
    bool finishedAfterTheSave;
    // Non-capturing lambdas convert to this plain function pointer, which the table below relies
    // on.
    void (*change)(Library&, SharedLibraryTest&);
};

// What the user does meanwhile, through the store as the windows do, and the same change
// made to any library holding the prompts.
struct UserAction {
    const char* name;
    // Performed through the store, the way the windows act on it.
    void (*act)(PromptStore&, SharedLibraryTest&);
    // Applied to the other program's library to build what the merged result must hold.
    void (*change)(Library&, SharedLibraryTest&);
};

using Write = OutsideChange::Write;

// Nine ways another program changes the file; crossed with five user actions, that gives 45
// parameterized tests.
const OutsideChange kOutsideChanges[] = {
    {"RenameOverAddingAPrompt", Write::renameOver, false,
     [](Library& l, SharedLibraryTest& test) { l.push_back(test.userPrompt("Synced elsewhere", 9)); }},
    {"InPlaceRewriteEditingAPrompt", Write::inPlace, false,
     [](Library& l, SharedLibraryTest&) { titled(l, "B").content = "Edited"; }},
    {"RenamingThePromptUsedHere", Write::renameOver, false,
     [](Library& l, SharedLibraryTest&) { titled(l, "A").title = "A renamed elsewhere"; }},
    {"DeletingAPrompt", Write::renameOver, false, [](Library& l, SharedLibraryTest&) { removeTitled(l, "B"); }},
    {"Touch", Write::touch, false, [](Library&, SharedLibraryTest&) {}},
    {"SameSizeEditWithTheModificationTimePutBack", Write::inPlaceKeepingTheModificationTime, false,
     [](Library& l, SharedLibraryTest&) { titled(l, "B").content = "My own tex!"; }},
    {"SortingThePrompts", Write::renameOver, false,
     [](Library& l, SharedLibraryTest&) { std::swap(titled(l, "A").displayOrder, titled(l, "B").displayOrder); }},
    {"SlowWriterFinishingBeforeTheSave", Write::inPlace, false,
     [](Library& l, SharedLibraryTest&) { titled(l, "C").content = "Written slowly"; }},
    {"SlowWriterFinishingAfterTheSave", Write::inPlace, true,
     [](Library& l, SharedLibraryTest&) { titled(l, "C").content = "Written slowly"; }},
};

// Five user actions. Each pairs what the store is asked to do with the same change made to a plain
// list.
const UserAction kUserActions[] = {
    {"Create", [](PromptStore& store, SharedLibraryTest& test) { store.addPrompt(test.created); },
     [](Library& l, SharedLibraryTest& test) {
         // The store sets its own order for an added prompt, so the expected copy is given the
         // same one.
         l.push_back(test.created);
         // Worked number: base ends at order 3, so the added prompt gets 4, one past the highest.
         l.back().displayOrder = test.base.back().displayOrder + 1;
     }},
    {"Edit",
     [](PromptStore& store, SharedLibraryTest&) {
         // A copy of D, edited and handed back through updatePrompt as an editor would.
         Prompt edited = titled(store.prompts.get(), "D");
         edited.title = "D edited here";
         store.updatePrompt(edited);
     },
     [](Library& l, SharedLibraryTest&) { titled(l, "D").title = "D edited here"; }},
    {"Delete",
     [](PromptStore& store, SharedLibraryTest&) { store.deletePrompt(Prompt(titled(store.prompts.get(), "D"))); },
     [](Library& l, SharedLibraryTest&) { removeTitled(l, "D"); }},
    {"Drag",
     [](PromptStore& store, SharedLibraryTest&) {
         // As the Organization tab's drop does: every shown prompt is numbered anew.
         std::vector<std::string> order;
         // Prompt ids in the list's order, as a view would show them.
         for (const Prompt& prompt : store.prompts.get()) order.push_back(prompt.id());
         // Moves D before C; numberInOrder then numbers the ids in this order, giving D order 2
         // and C order 3 while A and B keep 0 and 1.
         moveBefore(order, order[3], order[2]);
         store.prompts.modify([&](Library& l) { numberInOrder(l, order); });
         // Asks for the save at once rather than after the debounce.
         store.saveNow();
     },
     [](Library& l, SharedLibraryTest& test) {
         withId(l, test.base[3].id()).displayOrder = 2;
         withId(l, test.base[2].id()).displayOrder = 3;
     }},
    {"PasteRecordingAUse",
     [](PromptStore& store, SharedLibraryTest& test) {
         // Read before recordUsage so the expected date is the same clock time as the stored one.
         test.usedAt = test.env.clock.now();
         store.recordUsage(titled(store.prompts.get(), "A"));
     },
     [](Library& l, SharedLibraryTest& test) {
         // The id of A in base, since the outside change may have renamed A.
         Prompt& used = withId(l, test.base[0].id());
         used.usageCount += 1;
         used.lastUsedDate = test.usedAt;
     }},
};

// Parameterized over every pair of outside change and user action.
class OutsideChangeTest : public SharedLibraryTest,
                          public testing::WithParamInterface<std::tuple<OutsideChange, UserAction>> {};

// Checks that a save after another program changed the file merges both sides: their change and
// the user's action both survive, with no conflict copy.
TEST_P(OutsideChangeTest, BothTheOtherProgramsChangeAndTheUsersAreKept) {
    // Structured binding unpacks the pair from the parameter tuple.
    const auto& [outside, user] = GetParam();
    auto store = startShared();
    const std::string theirs = changedLibrary([&](Library& l) { outside.change(l, *this); });
    // Half of their bytes, which cannot be read, for the writer that finishes only after the save.
    const std::string half = theirs.substr(0, theirs.size() / 2);
    // Writes the file in the way this case says; touch ignores the bytes.
    const auto writeElsewhere = [&](const std::string& bytes) {
        switch (outside.write) {
            case Write::renameOver: env.libraryFile.changeElsewhere(bytes); return;
            case Write::inPlace: env.libraryFile.rewriteInPlace(bytes); return;
            case Write::inPlaceKeepingTheModificationTime: env.libraryFile.rewriteInPlace(bytes, true); return;
            case Write::touch: env.libraryFile.touch(); return;
        }
    };
    // The slow writer case starts with half the file; every other case writes it whole.
    writeElsewhere(outside.finishedAfterTheSave ? half : theirs);
    PrintedDataProblems printed;

    user.act(*store, *this);
    // The debounced save falls due 500ms after the action.
    env.loop.advance(500ms);
    // The save found the file unreadable and left it alone; the writer then finishes it.
    if (outside.finishedAfterTheSave) {
        EXPECT_EQ(env.libraryFile.bytes(), half) << "left to the writer";
        writeElsewhere(theirs);
    }
    // Every save refused meanwhile waits longer: the first and the second retry.
    env.loop.advance(RetryDelay::first * 3);

    // Their library with the user's change applied is what both sides must end up holding.
    Library expected = decodePrompts(theirs).prompts;
    user.change(expected, *this);
    // Compared by id, so a merge may place prompts in any order.
    EXPECT_EQ(byId(store->prompts.get()), byId(expected));
    EXPECT_EQ(byId(storedLibrary()), byId(expected));
    EXPECT_TRUE(env.libraryFile.copies().empty()) << "no conflict";
    // Only the half-written case prints a line, about the unreadable file.
    EXPECT_EQ(printed.lines.size(), outside.finishedAfterTheSave ? 1u : 0u) << testing::PrintToString(printed.lines);
    EXPECT_TRUE(store->flushPendingSave());
}

// Names each test "<outside>_<user>", for example "Touch_Edit".
INSTANTIATE_TEST_SUITE_P(EachPair, OutsideChangeTest,
                         testing::Combine(testing::ValuesIn(kOutsideChanges), testing::ValuesIn(kUserActions)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// Checks a prompt changed both here and in another program: this run's version wins, a change made
// only there is still merged, and the other side's version is kept aside only when it had content
// to keep.
TEST_F(SharedLibraryTest, APromptChangedOnBothSidesKeepsThisRunsVersionAndOnlyWhatWasOverruledIsKeptAside) {
    const struct {
        const char* name;
        void (*elsewhere)(Library&);
        void (*here)(Library&);
        std::vector<std::string> titlesAfter;
        const char* overruled;
        bool theirsKept;  // the other program deleted the prompt: nothing of it to keep
    } cases[] = {
        {"edited on both sides", [](Library& l) { titled(l, "B").title = "B theirs"; },
         [](Library& l) { titled(l, "B").title = "B ours"; }, {"A", "B ours", "C", "D"}, "(\"B ours\": title)", true},
        {"deleted here, edited there", [](Library& l) { titled(l, "B").content = "Theirs"; },
         [](Library& l) { removeTitled(l, "B"); }, {"A", "C", "D"},
         "(\"B\": its changes (content), against this run's deletion)", true},
        {"edited here, deleted there", [](Library& l) { removeTitled(l, "B"); },
         [](Library& l) { titled(l, "B").content = "Ours"; }, {"A", "B", "C", "D"},
         "(\"B\": its deletion, against this run's changes (content))", false},
    };
    // One store per case over the same env, with earlier copies removed first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        env.libraryFile.removeCopies();
        auto store = startShared();
        // Their version: the case's change to B plus an edit of A made only there.
        Library theirs = storedLibrary();
        c.elsewhere(theirs);
        // A change with nothing against it here, which the merge must take.
        titled(theirs, "A").content = "Edited elsewhere alone";
        env.libraryFile.changeElsewhere(encodePrompts(theirs).text);
        PrintedDataProblems printed;

        // Changes the list directly, as a view does, which also schedules the save.
        store->prompts.modify(c.here);
        env.loop.advance(500ms);

        const Library stored = storedLibrary();
        EXPECT_EQ(titles(store->prompts.get()), c.titlesAfter);
        EXPECT_EQ(titles(stored), c.titlesAfter);
        EXPECT_EQ(titled(stored, "A").content, "Edited elsewhere alone");
        std::map<std::string, std::string> kept;
        if (c.theirsKept) {
            // Their B sits at index 1 of A, B, C, D; it is kept aside when they edited it rather
            // than deleted it.
            const Library theirVersions = {theirs[1]};
            kept.emplace("memory:prompts.json.conflict-1", encodePrompts(theirVersions).text);
        }
        EXPECT_EQ(env.libraryFile.copies(), kept);
        ASSERT_EQ(printed.lines.size(), 1u);
        // The printed line names the prompt and the two sides of the conflict, taken from the
        // case.
        EXPECT_TRUE(printed.contains("1 prompt(s) changed here too; kept the versions made here, overruling the "
                                     "other program's " +
                                     std::string(c.overruled)))
            << printed.lines[0];
        // The copy is mentioned only when one was kept.
        EXPECT_EQ(printed.contains("kept its versions of them in memory:prompts.json.conflict-1"), c.theirsKept);
        // Writes what is pending before the next case starts its own store.
        store->flushPendingSave();
    }
}

// Checks that no write happens when the bytes would not change, even after another program rewrote
// the file with the same bytes.
TEST_F(SharedLibraryTest, AnUnchangedLibraryIsNeverWrittenAgain) {
    auto store = startShared();
    env.loop.advance(10s);
    // The start's save found the file already holding those bytes, so nothing was written.
    EXPECT_EQ(env.libraryFile.writesCarriedOut(), 0) << "the start saves what the file holds";

    // Another program writes the same bytes (a sync tool's copy, an editor's unchanged save).
    env.libraryFile.changeElsewhere(*env.libraryFile.bytes());
    store->addPrompt(userPrompt("Created"));
    env.loop.advance(1s);
    // The one write is the added prompt's save.
    EXPECT_EQ(env.libraryFile.writesCarriedOut(), 1);
    EXPECT_EQ(titles(storedLibrary()), (std::vector<std::string>{"A", "B", "C", "D", "Created"}));
    EXPECT_TRUE(store->flushPendingSave());
    // Nothing was pending, so the flush writes nothing.
    EXPECT_EQ(env.libraryFile.writesCarriedOut(), 1);
}

// Checks a file that stays unreadable until quit: saves are held back, and at quit the bad bytes
// are kept aside and this run's library is written.
TEST_F(SharedLibraryTest, AFileStillUnreadableAtQuitIsKeptAsideAndThisRunsLibrarySaved) {
    auto store = startShared();
    // Only the first 100 bytes of an unchanged library, which cannot be decoded.
    const std::string half = changedLibrary([](Library&) {}).substr(0, 100);
    env.libraryFile.changeElsewhere(half);
    PrintedDataProblems printed;
    store->addPrompt(userPrompt("Created"));
    // The save falls due here and finds the file unreadable.
    env.loop.advance(500ms);
    // Ten more seconds of retries, none of which may write.
    env.loop.advance(10s);
    EXPECT_EQ(env.libraryFile.bytes(), half) << "tried again and again, and left to the writer";
    ASSERT_EQ(printed.lines.size(), 1u) << "said once";
    EXPECT_TRUE(printed.contains("left it as it is, and the changes made here are saved once it can be read"));

    // At quit, true: the library was written.
    EXPECT_TRUE(store->flushPendingSave());
    EXPECT_EQ(titles(storedLibrary()), (std::vector<std::string>{"A", "B", "C", "D", "Created"}));
    EXPECT_EQ(env.libraryFile.copies(),
              (std::map<std::string, std::string>{{"memory:prompts.json.unreadable-1", half}}));
    EXPECT_TRUE(
        printed.contains("at quit; kept the library as stored in memory:prompts.json.unreadable-1 and saved "
                         "the library of this run"))
        << testing::PrintToString(printed.lines);
}

// Checks a file in which one prompt cannot be read: the whole file is kept aside once, the rest is
// merged, and saving carries on.
TEST_F(SharedLibraryTest, EachPromptThisVersionCannotReadInAnotherProgramsVersionIsKeptAsideOnceAndStopsNoSave) {
    const struct {
        const char* name;
        const char* readable;  // a member of prompt B as this version writes it
        const char* unreadable;
    } cases[] = {
        {"a count that is no number", "\"usageCount\":0", "\"usageCount\":\"many\""},
        {"a count beyond 64 bits", "\"usageCount\":0", "\"usageCount\":123456789012345678901234567890"},
        {"a missing order", "\"displayOrder\":1,", ""},
        {"a null title", "\"title\":\"B\"", "\"title\":null"},
    };
    // Each case corrupts one member of B in another program's version.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        env.libraryFile.removeCopies();
        auto store = startShared();
        // D is edited there, so the test can see that the rest of their version is still merged.
        std::string theirs = changedLibrary([](Library& l) { titled(l, "D").content = "Edited elsewhere"; });
        // Searches back from B's id to the start of its object, which begins with "content" as
        // written, then forward to the member being replaced.
        const auto at = theirs.find(c.readable, theirs.rfind("{\"content\"", theirs.find(base[1].id())));
        ASSERT_NE(at, std::string::npos);
        // Puts the unreadable form in place of the readable one; the missing-order case replaces
        // it with nothing.
        theirs.replace(at, std::string_view(c.readable).size(), c.unreadable);
        env.libraryFile.changeElsewhere(theirs);
        // Merges are counted from here, across cases in the same env.
        const int mergesBefore = env.libraryFile.merges;

        // A use of A schedules the save that reads their file.
        store->recordUsage(titled(store->prompts.get(), "A"));
        // Covers the debounced save and one retry.
        env.loop.advance(500ms + RetryDelay::first);

        // One merge only: writing the copy aside does not count as another program's change.
        EXPECT_EQ(env.libraryFile.merges - mergesBefore, 1) << "the copy kept aside is no change by another program";
        const Library stored = storedLibrary();
        // B is still held, in this run's version, while the other prompts are merged.
        EXPECT_EQ(titles(stored), (std::vector<std::string>{"A", "B", "C", "D"}));
        EXPECT_EQ(titled(stored, "A").usageCount, 1);
        EXPECT_EQ(titled(stored, "D").content, "Edited elsewhere");
        // The copy holds their whole file as it was read, under the "unreadable-1" name.
        EXPECT_EQ(env.libraryFile.copies(),
                  (std::map<std::string, std::string>{{"memory:prompts.json.unreadable-1", theirs}}));
        env.loop.advance(10s);
        // Still one copy after later saves: their version is kept aside once.
        EXPECT_EQ(env.libraryFile.copies().size(), 1u);
        EXPECT_TRUE(store->flushPendingSave());
    }
}

// The ids of a library, each once: false where two prompts share one.
bool eachIdOnce(const Library& prompts) { return byId(prompts).size() == prompts.size(); }

// Checks versions whose bytes are repaired before they are read: the merge keeps each prompt once,
// takes the other edits, and keeps no conflict copy.
TEST_F(SharedLibraryTest, AVersionWhoseBytesAreRepairedBeforeItIsReadMergesIntoOneCopyOfEachPrompt) {
    const struct {
        const char* name;
        const char* odd;  // in place of prompt D's title as this version writes it
    } cases[] = {
        {"invalid UTF-8", "\"title\":\"D\xE9\""},
        {"a lone surrogate escape", "\"title\":\"D\\ud800\""},
        {"a number beyond double range in a member this version does not model", "\"title\":\"D\",\"x\":1e999"},
    };
    // Each case puts an odd title member on D; B's content is edited there in every case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        env.libraryFile.removeCopies();
        auto store = startShared();
        std::string theirs = changedLibrary([](Library& l) { titled(l, "B").content = "Edited elsewhere"; });
        const std::string readable = "\"title\":\"D\"";
        // Replaces D's title member as written with the case's bytes.
        theirs.replace(theirs.find(readable), readable.size(), c.odd);
        env.libraryFile.changeElsewhere(theirs);
        PrintedDataProblems printed;

        store->recordUsage(titled(store->prompts.get(), "A"));
        env.loop.advance(500ms + RetryDelay::first);

        // Both the list in memory and the file: four prompts, each id once.
        for (const Library& library : {store->prompts.get(), storedLibrary()}) {
            EXPECT_EQ(library.size(), 4u) << testing::PrintToString(titles(library));
            EXPECT_TRUE(eachIdOnce(library));
            EXPECT_EQ(titled(library, "A").usageCount, 1);
            EXPECT_EQ(titled(library, "B").content, "Edited elsewhere");
        }
        // Copies may be kept for other reasons, but none as a conflict.
        for (const auto& [name, bytes] : env.libraryFile.copies()) EXPECT_EQ(name.find("conflict"), std::string::npos);
        // Nothing printed says that a change was overruled.
        EXPECT_FALSE(printed.contains("overruling")) << testing::PrintToString(printed.lines);
        EXPECT_TRUE(store->flushPendingSave());
    }
}

// Checks another program's copy of B that kept B's id: the original keeps the id, its quick slot
// and the use recorded here, whether the copy stands before or after it.
TEST_F(SharedLibraryTest, OfACopyThatKeptItsOriginalsIdThereTheOriginalKeepsTheIdWhereverTheCopyStands) {
    // B holds quick slot 1, which the copy also carries.
    titled(base, "B").quickSlot = 1;
    const Prompt original = titled(base, "B");
    for (const bool copyFirst : {true, false}) {
        SCOPED_TRACE(copyFirst ? "the copy put before its original" : "the copy put after its original");
        env.libraryFile.removeCopies();
        auto store = startShared();
        env.libraryFile.changeElsewhere(changedLibrary([&](Library& l) {
            // Same id as B, with its own title and text.
            Prompt copy = titled(l, "B");
            copy.title = "B copied elsewhere";
            copy.content = "The copy's text";
            const auto at = std::find_if(l.begin(), l.end(), [](const Prompt& p) { return p.title == "B"; });
            // Inserted just before or just after B.
            l.insert(copyFirst ? at : at + 1, copy);
        }));
        PrintedDataProblems printed;

        // Records a use of B by its id, which both prompts in their file carry.
        store->recordUsage(titled(store->prompts.get(), "B"));
        env.loop.advance(1s);

        // Copied by value so withId can return a mutable reference.
        for (Library library : {store->prompts.get(), storedLibrary()}) {
            ASSERT_EQ(library.size(), 5u);
            // The copy was given a new id, so each id appears once.
            EXPECT_TRUE(eachIdOnce(library));
            const Prompt& kept = withId(library, original.id());
            EXPECT_EQ(kept.title, "B");
            // The use goes to the prompt that is still titled "B", wherever the copy stands.
            EXPECT_EQ(kept.usageCount, 1) << "the paste is counted on the original";
            EXPECT_EQ(kept.quickSlot, 1);
            const Prompt& copy = titled(library, "B copied elsewhere");
            EXPECT_EQ(copy.usageCount, 0);
            // The copy loses quick slot 1, which B keeps.
            EXPECT_EQ(copy.quickSlot, std::nullopt);
        }
        // The printed line names the copy, its slot, and the prompt that holds that slot.
        EXPECT_TRUE(
            printed.contains("its version put 1 prompt(s) on a quick slot another of its prompts held already; "
                             "left each slot with that one (\"B copied elsewhere\": quick slot 1, which \"B\" "
                             "holds there too)"))
            << testing::PrintToString(printed.lines);
        EXPECT_TRUE(store->flushPendingSave());
    }
}

// Checks texts changed to others that hash alike under std::hash: the change must still be merged,
// not taken for an unchanged text.
TEST_F(SharedLibraryTest, AChangeToATextCraftedToShareTheDigestOfTheOldOneIsMerged) {
    const auto [title, titleThere] = kTextsAlikeUnderAFixedHash[0];
    const auto [content, contentThere] = kTextsAlikeUnderAFixedHash[1];
    // Confirms the pairs really do share std::hash values on this platform before relying on it.
    ASSERT_EQ(std::hash<std::string>{}(title), std::hash<std::string>{}(titleThere));
    ASSERT_EQ(std::hash<std::string>{}(content), std::hash<std::string>{}(contentThere));
    // B's title and C's content start as the first text of each pair.
    titled(base, "B").title = title;
    titled(base, "C").content = content;
    auto store = startShared();
    // Their version swaps each for its partner with the same hash.
    env.libraryFile.changeElsewhere(changedLibrary([&](Library& l) {
        titled(l, title).title = titleThere;
        titled(l, "C").content = contentThere;
    }));
    PrintedDataProblems printed;

    store->recordUsage(titled(store->prompts.get(), "A"));
    env.loop.advance(1s);

    for (const Library& library : {store->prompts.get(), storedLibrary()}) {
        // Their title and content won, and A's use from this run was kept as well.
        EXPECT_EQ(titles(library), (std::vector<std::string>{"A", titleThere, "C", "D"}));
        EXPECT_EQ(titled(library, "C").content, contentThere);
        EXPECT_EQ(titled(library, "A").usageCount, 1);
    }
    // Nothing printed: the merge saw no conflict.
    EXPECT_TRUE(printed.lines.empty()) << testing::PrintToString(printed.lines);
    EXPECT_TRUE(store->flushPendingSave());
}

// Checks a version that deletes a prompt used here, or deletes every prompt: the deletion stands,
// and this run's versions are kept aside and reported.
TEST_F(SharedLibraryTest, APromptUsedHereThatAVersionDeletesAndEveryPromptOfAnEmptyVersionAreKeptAside) {
    const struct {
        const char* name;
        void (*elsewhere)(Library&);
        const char* usedHere;
        std::vector<std::string> titlesAfter;
        std::vector<std::string> kept;  // the titles of this run's versions kept aside
        const char* said;
    } cases[] = {
        {"a prompt used here deleted there",
         [](Library& l) { removeTitled(l, "B"); },
         "B",
         {"A", "C", "D"},
         {"B"},
         "since Quorvel read or saved it, deleting 1 prompt(s) used here since (\"B\"); kept this run's versions of "
         "them in memory:prompts.json.conflict-1"},
        {"every prompt deleted there",
         [](Library& l) { l.clear(); },
         "A",
         {},
         {"A", "B", "C", "D"},
         "since Quorvel read or saved it, deleting every prompt, 4 of them in this run's library; kept this run's "
         "versions of them in memory:prompts.json.conflict-1"},
        {"an untouched prompt deleted there",
         [](Library& l) { removeTitled(l, "B"); },
         "A",
         {"A", "C", "D"},
         {},
         nullptr},
    };
    // One store per case, with copies from earlier cases removed first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        env.libraryFile.removeCopies();
        auto store = startShared();
        env.libraryFile.changeElsewhere(changedLibrary(c.elsewhere));
        PrintedDataProblems printed;

        // The use makes the prompt "used here since" the last read or save.
        store->recordUsage(titled(store->prompts.get(), c.usedHere));
        env.loop.advance(1s);

        EXPECT_EQ(titles(store->prompts.get()), c.titlesAfter);
        EXPECT_EQ(titles(storedLibrary()), c.titlesAfter);
        // The untouched prompt's deletion stands, with nothing kept and nothing said.
        if (c.kept.empty()) {
            EXPECT_TRUE(env.libraryFile.copies().empty());
            EXPECT_TRUE(printed.lines.empty()) << testing::PrintToString(printed.lines);
            continue;
        }
        ASSERT_EQ(env.libraryFile.copies().size(), 1u);
        // The copy holds this run's versions of the prompts the deletion removed.
        const Library kept = decodePrompts(env.libraryFile.copies().begin()->second).prompts;
        EXPECT_EQ(titles(kept), c.kept);
        // The copy includes the use recorded here.
        EXPECT_EQ(titled(kept, c.usedHere).usageCount, 1) << "as used here";
        ASSERT_EQ(printed.lines.size(), 1u);
        EXPECT_TRUE(printed.contains(c.said)) << printed.lines[0];
        // The same message goes to the log once as well as being printed.
        EXPECT_EQ(env.logEntriesContaining(c.said).size(), 1u);
        EXPECT_TRUE(store->flushPendingSave());
    }
}

// Checks a paste of a prompt that another version deletes, whether the merge taking that deletion
// is applied before or after the paste's use.
TEST_F(SharedLibraryTest, APasteOfAPromptAVersionDeletesIsKeptAsideWithItsUseWheneverTheMergeLands) {
    const struct {
        const char* name;
        bool takenBeforeTheUse;  // else made on the writing thread before it, and taken after it
    } cases[] = {{"the merge taken while the paste is under way", true},
                 {"the merge taken once the paste is done", false}};
    // Expected in both cases; compared with a count taken before each, since the log spans cases.
    const char* said =
        "since Quorvel read or saved it, deleting 1 prompt(s) used here since (\"B\"); kept this run's versions of "
        "them in memory:prompts.json.conflict-1";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        env.libraryFile.removeCopies();
        auto store = startShared();
        // Taken before the deletion arrives, as a paste window would hold it.
        const Prompt pasted = titled(store->prompts.get(), "B");
        env.libraryFile.changeElsewhere(changedLibrary([](Library& l) { removeTitled(l, "B"); }));
        PrintedDataProblems printed;
        // The log is kept across cases, so the count is taken before this one.
        const std::size_t loggedBefore = env.logEntriesContaining(said).size();

        // Another paste's use is saved, and the save merges the version without B.
        store->recordUsage(titled(store->prompts.get(), "A"));
        // With writes held, the merge is made on the writing thread but taken in only after the
        // paste below.
        env.libraryFile.holdWrites = !c.takenBeforeTheUse;
        env.loop.advance(500ms);
        env.libraryFile.holdWrites = false;
        // Releases the held write, so its result lands before the paste's use.
        env.libraryFile.completeWrites();
        // The paste's use of B, which the merge just deleted.
        store->recordUsage(pasted);
        env.loop.advance(1s);

        EXPECT_EQ(titles(store->prompts.get()), (std::vector<std::string>{"A", "C", "D"}));
        EXPECT_EQ(titles(storedLibrary()), (std::vector<std::string>{"A", "C", "D"}));
        ASSERT_EQ(env.libraryFile.copies().size(), 1u);
        const Library kept = decodePrompts(env.libraryFile.copies().begin()->second).prompts;
        EXPECT_EQ(titles(kept), (std::vector<std::string>{"B"}));
        // The copy kept aside carries the paste's use.
        EXPECT_EQ(kept[0].usageCount, 1) << "with the paste's use";
        EXPECT_TRUE(printed.contains(said)) << testing::PrintToString(printed.lines);
        EXPECT_EQ(env.logEntriesContaining(said).size(), loggedBefore + 1);
        EXPECT_TRUE(store->flushPendingSave());
    }
}

// Checks that a library file another program removed is written again by the next save, with a
// printed note.
TEST_F(SharedLibraryTest, ARemovedLibraryIsSavedThereAgain) {
    auto store = startShared();
    // Removes the file.
    env.libraryFile.changeElsewhere(std::nullopt);
    PrintedDataProblems printed;
    store->addPrompt(userPrompt("Created"));
    env.loop.advance(500ms);
    // The whole library, including the prompt added here, is at the path again.
    EXPECT_EQ(titles(storedLibrary()), (std::vector<std::string>{"A", "B", "C", "D", "Created"}));
    EXPECT_TRUE(
        printed.contains("Another program removed the prompt library at memory:prompts.json since Quorvel "
                         "read or saved it; the library is saved there again"));
}

// Checks a file removed while its merge is in progress: the merge is still written, the list in
// memory takes it, and the next save starts from it.
TEST_F(SharedLibraryTest, ALibraryRemovedOnceItWasMergedHoldsTheMergeAndSoDoesTheLibraryInMemory) {
    auto store = startShared();
    env.libraryFile.changeElsewhere(changedLibrary([](Library& l) { titled(l, "B").title = "B theirs"; }));
    // Runs during the merge and removes the file in the middle of it.
    env.libraryFile.whileMerging = [&] { env.libraryFile.changeElsewhere(std::nullopt); };

    store->recordUsage(titled(store->prompts.get(), "A"));
    // The save merges their rename of B and writes the result.
    env.loop.advance(500ms);
    const std::vector<std::string> merged = {"A", "B theirs", "C", "D"};
    EXPECT_EQ(titles(storedLibrary()), merged);
    EXPECT_EQ(titles(store->prompts.get()), merged);

    // The next save starts from the merge: nothing of it is written over.
    store->recordUsage(titled(store->prompts.get(), "C"));
    env.loop.advance(500ms);
    const Library stored = storedLibrary();
    EXPECT_EQ(titles(stored), merged);
    EXPECT_EQ(titled(stored, "A").usageCount, 1);
    EXPECT_EQ(titled(stored, "C").usageCount, 1);
    // One merge only: the second save found its own write and had nothing to merge.
    EXPECT_EQ(env.libraryFile.merges, 1);
    EXPECT_TRUE(store->flushPendingSave());
}

// Checks that clearing empties both memory and file, yet the next start installs the built-ins
// again.
TEST_F(StoreTest, AfterClearingAllPromptsTheNextStartInstallsTheBuiltInsAgain) {
    auto store = startWith({userPrompt("A"), userPrompt("B")});
    store->clearAllPrompts();

    EXPECT_TRUE(store->prompts.get().empty());
    EXPECT_TRUE(storedLibrary().empty());
    // The version stays at 4 even though the library is empty.
    EXPECT_EQ(storedVersion(), 4);
    EXPECT_EQ(env.logEntriesContaining("Clearing all prompts").at(0).level, LogLevel::warning);
    EXPECT_EQ(env.logEntriesContaining("All prompts cleared").at(0).level, LogLevel::success);
    const auto events = env.capturedAnalyticsEvents("prompts_cleared_all");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].properties.at("previous_count"), AnalyticsValue(std::int64_t{2}));

    // Destroys the store before the restart.
    store.reset();
    // A start on an empty library installs the built-ins, whatever version is stored.
    EXPECT_EQ(start()->prompts.get(), builtIns.prompts());
}

// The debounced save.

TEST_F(StoreTest, TheLibraryIsSavedOnceHalfASecondAfterStartUp) {
    // The debounced save of the start falls due 500ms later.
    auto store = startWith({userPrompt("Mine")});
    // At 499ms nothing is written; one more millisecond brings the single save.
    env.loop.advance(499ms);
    EXPECT_EQ(saves(), 0u);
    env.loop.advance(1ms);
    EXPECT_EQ(saves(), 1u);
    // Nothing more is written when nothing changes.
    env.loop.advance(10s);
    EXPECT_EQ(saves(), 1u);
}

// Checks that a burst of changes restarts the delay and ends in one save of the final list.
TEST_F(StoreTest, ABurstOfChangesIsSavedOnceHalfASecondAfterTheLastWithTheCurrentList) {
    auto store = startWith({userPrompt("Mine")});
    // The start's own save is done first, so only the burst is counted after it.
    env.loop.advance(500ms);
    ASSERT_EQ(saves(), 1u);

    // Three changes, 300ms apart, each restarting the 500ms delay.
    store->addPrompt(userPrompt("Added"));
    env.loop.advance(300ms);
    Prompt edited = store->prompts.get()[0];
    edited.content = "Edited";
    store->updatePrompt(edited);
    env.loop.advance(300ms);
    store->archivePrompts({store->prompts.get()[1].id()});
    // 1099ms after the first change but only 499ms after the last: still no save.
    env.loop.advance(499ms);
    EXPECT_EQ(saves(), 1u);

    // 500ms after the last change: the one save holds all three changes.
    env.loop.advance(1ms);
    EXPECT_EQ(saves(), 2u);
    EXPECT_EQ(storedLibrary(), store->prompts.get());
    EXPECT_EQ(storedLibrary()[0].content, "Edited");
    EXPECT_TRUE(storedLibrary()[1].isArchived);
    env.loop.advance(10s);
    EXPECT_EQ(saves(), 2u);
}

// Checks that replacing the list through prompts.set, as a view can, is saved like the store's own
// changes.
TEST_F(StoreTest, AnAssignmentByAViewIsSavedLikeAnyChange) {
    auto store = startWith({userPrompt("Mine")});
    env.loop.advance(500ms);
    // Replaces the whole list directly.
    store->prompts.set({userPrompt("Replaced")});
    env.loop.advance(500ms);
    EXPECT_EQ(titles(storedLibrary()), std::vector<std::string>{"Replaced"});
}

// Checks that the flush writes a pending save at once and that the pending delay does not write it
// a second time.
TEST_F(StoreTest, FlushingAtShutdownWritesThePendingSaveAtOnce) {
    auto store = startWith({userPrompt("Mine")});
    env.loop.advance(500ms);
    // With the start's save done, nothing is pending and nothing is written.
    store->flushPendingSave();
    EXPECT_EQ(saves(), 1u) << "nothing pending, nothing written";

    store->addPrompt(userPrompt("Last-second edit"));
    // Writes the change at once instead of after 500ms.
    store->flushPendingSave();
    EXPECT_EQ(saves(), 2u);
    EXPECT_EQ(storedLibrary(), store->prompts.get());
    // The debounced save it replaced does not write again.
    env.loop.advance(10s);
    EXPECT_EQ(saves(), 2u);
}

// Checks the retry of a failed save: waits double from one second up to a minute, every failure is
// printed, and success ends the retries.
TEST_F(StoreTest, AFailedSaveIsTriedAgainEverLessOftenUpToAMinute) {
    auto store = startWith({userPrompt("Mine")});
    // Every write fails with this message until it is reset.
    env.libraryFile.writeFailure = "No space left on device";
    PrintedDataProblems printed;
    store->addPrompt(userPrompt("Added"));
    env.loop.advance(500ms);
    // The first attempt, at the end of the debounce, has failed.
    ASSERT_EQ(env.libraryFile.writesEnded, 1);

    // Each failure is reported; the waits double from one second and stop growing at a minute.
    std::vector<Milliseconds> waits;
    // Measures nine retries in 1ms steps, each from the end of the previous attempt.
    for (int attempt = 0; attempt < 9; ++attempt) {
        const int ended = env.libraryFile.writesEnded;
        Milliseconds waited{0};
        while (env.libraryFile.writesEnded == ended) {
            env.loop.advance(1ms);
            ++waited;
        }
        waits.push_back(waited);
    }
    using std::chrono::seconds;
    // Worked numbers: 1, 2, 4, 8, 16 and 32 seconds, then 60 where 64 would follow, and 60 from
    // then on.
    EXPECT_EQ(waits, (std::vector<Milliseconds>{seconds(1), seconds(2), seconds(4), seconds(8), seconds(16),
                                                seconds(32), seconds(60), seconds(60), seconds(60)}));
    // Runs whatever is already due without moving the clock.
    env.loop.runUntilIdle();
    // Ten lines: the first failure and the nine retries.
    EXPECT_EQ(printed.lines.size(), 10u);

    env.libraryFile.writeFailure.reset();
    // The next retry is due within 60 seconds, and it succeeds.
    env.loop.advance(60s);
    EXPECT_EQ(storedLibrary(), store->prompts.get());
    const int ended = env.libraryFile.writesEnded;
    // Ten minutes with no further attempt once the write succeeded.
    env.loop.advance(10min);
    EXPECT_EQ(env.libraryFile.writesEnded, ended) << "written: no more attempts";

    // The next failure starts again from one second.
    env.libraryFile.writeFailure = "No space left on device";
    // A new change whose save fails again.
    store->addPrompt(userPrompt("Again"));
    env.loop.advance(500ms);
    // The debounce, then one second: the retry wait is back to one second, so two attempts have
    // ended.
    env.loop.advance(1s);
    EXPECT_EQ(env.libraryFile.writesEnded, ended + 2);
}

// Checks that a change made while a retry is pending is saved once, and that the pending retry is
// dropped.
TEST_F(StoreTest, AChangeDuringTheWaitIsSavedWithTheRetryAndNotTwice) {
    auto store = startWith({userPrompt("Mine")});
    env.libraryFile.writeFailure = "No space left on device";
    store->addPrompt(userPrompt("Added"));
    // The first save fails, and a retry is due one second later.
    env.loop.advance(500ms);
    env.libraryFile.writeFailure.reset();
    // A change during the wait, with writes working again.
    store->addPrompt(userPrompt("During the wait"));
    // Its debounced save writes the current list before the retry was due.
    env.loop.advance(500ms);
    EXPECT_EQ(storedLibrary(), store->prompts.get());
    const int ended = env.libraryFile.writesEnded;
    env.loop.advance(10min);
    // No further write: the pending retry was dropped.
    EXPECT_EQ(env.libraryFile.writesEnded, ended) << "the pending retry was dropped once the list was written";
}

// Checks the flush at quit: it waits for queued writes, reports whether the last one reached the
// file, retries a failed save, and prints what a read-only file does not hold.
TEST_F(StoreTest, FlushingAtQuitWaitsForTheLastWriteAndTellsWhetherItWasWritten) {
    auto store = startWith({userPrompt("Mine")});
    env.loop.advance(500ms);
    // Writes wait in the queue until released.
    env.libraryFile.holdWrites = true;
    store->addPrompt(userPrompt("First"));
    env.loop.advance(500ms);
    store->addPrompt(userPrompt("Second"));
    env.loop.advance(500ms);
    store->addPrompt(userPrompt("Last-second"));
    // Two saves are waiting; the third change is still within its delay.
    EXPECT_EQ(env.libraryFile.queuedWrites(), 2u) << "writes wait their turn, off the main thread";

    // Waits for the queued writes, then writes the last change, and returns true.
    EXPECT_TRUE(store->flushPendingSave());
    EXPECT_EQ(storedLibrary(), store->prompts.get()) << "the last one is on disk";

    store->addPrompt(userPrompt("Lost"));
    // The next write fails, so the flush cannot save the change.
    env.libraryFile.writeFailure = "No space left on device";
    {
        PrintedDataProblems printed;
        EXPECT_FALSE(store->flushPendingSave());
        // The last printed line reports changes lost at quit.
        EXPECT_TRUE(printed.contains("Quitting with changes to prompts that")) << "the last word is the loss";
    }
    env.libraryFile.writeFailure.reset();
    // The failed save was still pending, so the next flush writes it.
    EXPECT_TRUE(store->flushPendingSave()) << "a failed save is pending: tried again at quit";
    EXPECT_EQ(storedLibrary(), store->prompts.get());

    // A read-only library is left as it is; what it does not hold is said.
    store->addPrompt(userPrompt("Kept in memory only"));
    // A read-only file is left untouched.
    env.libraryFile.readOnly = true;
    PrintedDataProblems printed;
    // True is returned, while the printed line says what the file does not hold.
    EXPECT_TRUE(store->flushPendingSave());
    EXPECT_TRUE(printed.contains("does not hold: it is read-only"));
}

// Checks a library held in the preferences and moved to the file at the first save: a flush at
// quit before that save finishes the move only if the file is written.
TEST_F(StoreTest, QuittingBeforeTheFirstSaveEndsFinishesTheMoveOfALibraryOutOfThePreferences) {
    const std::string key(PromptPersistenceService::promptsKey);
    const struct {
        const char* what;
        std::optional<std::string> writeFailure;
        bool readOnly;
        bool moved;
    } cases[] = {
        {"written", std::nullopt, false, true},
        {"write failed", "No space left on device", false, false},
        {"read-only library, never written", std::nullopt, true, false},
    };
    // Each case uses its own environment rather than the fixture's.
    for (const auto& testCase : cases) {
        TestEnvironment local;
        BuiltInPrompts localBuiltIns{local.uuids, local.clock};
        Prompt prompt = makePrompt(local, "Mine", "text");
        prompt.displayOrder = 1;
        const std::string text = encodePrompts({prompt}).text;
        // The library sits in the preferences at the current version.
        local.preferences.set(key, Bytes(text.begin(), text.end()));
        local.preferences.set(std::string(PromptPersistenceService::defaultsVersionKey), PromptStore::kDefaultsVersion);
        local.libraryFile.writeFailure = testCase.writeFailure;
        local.libraryFile.readOnly = testCase.readOnly;
        // Constructed directly over the local environment.
        PromptStore store(local.loop, local.clock, local.uuids, local.preferences, local.libraryFile, localBuiltIns);
        // 400ms, before the 500ms debounced save shown elsewhere, so the flush makes the first
        // save.
        local.loop.advance(400ms);

        // The quit: the library's last write, then (by the caller) the preferences; the
        // write's completion never gets a turn of the main loop.
        store.flushPendingSave();
        // The preferences copy is dropped only when the file was written; a failed or read-only
        // write leaves it.
        EXPECT_EQ(!local.preferences.contains(key), testCase.moved) << testCase.what;
        if (testCase.moved) {
            // The file holds the moved bytes unchanged.
            EXPECT_EQ(local.libraryFile.bytes(), text) << testCase.what;
        }
    }
}

// Checks that changes to sort mode, categories and other preferences never rewrite the library
// file.
TEST_F(StoreTest, ASettingsChangeDoesNotRewriteTheLibrary) {
    auto store = startWith({userPrompt("Mine")});
    env.loop.advance(500ms);
    const int ended = env.libraryFile.writesEnded;
    // Sort mode, a category and an unrelated preference all change.
    store->paletteSortMode.set(PaletteSortMode::manual);
    store->savePreferences();
    store->categoryManager().addCategory("Ideas");
    env.preferences.set("themeMode", std::string("Dark"));
    env.loop.advance(10s);
    // No write of the library file ended.
    EXPECT_EQ(env.libraryFile.writesEnded, ended);
}

// Checks that destroying the store before the debounce ends writes nothing.
TEST_F(StoreTest, DestroyingTheStoreCancelsItsPendingSave) {
    auto store = startWith({userPrompt("Mine")});
    store->addPrompt(userPrompt("Unsaved"));
    // Within the 500ms delay, so neither the start's save nor the add's has run.
    store.reset();
    env.loop.advance(10s);
    // Not even the start's save: the pending timer went with the store.
    EXPECT_EQ(saves(), 0u);
}

// Checks the order of notices: objectWillChange fires while the old list is still in place, and
// prompts.changed then passes the new list.
TEST_F(StoreTest, ObserversHearOfAChangeBeforeTheValueIsInPlaceThenReceiveIt) {
    auto store = startWith({userPrompt("Mine")});
    std::vector<std::size_t> sizesAtAnnouncement;
    std::vector<std::size_t> sizesPublished;
    auto announced =
        store->objectWillChange.connect([&] { sizesAtAnnouncement.push_back(store->prompts.get().size()); });
    auto published = store->prompts.changed.connect(
        [&](const std::vector<Prompt>& prompts) { sizesPublished.push_back(prompts.size()); });

    store->addPrompt(userPrompt("Second"));
    // The announcement sees 1 prompt, the old list.
    EXPECT_EQ(sizesAtAnnouncement, std::vector<std::size_t>{1});
    // The published list already holds 2.
    EXPECT_EQ(sizesPublished, std::vector<std::size_t>{2});
}

// Adding and updating.

TEST_F(StoreTest, AddedPromptsFollowTheHighestDisplayOrderAndSaturate) {
    // An empty library: the given order 42 is replaced by 0 for the first prompt.
    auto store = startEmpty();
    store->addPrompt(userPrompt("First", 42));
    EXPECT_EQ(store->prompts.get().back().displayOrder, 0);

    // Orders 0, 7 and 3, with the highest, B, archived next.
    auto ordered = startWith({userPrompt("A", 0), userPrompt("B", 7), userPrompt("C", 3)});
    ordered->archivePrompts({ordered->prompts.get()[1].id()});
    ordered->addPrompt(userPrompt("D"));
    // 8 is one past 7: archived prompts still count toward the highest order.
    EXPECT_EQ(ordered->prompts.get().back().displayOrder, 8);

    // The highest order an int64 can hold.
    auto highest = startWith({userPrompt("Max", std::numeric_limits<std::int64_t>::max())});
    const auto result = highest->addPrompt(userPrompt("Next"));
    EXPECT_TRUE(result.accepted());
    // The new prompt is accepted and stays at the maximum instead of overflowing.
    EXPECT_EQ(highest->prompts.get().back().displayOrder, std::numeric_limits<std::int64_t>::max());
}

// Checks that adding trims the title and tags, drops blank tags and a blank category, logs the add
// and sends an event.
TEST_F(StoreTest, AddingSanitizesLogsAndReportsTheCreation) {
    auto store = startEmpty();
    // Leading and trailing spaces and the newline are trimmed.
    Prompt prompt = userPrompt("  Weekly report \n");
    // Trimming makes the first two tags equal and the third empty, leaving just "status".
    prompt.tags = {" status ", "status", " "};
    // A category of spaces alone becomes no category.
    prompt.category = "  ";

    const auto result = store->addPrompt(prompt);

    EXPECT_EQ(result.outcome, Outcome::accepted);
    const Prompt& added = store->prompts.get().back();
    EXPECT_EQ(added.id(), prompt.id());
    EXPECT_EQ(added.title, "Weekly report");
    EXPECT_EQ(added.tags, std::set<std::string>{"status"});
    EXPECT_EQ(added.category, std::nullopt);
    EXPECT_EQ(env.logEntriesContaining("Adding prompt: ").at(0).message, "Adding prompt: Weekly report");
    const auto events = env.capturedAnalyticsEvents("prompt_created");
    ASSERT_EQ(events.size(), 1u);
    // The event carries a hash of the id rather than the id.
    EXPECT_EQ(events[0].properties.at("prompt_hash"), AnalyticsValue(promptHash(prompt.id())));
}

// Checks that adding an id already held is refused silently, and that an invalid prompt is refused
// with every error but logged with the first.
TEST_F(StoreTest, AddingRefusesAKnownIdSilentlyAndAnInvalidPromptWithItsErrors) {
    const Prompt known = userPrompt("Known");
    auto store = startWith({known});

    // Same id, different title.
    Prompt again = known;
    again.title = "Changed";
    // Refused as a duplicate, with no log line either way.
    EXPECT_EQ(store->addPrompt(again).outcome, Outcome::duplicateId);
    EXPECT_TRUE(env.logEntriesContaining("Adding prompt").empty());
    EXPECT_TRUE(env.logEntriesContaining("Cannot add prompt").empty());

    // An empty title after trimming and slot 12, each invalid.
    Prompt invalid = known;
    invalid.title = "   ";
    invalid.quickSlot = 12;
    const auto result = store->addPrompt(invalid);
    EXPECT_EQ(result.outcome, Outcome::invalid);
    // Both errors come back to the caller in this order.
    EXPECT_EQ(result.errors, (std::vector{ValidationError::of(ValidationError::Kind::emptyTitle),
                                          ValidationError::invalidQuickSlot(12)}));
    const auto logged = env.logEntriesContaining("Cannot add prompt: ");
    ASSERT_EQ(logged.size(), 1u);
    // Only the first error's text is logged, at error level.
    EXPECT_EQ(logged[0].message, "Cannot add prompt: Prompt title cannot be empty");
    EXPECT_EQ(logged[0].level, LogLevel::error);
    // Neither refusal changed the list.
    EXPECT_EQ(store->prompts.get(), std::vector<Prompt>{known});
    EXPECT_TRUE(env.capturedAnalyticsEvents("prompt_created").empty());
}

// Checks that an update replaces every field of the first prompt with the id, trimmed as in
// adding.
TEST_F(StoreTest, UpdatingReplacesTheWholeFirstPromptWithTheId) {
    Prompt original = userPrompt("Original", 4);
    // A stored library never holds an id twice (a later one gets a new id on load); a view can assign one.
    auto store = startEmpty();
    // Two prompts with one id, which a view can assign even though a load never yields it.
    store->prompts.set({userPrompt("Before", 1), original, original});

    // Usage, order and last-used date change along with the title; all are taken.
    Prompt changed = original;
    changed.title = " Renamed ";
    changed.usageCount = 9;
    changed.displayOrder = 0;
    changed.lastUsedDate = env.clock.now().addingSeconds(-60);
    const auto result = store->updatePrompt(changed);

    EXPECT_TRUE(result.accepted());
    // The stored title is trimmed, so the expected one is too.
    changed.title = "Renamed";
    EXPECT_EQ(store->prompts.get()[1], changed);
    // The second prompt with the id is left as it was.
    EXPECT_EQ(store->prompts.get()[2], original);
    EXPECT_EQ(env.logEntriesContaining("Updating prompt: ").at(0).message, "Updating prompt: Renamed");
    EXPECT_EQ(env.capturedAnalyticsEvents("prompt_edited").size(), 1u);
}

// Checks that an unknown id is refused before validation, and that an invalid update returns its
// errors and logs a short reason.
TEST_F(StoreTest, UpdatingRefusesAnUnknownIdBeforeValidatingAndAnInvalidPromptWithItsErrors) {
    const Prompt known = userPrompt("Known");
    auto store = startWith({known});

    // A new id and an empty title: the result is notFound with no errors, since the id is checked
    // first.
    Prompt unknown = userPrompt("");
    const auto missing = store->updatePrompt(unknown);
    EXPECT_EQ(missing.outcome, Outcome::notFound);
    EXPECT_TRUE(missing.errors.empty());
    EXPECT_EQ(env.logEntriesContaining("Cannot update prompt").at(0).message, "Cannot update prompt: not found");

    Prompt invalid = known;
    // A slash in the title counts as an invalid character.
    invalid.title = "a/b";
    const auto refused = store->updatePrompt(invalid);
    EXPECT_EQ(refused.outcome, Outcome::invalid);
    EXPECT_EQ(refused.errors, std::vector{ValidationError::of(ValidationError::Kind::invalidCharacters)});
    // The second log line of this kind gives the reason without the errors.
    EXPECT_EQ(env.logEntriesContaining("Cannot update prompt").at(1).message,
              "Cannot update prompt: validation failed");
    EXPECT_EQ(store->prompts.get(), std::vector<Prompt>{known});
    EXPECT_TRUE(env.capturedAnalyticsEvents("prompt_edited").empty());
}

// Checks that members this version does not model survive a use, archiving, slot clearing, a
// category rename, an editor's update and a duplicate, and which of them a duplicate keeps.
TEST_F(StoreTest, ChangesKeepTheStoredMembersThisVersionDoesNotModel) {
    Json stored = storedWithUnknownMembers(env, "Colored");
    stored["category"] = "Work";
    stored["quickSlot"] = 2;
    // One stored prompt with extra members, category "Work" and slot 2, written as a JSON array.
    env.libraryFile.changeElsewhere(dumpJson(Json::array({stored})));
    // At the current version, so the start adds no built-ins.
    env.preferences.set(std::string(PromptPersistenceService::defaultsVersionKey), PromptStore::kDefaultsVersion);
    auto store = start();
    const std::string id = store->prompts.get().at(0).id();

    store->recordUsage(store->prompts.get()[0]);
    store->archivePrompts({id});
    store->clearQuickSlots();
    // Renamed from "Work" to "Office".
    ASSERT_TRUE(store->renameCategory("Work", "Office"));
    // An edit as an editor makes it: a new prompt from the fields it shows.
    const Prompt current = store->prompts.get()[0];
    // Built from the fields an editor shows, so anything unmodelled must come from the prompt
    // already held.
    const Prompt edited(env.uuids, id, "Renamed", current.content, current.tags, current.category,
                        Enhancement::standard(PlacementMode::bottom), current.isFavorite, current.isArchived,
                        current.quickSlot, current.createdDate, current.lastUsedDate, current.usageCount,
                        {{"org.example.editor", Enhancement::standard(PlacementMode::cursor)}}, current.displayOrder);
    ASSERT_TRUE(store->updatePrompt(edited).accepted());
    // The copy is added after the original.
    ASSERT_TRUE(store->duplicatePrompt(store->prompts.get()[0]).accepted());
    // Writes now, so the file can be read back.
    store->flushPendingSave();

    // An unparsable file yields an empty Json, which then fails the size check.
    const Json saved = parseJson(*env.libraryFile.bytes()).value_or(Json());
    ASSERT_EQ(saved.size(), 2u);
    const Json& prompt = saved[0];
    EXPECT_EQ(prompt["title"], "Renamed");
    EXPECT_EQ(prompt["usageCount"], 1);
    EXPECT_EQ(prompt["isArchived"], true);
    // Slot clearing drops the member from the written prompt.
    EXPECT_FALSE(prompt.contains("quickSlot"));
    EXPECT_EQ(prompt["category"], "Office");
    // The editor's placement is written as "Bottom".
    EXPECT_EQ(prompt["defaultEnhancement"]["placement"], "Bottom");
    // Null when missing.
    const auto member = [](const Json& object, const char* key) { return object.value(key, Json()); };
    // Unmodelled members kept at the top level, in the enhancements and in the variables.
    EXPECT_EQ(member(prompt, "color"), stored["color"]);
    EXPECT_EQ(member(prompt["defaultEnhancement"], "fontWeight"), stored["defaultEnhancement"]["fontWeight"]);
    const char* const editor = "org.example.editor";
    EXPECT_EQ(member(prompt["perAppEnhancements"][editor], "opacity"), stored["perAppEnhancements"][editor]["opacity"]);
    EXPECT_EQ(member(prompt["variables"][0], "hint"), stored["variables"][0]["hint"]);

    // The copy looks like the original, but what the prompt itself holds may be about the original alone.
    const Json& copy = saved[1];
    // The duplicate drops the prompt's own extra member but keeps the ones inside its
    // enhancements.
    EXPECT_FALSE(copy.contains("color"));
    EXPECT_EQ(member(copy["defaultEnhancement"], "fontWeight"), stored["defaultEnhancement"]["fontWeight"]);
    EXPECT_EQ(member(copy["perAppEnhancements"][editor], "opacity"), stored["perAppEnhancements"][editor]["opacity"]);
}

// Deleting, duplicating, usage, quick slots, enhancement.

TEST_F(StoreTest, DeletingRemovesEveryPromptWithTheIdOrWarnsWhenThereIsNone) {
    // One prompt held twice, with another between.
    const Prompt twice = userPrompt("Twice");
    const Prompt other = userPrompt("Other");
    auto store = startEmpty();
    // Two prompts with one id, set directly as a view could.
    store->prompts.set({twice, other, twice});

    // Removes both copies with the id and logs the title.
    store->deletePrompt(twice);
    EXPECT_EQ(store->prompts.get(), std::vector<Prompt>{other});
    EXPECT_EQ(env.logEntriesContaining("Deleted prompt: ").at(0).message, "Deleted prompt: Twice");

    // Nothing is left with that id, so a warning gives the id.
    store->deletePrompt(twice);
    EXPECT_EQ(env.logEntriesContaining("No prompt found to delete with ID: ").at(0).message,
              "No prompt found to delete with ID: " + twice.id());
    // The event is sent only for the delete that removed something.
    EXPECT_EQ(env.capturedAnalyticsEvents("prompt_deleted").size(), 1u);
}

// Checks that a duplicate gets a new id, a " Copy" title, no slot, no uses, no favorite and the
// current time as its created date, while the original keeps its slot.
TEST_F(StoreTest, DuplicatingAddsAFreshUnusedCopyWithoutTheQuickSlot) {
    auto store = start();
    // The first built-in, held by a fresh start.
    Prompt ultrathink = store->prompts.get()[0];
    ASSERT_EQ(ultrathink.title, "Ultrathink");
    ultrathink.quickSlot = 1;
    ultrathink.usageCount = 7;
    ultrathink.isFavorite = true;
    store->updatePrompt(ultrathink);
    // Moves the clock, so the copy's created date differs from the original's.
    env.clock.advance(60);

    EXPECT_TRUE(store->duplicatePrompt(ultrathink).accepted());

    ASSERT_EQ(store->prompts.get().size(), 26u);
    const Prompt& copy = store->prompts.get().back();
    EXPECT_NE(copy.id(), ultrathink.id());
    // The title gets " Copy" appended.
    EXPECT_EQ(copy.title, "Ultrathink Copy");
    EXPECT_EQ(copy.content, ultrathink.content);
    EXPECT_EQ(copy.tags, ultrathink.tags);
    EXPECT_EQ(copy.category, ultrathink.category);
    EXPECT_EQ(copy.quickSlot, std::nullopt);
    EXPECT_EQ(copy.usageCount, 0);
    EXPECT_FALSE(copy.isFavorite);
    EXPECT_EQ(copy.createdDate, env.clock.now());
    EXPECT_EQ(copy.displayOrder, 25);
    EXPECT_EQ(store->prompts.get()[0].quickSlot, 1);
    EXPECT_EQ(env.logEntriesContaining("Duplicating prompt: ").at(0).message,
              "Duplicating prompt: Ultrathink -> Ultrathink Copy");
    const auto duplicated = env.capturedAnalyticsEvents("prompt_duplicated");
    ASSERT_EQ(duplicated.size(), 1u);
    EXPECT_EQ(duplicated[0].properties.at("prompt_hash"), AnalyticsValue(promptHash(ultrathink.id())));
    // A duplicate also counts as a creation in the analytics.
    EXPECT_EQ(env.analyticsClient.capturedNamed("prompt_created").size(), 1u);
}

// Checks that a use raises the count and sets the date on the prompt with the id, and that an
// unknown id is logged.
TEST_F(StoreTest, RecordingUsageCountsAndDatesTheFirstPromptWithTheId) {
    const Prompt prompt = userPrompt("Used");
    auto store = startWith({prompt});
    // Advances the clock so the date recorded is distinct.
    env.clock.advance(30);

    store->recordUsage(prompt);
    EXPECT_EQ(store->prompts.get()[0].usageCount, 1);
    EXPECT_EQ(store->prompts.get()[0].lastUsedDate, env.clock.now());

    const Prompt stranger = userPrompt("Stranger");
    store->recordUsage(stranger);
    // The log gives the unknown id.
    EXPECT_EQ(env.logEntriesContaining("Cannot record usage: ").at(0).message,
              "Cannot record usage: prompt not found with ID " + stranger.id());
}

// Each operation that changes one field of some prompts changes that field and nothing
// else: every field of every prompt is compared before and after.
TEST_F(StoreTest, OperationsOnOneFieldChangeOnlyThatField) {
    // Three prompts with every field set, including enhancements and variable values, so any stray
    // change shows.
    const auto library = [&] {
        std::vector<Prompt> prompts;
        for (const char* title : {"Slotted", "Plain", "Work"}) {
            Prompt prompt =
                Prompt(env.uuids, env.uuids.newUuid(), title, "Dear {{name}}, {{tone|warm|cold}}", {"tag"}, "Work",
                       Enhancement::standard(PlacementMode::top), true, false, 2, env.clock.now().addingSeconds(-100),
                       env.clock.now().addingSeconds(-50), 7,
                       {{"org.gnome.gedit", Enhancement::standard(PlacementMode::bottom)}}, ++lastDisplayOrder);
            // Values remembered from earlier uses, which a rebuild from the content would lose.
            prompt.variables[0].lastValue = "Ada";
            // The variable's remembered value must survive every operation.
            prompt.variables[0].rememberValue = true;
            prompts.push_back(prompt);
        }
        // The second prompt has no slot and another category, so operations aimed at the first and
        // third must pass it by.
        prompts[1].quickSlot = std::nullopt;
        prompts[1].category = "Personal";
        return prompts;
    }();
    const struct {
        const char* operation;
        std::function<void(PromptStore&)> run;
        std::function<void(std::vector<Prompt>&)> expectedChange;
    } cases[] = {
        {"clearQuickSlots", [](PromptStore& store) { store.clearQuickSlots(); },
         [](std::vector<Prompt>& p) { p[0].quickSlot = p[2].quickSlot = std::nullopt; }},
        {"archivePrompts",
         [&](PromptStore& store) {
             // The first and third are archived; the second is left alone.
             store.archivePrompts({library[0].id(), library[2].id()});
         },
         [](std::vector<Prompt>& p) { p[0].isArchived = p[2].isArchived = true; }},
        {"unarchivePrompts", [&](PromptStore& store) { store.unarchivePrompts({library[1].id()}); },
         [](std::vector<Prompt>&) {}},
        {"recordUsage", [&](PromptStore& store) { store.recordUsage(library[1]); },
         [&](std::vector<Prompt>& p) {
             // Worked number: 7 uses, then one more.
             p[1].usageCount = 8;
             p[1].lastUsedDate = env.clock.now();
         }},
        {"renameCategory", [](PromptStore& store) { store.renameCategory("Work", " Team "); },
         [](std::vector<Prompt>& p) { p[0].category = p[2].category = "Team"; }},
        {"removeCategory", [](PromptStore& store) { store.removeCategory("Personal"); },
         [](std::vector<Prompt>& p) { p[1].category = std::nullopt; }},
    };
    // Each operation on a fresh store over the same library.
    for (const auto& testCase : cases) {
        auto store = startWith(library);
        std::vector<Prompt> expected = library;
        testCase.expectedChange(expected);

        testCase.run(*store);

        const auto& after = store->prompts.get();
        ASSERT_EQ(after.size(), expected.size()) << testCase.operation;
        for (std::size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i], expected[i]) << testCase.operation << ", prompt " << i;
            // Variables are compared on their own too, so remembered values are checked directly.
            EXPECT_EQ(after[i].variables, expected[i].variables) << testCase.operation << ", prompt " << i;
        }
        // Destroyed before the debounce, so the change is never saved.
        store.reset();
        // A restart loads the library unchanged.
        EXPECT_EQ(start()->prompts.get(), library) << testCase.operation << ": nothing saved yet";
    }
}

// Checks that a batch operation announces one change, however many prompts it touches, and none
// when nothing changes.
TEST_F(StoreTest, BatchEditsChangeTheListOnce) {
    std::vector<Prompt> library;
    // Four prompts in "Work", on slots 1 to 4.
    for (int i = 0; i < 4; ++i) {
        library.push_back(userPrompt("P" + std::to_string(i)));
        library.back().category = "Work";
        library.back().quickSlot = i + 1;
    }
    auto store = startWith(library);
    int changes = 0;
    auto counting = store->prompts.changed.connect([&](const std::vector<Prompt>&) { ++changes; });

    // Four slots cleared, one announcement.
    store->clearQuickSlots();
    EXPECT_EQ(changes, 1);
    // Three prompts archived, one announcement.
    store->archivePrompts({library[0].id(), library[1].id(), library[3].id()});
    EXPECT_EQ(changes, 2);
    store->renameCategory("Work", "Team");
    EXPECT_EQ(changes, 3);
    // No slots left to clear and an id no prompt holds: nothing changes.
    store->clearQuickSlots();
    store->archivePrompts({"00000000-0000-4000-8000-00000000FFFF"});
    EXPECT_EQ(changes, 3) << "nothing to change, nothing announced";
}

// Checks that clearing slots logs each prompt that had one, and that the usage count stays as it
// was.
TEST_F(StoreTest, ClearingQuickSlotsLogsEachPromptThatHadOne) {
    Prompt slotted = userPrompt("Slotted");
    slotted.quickSlot = 3;
    slotted.usageCount = 4;
    const Prompt plain = userPrompt("Plain");
    auto store = startWith({slotted, plain});

    store->clearQuickSlots();

    Prompt expected = slotted;
    expected.quickSlot = std::nullopt;
    EXPECT_EQ(store->prompts.get()[0].quickSlot, std::nullopt);
    EXPECT_EQ(store->prompts.get()[0].usageCount, 4);
    EXPECT_EQ(store->prompts.get()[1], plain);
    // The log names the slot number and the title.
    EXPECT_EQ(env.logEntriesContaining("Removing quick slot ").at(0).message, "Removing quick slot 3 from Slotted");
    EXPECT_EQ(env.logEntriesContaining("Completed clearing all quick slot assignments").size(), 1u);
}

// Checks that a per-app enhancement applies only when its key matches the current application.
TEST_F(StoreTest, TheEnhancementForTheCurrentApplicationWinsOverTheDefault) {
    auto store = startEmpty();
    Prompt prompt = userPrompt("Per app");
    // An entry under an empty key, which must not match when no application is set.
    prompt.perAppEnhancements.emplace("", Enhancement::standard(PlacementMode::top));
    prompt.perAppEnhancements.emplace("org.gnome.gedit", Enhancement::standard(PlacementMode::bottom));

    // No application set: the default is used, not the empty-key entry.
    EXPECT_EQ(store->effectiveEnhancement(prompt), prompt.defaultEnhancement);
    store->currentAppIdentifier.set("org.gnome.gedit");
    // The matching entry's placement is used.
    EXPECT_EQ(store->effectiveEnhancement(prompt).placement, PlacementMode::bottom);
    store->currentAppIdentifier.set("org.other");
    // An application with no entry falls back to the default.
    EXPECT_EQ(store->effectiveEnhancement(prompt), prompt.defaultEnhancement);
}

// Checks that archiving marks only the first prompt with each id and that unknown ids are ignored.
TEST_F(StoreTest, ArchivingMarksTheFirstPromptOfEachKnownId) {
    const Prompt a = userPrompt("A");
    const Prompt b = userPrompt("B");
    auto store = startEmpty();
    // One id held twice, set directly as a view could.
    store->prompts.set({a, b, a});
    // An id no prompt holds is ignored.
    store->archivePrompts({a.id(), "00000000-0000-4000-8000-00000000FFFF"});
    EXPECT_TRUE(store->prompts.get()[0].isArchived);
    EXPECT_FALSE(store->prompts.get()[1].isArchived);
    // The second prompt with the id stays as it was.
    EXPECT_FALSE(store->prompts.get()[2].isArchived);
    store->unarchivePrompts({a.id()});
    EXPECT_FALSE(store->prompts.get()[0].isArchived);
}

// Checks that the filtered list follows sort mode and search text.
TEST_F(StoreTest, TheFilteredListFollowsSearchTextAndSortMode) {
    // Beta has order 0 and Alpha order 1.
    auto store = startWith({userPrompt("Beta", 0), userPrompt("Alpha", 1)});
    // Alpha gets one use; Beta has none.
    store->recordUsage(store->prompts.get()[1]);

    const auto titlesOf = [](const PromptRefs& prompts) {
        std::vector<std::string> result;
        for (const Prompt* prompt : prompts) result.push_back(prompt->title);
        return result;
    };
    // In the default mode Alpha comes first.
    EXPECT_EQ(titlesOf(store->filteredPrompts()), (std::vector<std::string>{"Alpha", "Beta"}));
    store->paletteSortMode.set(PaletteSortMode::manual);
    // Manual mode follows display order, so Beta comes first.
    EXPECT_EQ(titlesOf(store->filteredPrompts()), (std::vector<std::string>{"Beta", "Alpha"}));
    // "alp" matches "Alpha" despite the capital.
    store->searchText.set("alp");
    EXPECT_EQ(titlesOf(store->filteredPrompts()), std::vector<std::string>{"Alpha"});
}

// Preferences, resets.

TEST_F(StoreTest, SavingPreferencesWritesAllThreeAndTheNextStartReadsThem) {
    // Checks that all three preferences are written and that a restart reads the sort mode back.
    auto store = startWith({userPrompt("Mine")});
    store->paletteSortMode.set(PaletteSortMode::manual);
    store->savePreferences();

    const auto string = [&](std::string_view key) { return env.preferences.string(std::string(key)); };
    // Written as the names "manual" and "Cursor", and an empty last app.
    EXPECT_EQ(string(PromptPersistenceService::paletteSortModeKey), "manual");
    EXPECT_EQ(string(PromptPersistenceService::defaultPlacementKey), "Cursor");
    EXPECT_EQ(string(PromptPersistenceService::lastAppKey), "");
    store.reset();
    // The restarted store starts in manual mode.
    EXPECT_EQ(start()->paletteSortMode.get(), PaletteSortMode::manual);
}

// Checks that preferences changed by another program are published to observers and not written
// back, even when an observer saves the store's preferences.
TEST_F(StoreTest, PreferencesAnotherProgramChangedArePublishedAndNotWrittenBack) {
    auto store = startWith({userPrompt("Mine")});
    CategoryManager& categories = store->categoryManager();
    std::vector<PlacementMode> placements;
    std::vector<PaletteSortMode> sortModes;
    // An observer that saves the store's preferences at each change of the sort mode, as the Organization tab does.
    const Connection observers[] = {
        store->selectedPlacement.changed.connect([&](PlacementMode placement) { placements.push_back(placement); }),
        store->paletteSortMode.changed.connect([&](PaletteSortMode mode) {
            sortModes.push_back(mode);
            store->savePreferences();
        })};
    // Writes are recorded from here on.
    env.preferences.writes.clear();

    env.preferences.changeElsewhere(
        {{std::string(PromptPersistenceService::defaultPlacementKey), std::string("Bottom")},
         {std::string(PromptPersistenceService::paletteSortModeKey), std::string("manual")},
         {std::string(PromptPersistenceService::categoriesKey), StringList{"Work", "Clients"}}});
    // Delivers the notification of the outside change.
    env.loop.runUntilIdle();

    EXPECT_EQ(placements, std::vector<PlacementMode>{PlacementMode::bottom});
    EXPECT_EQ(sortModes, std::vector<PaletteSortMode>{PaletteSortMode::manual});
    // The categories come in the order the other program stored them.
    EXPECT_EQ(categories.categories.get(), (std::vector<std::string>{"Work", "Clients"}));
    for (const std::string_view key :
         {PromptPersistenceService::defaultPlacementKey, PromptPersistenceService::paletteSortModeKey,
          PromptPersistenceService::categoriesKey}) {
        // None of the three keys is written back, even though the observer called savePreferences.
        EXPECT_EQ(std::count(env.preferences.writes.begin(), env.preferences.writes.end(), key), 0)
            << key << ": the value is stored already";
    }

    // The next change made here is stored as usual.
    store->paletteSortMode.set(PaletteSortMode::smart);
    // A change made here is written again.
    EXPECT_EQ(env.preferences.string(std::string(PromptPersistenceService::paletteSortModeKey)), "smart");
}

// Checks that both a reset and a forced reload restore the built-ins, the default categories and
// the version, each with its own log lines and event.
TEST_F(StoreTest, ResettingRestoresTheBuiltInsTheDefaultCategoriesAndTheVersion) {
    for (const bool forced : {false, true}) {
        auto store = startWith({userPrompt("Mine")});
        store->categoryManager().addCategory("Extra");
        // An older version stored first, which the reset must raise back to 4.
        env.preferences.set(std::string(PromptPersistenceService::defaultsVersionKey), std::int64_t{2});

        forced ? store->forceReloadDefaults() : store->resetToDefaultPrompts();

        EXPECT_EQ(store->prompts.get(), builtIns.prompts());
        // The default categories are "Personal" and "Work", and the added one is gone.
        EXPECT_EQ(store->categoryManager().categories.get(), (std::vector<std::string>{"Personal", "Work"}));
        EXPECT_EQ(storedVersion(), 4);
        EXPECT_EQ(storedLibrary(), builtIns.prompts());
    }
    EXPECT_EQ(env.logEntriesContaining("Resetting prompts to defaults v4").size(), 1u);
    EXPECT_EQ(env.logEntriesContaining("Reset to 25 default prompts (v4)").size(), 1u);
    // Each mode logs its own lines once across the two runs.
    EXPECT_EQ(env.logEntriesContaining("FORCE reloading defaults (bypassing version check)").size(), 1u);
    EXPECT_EQ(env.logEntriesContaining("Force reloaded 25 default prompts (v4)").size(), 1u);
    const auto events = env.capturedAnalyticsEvents("prompts_reset_to_default");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].properties.at("version"), AnalyticsValue(std::int64_t{4}));
    // Only the forced reset's event carries the forced property.
    EXPECT_FALSE(events[0].properties.contains("forced"));
    EXPECT_EQ(events[1].properties.at("forced"), AnalyticsValue(true));
}

// Categories through the store.

TEST_F(StoreTest, RemovingACategoryLeavesItsPromptsUncategorized) {
    // Three prompts in "Work", one in "Personal" and one in lowercase "work".
    std::vector<Prompt> prompts;
    for (const char* category : {"Work", "Personal", "Work", "Work", "work"}) {
        Prompt prompt = userPrompt(std::string("In ") + category);
        prompt.category = category;
        prompts.push_back(prompt);
    }
    // Starts over these five prompts.
    auto store = startWith(prompts);
    int announcements = 0;
    auto counting = store->prompts.changed.connect([&](const std::vector<Prompt>&) { ++announcements; });

    // Removes the category and clears it from the three "Work" prompts.
    store->removeCategory("Work");

    std::vector<std::optional<std::string>> categories;
    for (const Prompt& prompt : store->prompts.get()) categories.push_back(prompt.category);
    // Case matters: "work" keeps its category.
    EXPECT_EQ(categories,
              (std::vector<std::optional<std::string>>{std::nullopt, "Personal", std::nullopt, std::nullopt, "work"}));
    // Three prompts changed, one announcement.
    EXPECT_EQ(announcements, 1);
    EXPECT_EQ(store->categoryManager().categories.get(), std::vector<std::string>{"Personal"});
    // The log counts the three prompts moved.
    EXPECT_EQ(env.logEntriesContaining("from removed category").at(0).message,
              "Moved 3 prompts from removed category 'Work' to uncategorized");

    // An unknown category changes nothing and logs nothing.
    store->removeCategory("Unknown");
    EXPECT_EQ(announcements, 1);
    EXPECT_EQ(env.logEntriesContaining("from removed category").size(), 1u);
}

// Checks that a rename trims the new name and files the prompts under it, and that renaming onto a
// name already used leaves the prompts as they are.
TEST_F(StoreTest, RenamingACategoryFilesItsPromptsUnderTheTrimmedName) {
    Prompt work = userPrompt("Work prompt");
    work.category = "Work";
    Prompt personal = userPrompt("Personal prompt");
    personal.category = "Personal";
    auto store = startWith({work, personal});

    // Trimmed to "Team"; the list then holds "Personal" and "Team".
    store->renameCategory("Work", "  Team \n");
    EXPECT_EQ(store->categoryManager().categories.get(), (std::vector<std::string>{"Personal", "Team"}));
    EXPECT_EQ(store->prompts.get()[0].category, "Team");
    EXPECT_EQ(store->prompts.get()[1].category, "Personal");

    // "Personal" already exists, so the prompt stays under "Team".
    store->renameCategory("Team", "Personal");
    EXPECT_EQ(store->prompts.get()[0].category, "Team");
}

}  // namespace
}  // namespace quorvel
