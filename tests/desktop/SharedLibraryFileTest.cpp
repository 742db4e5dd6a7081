/*
 * Tests the prompt store running over a real library file on disk, driven by a virtual clock and
 * event loop, against writes made by other programs or by other runs. The fixture writes a
 * four-prompt base library and starts a DiskLibraryFile and a PromptStore over it. run() then
 * steps time in 100 ms slices so that each pending save ends and its completion runs before the
 * next slice. Each test changes the file from outside, through renames, in-place writes, links,
 * permissions, or a folder or fifo in its place. It then checks the merged library in the store
 * and on disk, the copies kept beside it and the problems printed. After base changes, restart()
 * must be called so the store reads the new file.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "DiskLibraryFile.h"
#include "core/library/LibraryTestSupport.h"
#include "library/PromptStore.h"
#include "organization/ManualReorder.h"
#include "support/FileContents.h"
#include "support/InPlaceWriter.h"
#include "support/OutsideWrites.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Library = std::vector<Prompt>;

// Records a failure naming the file when stat fails; the zero-initialised info is returned either
// way.
struct stat statusOf(const fs::path& file) {
    struct stat info {};
    EXPECT_EQ(::stat(file.c_str(), &info), 0) << file;
    return info;
}

// Each prompt as "title: content", in any order.
std::multiset<std::string> summary(const Library& prompts) {
    // A multiset keeps duplicates, so two prompts with the same title and text count twice; ids,
    // order and usage are left out, so comparing summaries ignores them.
    std::multiset<std::string> lines;
    for (const Prompt& prompt : prompts) lines.insert(prompt.title + ": " + prompt.content);
    return lines;
}

// The store over a real library file, as the program runs it, on the virtual clock.
class SharedLibraryFileTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id in the folder name keeps concurrent test processes apart, and remove_all
        // clears whatever an earlier process with the same id left.
        directory = fs::temp_directory_path() / ("quorvel-shared-library-" + std::to_string(::getpid()));
        fs::remove_all(directory);
        fs::create_directories(directory);
        path = directory / DiskLibraryFile::fileName;
        // Each displayOrder follows its position, A=0 through D=3; the reorder case below expects
        // these numbers.
        for (const char* title : {"A", "B", "C", "D"}) {
            base.push_back(makePrompt(env, title, "My own text"));
            base.back().displayOrder = static_cast<std::int64_t>(base.size() - 1);
        }
        restart();
    }
    // A new run over the library as `base` holds it.
    void restart() {
        // The store is dropped before the file it was built on, and both go before the file is
        // rewritten, so the old run cannot save over the new base.
        store.reset();
        file.reset();
        writeInPlace(path, encodePrompts(base).text);
        // Set before the store is constructed, so the store starts with the current defaults
        // version already recorded.
        env.preferences.set(std::string(PromptPersistenceService::defaultsVersionKey), PromptStore::kDefaultsVersion);
        file.emplace(env.loop, path);
        store = std::make_unique<PromptStore>(env.loop, env.clock, env.uuids, env.preferences, *file, builtIns);
        // One second of virtual time lets the store's first read of the file finish before a test
        // acts.
        run(1s);
    }
    // Files kept beside the library: copies of conflicts and of what could not be read.
    std::vector<fs::path> keptBeside() {
        std::vector<fs::path> kept;
        for (const auto& entry : fs::directory_iterator(path.parent_path())) {
            const std::string name = entry.path().filename().string();
            // Only these two prefixes count, so the library itself and the test's other files are
            // skipped.
            if (name.starts_with("prompts.json.conflict-") || name.starts_with("prompts.json.unreadable-")) {
                kept.push_back(entry.path());
            }
        }
        return kept;
    }
    void TearDown() override {
        // Same order as restart: the store before the file it refers to, then the folder.
        store.reset();
        file.reset();
        fs::remove_all(directory);
    }

    // Lets the virtual time pass, the writes end and their completions run, in turn.
    void run(std::chrono::milliseconds time) {
        // Rounds of 100 ms, so run(1s) makes ten rounds; a time that is not a multiple of 100 ms
        // rounds up, e.g. 150 ms gives two rounds.
        for (auto step = 0ms; step < time; step += 100ms) {
            env.loop.advance(100ms);
            // Waits for writes started during the advance, so that runUntilIdle delivers their
            // completions in the same round.
            file->waitForSaves();
            env.loop.runUntilIdle();
        }
    }

    // What is on disk now, not what the store holds.
    Library stored() { return decodePrompts(contentsOf(path)).prompts; }

    // Builds another program's version: reads the current file, applies the change and encodes the
    // result, without writing anything.
    std::string changed(const std::function<void(Library&)>& change) {
        Library prompts = stored();
        change(prompts);
        return encodePrompts(prompts).text;
    }

    TestEnvironment env;
    BuiltInPrompts builtIns{env.uuids, env.clock};
    fs::path directory;
    fs::path path;
    Library base;
    std::optional<DiskLibraryFile> file;
    std::unique_ptr<PromptStore> store;
};

// After ten idle seconds, a use that is recorded and then undone field by field leaves the library
// as it was read. The file must keep its inode and its nanosecond modification and change times.
TEST_F(SharedLibraryFileTest, AnUnchangedLibraryIsNotWrittenAgain) {
    const struct stat started = statusOf(path);
    run(10s);
    store->recordUsage(store->prompts.get()[0]);
    // recordUsage raised usageCount and set lastUsedDate; these two modifications put both back.
    store->prompts.modify([](Library& prompts) { prompts[0].usageCount -= 1; });
    store->prompts.modify([&](Library& prompts) { prompts[0].lastUsedDate = base[0].lastUsedDate; });
    run(1s);
    EXPECT_TRUE(store->flushPendingSave());

    const struct stat after = statusOf(path);
    // A rename-over would change the inode, and any write would change the times.
    EXPECT_EQ(after.st_ino, started.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, started.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_ctim.tv_nsec, started.st_ctim.tv_nsec);
}

// Returns a reference, so a caller edits the matching prompt inside an expected library.
Prompt& withId(Library& prompts, const std::string& id) {
    const auto found =
        std::find_if(prompts.begin(), prompts.end(), [&](const Prompt& prompt) { return prompt.id() == id; });
    EXPECT_NE(found, prompts.end()) << id;
    return *found;
}

// Each prompt's stored form, by id.
std::map<std::string, std::string> byId(const Library& prompts) {
    std::map<std::string, std::string> result;
    // Comparing these maps compares every stored field by id, whatever the order in the vector;
    // for a repeated id, emplace keeps the first.
    for (const Prompt& prompt : prompts) result.emplace(prompt.id(), prompt.jsonText());
    return result;
}

// Crosses every outside change with every user action, 7 × 5 = 35 cases, each from a fresh
// restart. The expected library is their version with the user's change applied. Store and disk
// must both match it, and nothing may be kept beside.
TEST_F(SharedLibraryFileTest, EachOutsideChangeIsMergedWithEachUserAction) {
    using Write = std::function<void(const fs::path&, const std::string&)>;
    // A null times array sets both the access and modification times to now, leaving the bytes as
    // they were.
    const auto touch = [](const fs::path& file, const std::string&) {
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), nullptr, 0), 0);
    };
    const Prompt synced = makePrompt(env, "Synced", "From another machine");
    const struct {
        const char* name;
        std::function<void(Library&)> change;
        Write write;
    } outsideChanges[] = {
        {"a rename-over adding a prompt", [&](Library& l) { l.push_back(synced); }, renameOver},
        {"an in-place rewrite editing a prompt", [](Library& l) { l[1].content = "Edited elsewhere"; }, writeInPlace},
        {"renaming the prompt used here", [](Library& l) { l[0].title = "A renamed elsewhere"; }, renameOver},
        {"deleting a prompt", [](Library& l) { l.erase(l.begin() + 1); }, renameOver},
        {"sorting", [](Library& l) { std::swap(l[0].displayOrder, l[1].displayOrder); }, renameOver},
        {"touch", [](Library&) {}, touch},
        {"a same-size edit with the modification time put back", [](Library& l) { l[1].content = "My own tex!"; },
         writeKeepingTheModificationTime},
    };
    const Prompt created = makePrompt(env, "Created here", "Mine");
    Date usedAt;
    const struct {
        const char* name;
        std::function<void(PromptStore&)> act;
        std::function<void(Library&)> change;
    } userActions[] = {
        {"create", [&](PromptStore& s) { s.addPrompt(created); },
         [&](Library& l) {
             l.push_back(created);
             // The created prompt is expected after the base positions 0–3, even when the outside
             // change removed one of them.
             l.back().displayOrder = 4;
         }},
        {"edit",
         [&](PromptStore& s) {
             // act runs before any run(), so the store has not read the outside write yet and
             // index 3 is still D.
             Prompt edited = s.prompts.get()[3];
             edited.title = "D edited here";
             s.updatePrompt(edited);
         },
         [&](Library& l) { withId(l, base[3].id()).title = "D edited here"; }},
        {"delete", [&](PromptStore& s) { s.deletePrompt(Prompt(s.prompts.get()[3])); },
         [&](Library& l) { std::erase_if(l, [&](const Prompt& p) { return p.id() == base[3].id(); }); }},
        {"reorder",
         [&](PromptStore& s) {
             // As the Organization tab's drop does: every shown prompt is numbered anew.
             std::vector<std::string> order;
             for (const Prompt& prompt : s.prompts.get()) order.push_back(prompt.id());
             // Moving D before C gives A, B, D, C, so numberInOrder sets D to 2 and C to 3, as the
             // expected change below has it.
             moveBefore(order, order[3], order[2]);
             s.prompts.modify([&](Library& l) { numberInOrder(l, order); });
             s.saveNow();
         },
         [&](Library& l) {
             withId(l, base[3].id()).displayOrder = 2;
             withId(l, base[2].id()).displayOrder = 3;
         }},
        {"paste",
         [&](PromptStore& s) {
             // Read before recordUsage; the virtual clock does not move in between, so the
             // expected date is exact.
             usedAt = env.clock.now();
             s.recordUsage(s.prompts.get()[0]);
         },
         [&](Library& l) {
             withId(l, base[0].id()).usageCount += 1;
             withId(l, base[0].id()).lastUsedDate = usedAt;
         }},
    };
    for (const auto& outside : outsideChanges) {
        for (const auto& user : userActions) {
            SCOPED_TRACE(std::string(outside.name) + ", " + user.name);
            restart();
            const std::string theirs = changed(outside.change);
            // The outside write lands before the user acts, so the store merges a version it has
            // not yet read.
            outside.write(path, theirs);

            user.act(*store);
            run(1s);

            Library expected = decodePrompts(theirs).prompts;
            user.change(expected);
            EXPECT_EQ(byId(store->prompts.get()), byId(expected));
            EXPECT_EQ(byId(stored()), byId(expected));
            EXPECT_TRUE(keptBeside().empty());
        }
    }
}

// Two runs, each with its own environment, share one file through symlinks and alternately record
// 20 uses of the first prompt. The final count must be exactly base plus 20, so no use is lost to
// a save by the other run. Nothing else may appear beside the shared file.
TEST_F(SharedLibraryFileTest, TwoRunsSharingALibraryThroughLinksAddUpTheirUses) {
    // Two configuration folders whose prompts.json links to one library.
    const fs::path shared = directory / "shared" / DiskLibraryFile::fileName;
    fs::create_directories(shared.parent_path());
    // The fixture's base library becomes the shared file.
    fs::rename(path, shared);
    struct Run {
        TestEnvironment env;
        BuiltInPrompts builtIns{env.uuids, env.clock};
        std::optional<DiskLibraryFile> file;
        std::unique_ptr<PromptStore> store;
    };
    Run runs[2];
    for (int i = 0; i < 2; ++i) {
        const fs::path folder = directory / ("configuration-" + std::to_string(i));
        fs::create_directories(folder);
        fs::create_symlink(shared, folder / DiskLibraryFile::fileName);
        Run& each = runs[i];
        each.env.preferences.set(std::string(PromptPersistenceService::defaultsVersionKey),
                                 PromptStore::kDefaultsVersion);
        each.file.emplace(each.env.loop, folder / DiskLibraryFile::fileName);
        each.store = std::make_unique<PromptStore>(each.env.loop, each.env.clock, each.env.uuids, each.env.preferences,
                                                   *each.file, each.builtIns);
    }
    const auto runBoth = [&] {
        // Each of the ten steps advances run 0 and then run 1 by 100 ms, so a call gives each run
        // one second.
        for (int step = 0; step < 10; ++step) {
            for (Run& each : runs) {
                each.env.loop.advance(100ms);
                each.file->waitForSaves();
                each.env.loop.runUntilIdle();
            }
        }
    };
    runBoth();

    for (int use = 0; use < 20; ++use) {
        // use % 2 alternates the runs, ten uses each.
        PromptStore& store = *runs[use % 2].store;
        store.recordUsage(store.prompts.get()[0]);
        runBoth();
    }
    for (Run& each : runs) EXPECT_TRUE(each.store->flushPendingSave());

    const Library library = decodePrompts(contentsOf(shared)).prompts;
    EXPECT_EQ(library.at(0).usageCount, base[0].usageCount + 20);
    for (const auto& entry : fs::directory_iterator(shared.parent_path())) {
        // The symlinks sit in the configuration folders, so only the library itself should be
        // here.
        EXPECT_EQ(entry.path().filename(), DiskLibraryFile::fileName) << "nothing kept aside: " << entry.path();
    }
}

// While a directory stands at the library's path, a use is not saved and the directory is not
// replaced. Once the file is back, the use is saved within three seconds. A second use is flushed
// at once, and exactly one problem line is printed over the whole episode.
TEST_F(SharedLibraryFileTest, AFolderAtTheLibraryForAMomentDelaysTheSaveOfAUseOnly) {
    const fs::path away = directory / "away.json";
    // The real file is moved aside and a directory made at its path.
    fs::rename(path, away);
    fs::create_directory(path);
    PrintedDataProblems printed;

    store->recordUsage(store->prompts.get()[0]);
    run(1s);
    EXPECT_TRUE(fs::is_directory(path)) << "never replaced";

    fs::remove(path);
    fs::rename(away, path);
    run(3s);
    EXPECT_EQ(stored().at(0).usageCount, base[0].usageCount + 1);
    store->recordUsage(store->prompts.get()[0]);
    EXPECT_TRUE(store->flushPendingSave());
    EXPECT_EQ(stored().at(0).usageCount, base[0].usageCount + 2);
    EXPECT_EQ(printed.lines.size(), 1u) << testing::PrintToString(printed.lines);
}

TEST_F(SharedLibraryFileTest, ALibraryMadeReadOnlyWhileRunningIsNotWrittenOver) {
    const std::string before = contentsOf(path);
    // 0400 leaves the owner read permission only.
    ASSERT_EQ(::chmod(path.c_str(), 0400), 0);
    PrintedDataProblems printed;

    store->addPrompt(makePrompt(env, "Created", "Mine"));
    run(1s);
    store->addPrompt(makePrompt(env, "Created again", "Mine"));
    // Returns true although the two prompts are unsaved.
    EXPECT_TRUE(store->flushPendingSave()) << "the user's choice is no failure";

    EXPECT_EQ(contentsOf(path), before);
    // Said once while running, and once more at quit: what the file does not hold.
    EXPECT_EQ(printed.lines,
              (std::vector<std::string>{"quorvel: The prompt library in " + path.string() +
                                            " is read-only; changes to prompts are saved once it can be written",
                                        "quorvel: Quitting with changes to prompts that " + path.string() +
                                            " does not hold: it is read-only"}));
}

// A use recorded while the file is read-only is not saved, and the retries over
// RetryDelay::longest add no log entry. Once the mode is 0600, the use is saved within one more
// such delay.
TEST_F(SharedLibraryFileTest, AUseMadeWhileTheLibraryIsReadOnlyIsSavedOnceItCanBeWrittenAgain) {
    ASSERT_EQ(::chmod(path.c_str(), 0400), 0);
    store->recordUsage(store->prompts.get()[0]);
    run(2s);
    ASSERT_EQ(stored()[0].usageCount, 0) << "left as it is while read-only";
    // Every entry contains the empty string, so this counts all log entries.
    const std::size_t logged = env.logEntriesContaining("").size();
    run(RetryDelay::longest);
    EXPECT_EQ(env.logEntriesContaining("").size(), logged) << "tried again quietly";

    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    run(RetryDelay::longest);

    EXPECT_EQ(stored()[0].usageCount, 1);
}

// Another program's version edits D and makes B's usageCount a string that this version cannot
// read. The save still goes ahead: B stays as this run holds it, D's outside edit is taken and the
// use is saved. Their exact bytes are kept beside, once.
TEST_F(SharedLibraryFileTest, APromptThisVersionCannotReadInAnotherProgramsVersionStopsNoSave) {
    std::string theirs = changed([](Library& l) { l[3].content = "Edited elsewhere"; });
    const std::string readable = "\"usageCount\":" + std::to_string(base[1].usageCount);
    // Searching from B's id means the usageCount replaced is B's and not A's, which comes first.
    const auto at = theirs.find(readable, theirs.find(base[1].id()));
    ASSERT_NE(at, std::string::npos);
    theirs.replace(at, readable.size(), "\"usageCount\":\"many\"");
    renameOver(path, theirs);
    PrintedDataProblems printed;

    store->recordUsage(store->prompts.get()[0]);
    run(500ms + RetryDelay::first);

    const Library saved = stored();
    ASSERT_EQ(saved.size(), 4u) << "the prompt it could not read is still there, as this run has it";
    EXPECT_EQ(saved[0].usageCount, 1);
    EXPECT_EQ(saved[1].title, "B");
    EXPECT_EQ(saved[3].content, "Edited elsewhere");
    ASSERT_EQ(keptBeside().size(), 1u) << "kept aside once";
    EXPECT_EQ(contentsOf(keptBeside()[0]), theirs);
    // Ten more seconds bring no second copy and only one merge entry in the log.
    run(10s);
    EXPECT_EQ(keptBeside().size(), 1u);
    EXPECT_EQ(env.logEntriesContaining("; merged its ").size(), 1u)
        << "the second name kept aside here is no change by another program";
    EXPECT_TRUE(store->flushPendingSave());
    EXPECT_FALSE(printed.contains("other hard links")) << testing::PrintToString(printed.lines);
}

// A copy made elsewhere by duplicating B keeps B's id. After the merge both prompts are saved,
// every id is distinct and the store matches the disk.
TEST_F(SharedLibraryFileTest, ACopyThatKeptItsOriginalsIdIsKeptBesideItUnderAnIdOfItsOwn) {
    renameOver(path, changed([](Library& l) {
                   Prompt copy = l[1];
                   copy.title = "B copied elsewhere";
                   copy.content = "The copy's text";
                   l.push_back(copy);
               }));

    store->recordUsage(store->prompts.get()[0]);
    run(1s);

    const Library saved = stored();
    EXPECT_EQ(summary(saved), (std::multiset<std::string>{"A: My own text", "B: My own text", "C: My own text",
                                                          "D: My own text", "B copied elsewhere: The copy's text"}));
    std::set<std::string> ids;
    for (const Prompt& prompt : saved) ids.insert(prompt.id());
    // As many distinct ids as prompts means no two prompts share one.
    EXPECT_EQ(ids.size(), saved.size());
    EXPECT_EQ(summary(store->prompts.get()), summary(saved));
}

TEST_F(SharedLibraryFileTest, AVersionWhoseBytesAreRepairedBeforeItIsReadGivesNoPromptASecondCopy) {
    // D's title is spoiled three ways: a byte that cannot stand alone in UTF-8, an unpaired
    // surrogate escape, and an added number too large for a double.
    for (const char* odd : {"\"title\":\"D\xE9\"", "\"title\":\"D\\ud800\"", "\"title\":\"D\",\"x\":1e999"}) {
        SCOPED_TRACE(odd);
        restart();
        std::string theirs = changed([](Library& l) { l[1].content = "Edited elsewhere"; });
        const std::string readable = "\"title\":\"D\"";
        // The closing quote in the pattern makes it match D's title only.
        theirs.replace(theirs.find(readable), readable.size(), odd);
        renameOver(path, theirs);

        store->recordUsage(store->prompts.get()[0]);
        run(1s);

        const Library saved = stored();
        EXPECT_EQ(saved.size(), 4u);
        EXPECT_EQ(saved[0].usageCount, 1);
        EXPECT_EQ(saved[1].content, "Edited elsewhere");
        EXPECT_EQ(summary(store->prompts.get()), summary(saved));
        for (const fs::path& kept : keptBeside()) {
            EXPECT_FALSE(kept.filename().string().starts_with("prompts.json.conflict-")) << kept;
            // Removed so the folder is clear for the next case, since restart does not empty it.
            fs::remove(kept);
        }
    }
}

// A copy with B's id is put before B. The original keeps the id and the use at its place, and the
// copy is saved last under a new id with no uses.
TEST_F(SharedLibraryFileTest, ACopyPutBeforeItsOriginalKeepingItsIdLeavesTheIdAndTheUseWithTheOriginal) {
    renameOver(path, changed([](Library& l) {
                   Prompt copy = l[1];
                   copy.title = "B copied elsewhere";
                   l.insert(l.begin() + 1, copy);
               }));

    // The store still holds the base, so index 1 is B itself.
    store->recordUsage(store->prompts.get()[1]);
    run(1s);

    const Library saved = stored();
    ASSERT_EQ(saved.size(), 5u);
    EXPECT_EQ(saved[1].id(), base[1].id());
    EXPECT_EQ(saved[1].title, "B");
    EXPECT_EQ(saved[1].usageCount, 1);
    EXPECT_EQ(saved[4].title, "B copied elsewhere");
    EXPECT_NE(saved[4].id(), base[1].id());
    EXPECT_EQ(saved[4].usageCount, 0);
    EXPECT_EQ(summary(store->prompts.get()), summary(saved));
}

TEST_F(SharedLibraryFileTest, ATitleChangedElsewhereToOneCraftedToShareItsDigestIsKept) {
    const auto [title, titleThere] = kTextsAlikeUnderAFixedHash[0];
    // Changed before restart, so the run starts from the first title of the pair.
    base[1].title = title;
    restart();
    renameOver(path, changed([&](Library& l) { l[1].title = titleThere; }));

    store->recordUsage(store->prompts.get()[0]);
    run(1s);

    EXPECT_EQ(stored()[1].title, titleThere);
    EXPECT_EQ(store->prompts.get()[1].title, titleThere);
    EXPECT_TRUE(keptBeside().empty());
}

// Their version is empty. The deletion stands on disk, this run's four prompts, with the new use,
// are kept in one copy beside, and that copy's path is printed.
TEST_F(SharedLibraryFileTest, AnEmptyVersionKeepsTheWholeLibraryAsideNamedOnStandardError) {
    renameOver(path, "[]");
    PrintedDataProblems printed;

    store->recordUsage(store->prompts.get()[0]);
    run(1s);

    EXPECT_TRUE(stored().empty()) << "the deletion stands";
    ASSERT_EQ(keptBeside().size(), 1u);
    const Library kept = decodePrompts(contentsOf(keptBeside()[0])).prompts;
    EXPECT_EQ(summary(kept), summary(base));
    EXPECT_EQ(kept[0].usageCount, 1);
    EXPECT_TRUE(
        printed.contains("deleting every prompt, 4 of them in this run's library; kept this run's versions "
                         "of them in " +
                         keptBeside()[0].string()))
        << testing::PrintToString(printed.lines);
}

// For each in-place write case, another writer's version is written in halves, with the second
// half coming before or after the store's save. The library must end with their prompts plus the
// one created here, and no unreadable copy.
TEST_F(SharedLibraryFileTest, ASlowWriterKeepsItsChangeInTheLiveFileWhenItFinishesBeforeOrAfterTheSave) {
    for (const auto& c : kInPlaceWriteCases) {
        SCOPED_TRACE(c.name);
        const std::string theirs = changed([&](Library& l) { l.push_back(makePrompt(env, c.name, "Written slowly")); });
        InPlaceWriter writer(path, theirs);
        if (c.restWrittenBeforeTheSave) writer.writeTheRest();
        const Prompt created = makePrompt(env, std::string("Created while ") + c.name, "Mine");
        store->addPrompt(created);
        run(1s);
        if (!c.restWrittenBeforeTheSave) {
            // The file still holds exactly the first half, so the save did not overwrite a partly
            // written file.
            EXPECT_TRUE(contentsOf(path) == theirs.substr(0, theirs.size() / 2)) << "left to the writer";
            writer.writeTheRest();
            run(2s);
        }

        Library expected = decodePrompts(theirs).prompts;
        expected.push_back(created);
        EXPECT_EQ(summary(stored()), summary(expected));
        for (const auto& entry : fs::directory_iterator(directory)) {
            EXPECT_FALSE(entry.path().filename().string().starts_with("prompts.json.unreadable-")) << entry.path();
        }
    }
}

// A fifo at the library's path is neither read nor replaced; the flush reports the change unsaved
// and says why.
TEST_F(SharedLibraryFileTest, AFifoInPlaceOfTheLibraryIsNeitherReadNorReplaced) {
    fs::remove(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    PrintedDataProblems printed;

    store->addPrompt(makePrompt(env, "Created", "Mine"));
    run(1s);
    // False: the created prompt is still unsaved.
    EXPECT_FALSE(store->flushPendingSave());

    EXPECT_TRUE(fs::is_fifo(path));
    EXPECT_TRUE(printed.contains("(not a regular file); left it as it is")) << testing::PrintToString(printed.lines);
}

}  // namespace
}  // namespace quorvel
