/*
 * Tests DiskLibraryFile, which reads and saves the prompt library's own file, together with
 * PromptPersistenceService and JsonFilePreferences in a real temporary folder. Saves are queued
 * and run in order on another thread. Each save checks whether it is still current and produces
 * its bytes, and it merges when another program has changed the file. Outcomes reach callbacks
 * through the event loop, so tests drain it with runUntilIdle after waitForSaves or waitForWrites.
 * The cases cover moving a library out of preferences.json, links, permissions, leftover
 * temporaries, copies kept aside, and files that other programs rewrite while they are read.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "DiskLibraryFile.h"
#include "JsonFilePreferences.h"
#include "core/library/LibraryTestSupport.h"
#include "library/PromptPersistenceService.h"
#include "support/FileContents.h"
#include "support/InPlaceWriter.h"
#include "support/NestedJson.h"
#include "support/OutsideWrites.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

class DiskLibraryFileTest : public testing::Test {
protected:
    void SetUp() override {
        // The folder is named after the process id so that concurrent test processes do not share
        // files, and it is cleared first in case an earlier run left files behind.
        directory = fs::temp_directory_path() / ("quorvel-library-" + std::to_string(::getpid()));
        fs::remove_all(directory);
        folder = directory / "quorvel";
        fs::create_directories(folder);
    }
    // Removes everything, including any copies kept aside.
    void TearDown() override { fs::remove_all(directory); }

    // Copies of the library set aside as unreadable, recognised by their name prefix.
    std::vector<fs::path> keptAside() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().filename().string().starts_with("prompts.json.unreadable-")) found.push_back(entry.path());
        }
        return found;
    }

    // count prompts titled from "Prompt 0" upward, with displayOrder running from 1 to count.
    std::vector<Prompt> library(int count) {
        std::vector<Prompt> prompts;
        for (int i = 0; i < count; ++i) {
            prompts.push_back(makePrompt(env, "Prompt " + std::to_string(i), "Text {{name}}"));
            prompts.back().displayOrder = i + 1;
        }
        return prompts;
    }

    TestEnvironment env;
    fs::path directory;
    fs::path folder;
};

TEST_F(DiskLibraryFileTest, ALibraryInThePreferencesFileMovesIntoItsOwnReadableFile) {
    // What the previous version wrote: the library base64-encoded inside preferences.json.
    const auto prompts = library(3);
    // The library's readable encoding; the same text is expected in prompts.json after the move.
    const std::string encoded = encodePrompts(prompts).text;
    // Builds a preferences.json that holds a theme and the library, base64-encoded under the
    // entry's data member.
    std::ofstream(folder / "preferences.json")
        << R"({"themeMode":"Dark","com.quorvel.prompts":{"data":")"
        << QByteArray::fromStdString(encoded).toBase64().toStdString() << R"("}})";

    {
        // The inner scope ends these objects' lives after the save and the flush, so both files
        // are final before they are checked.
        JsonFilePreferences preferences(env.loop, folder / "preferences.json");
        DiskLibraryFile file(env.loop, folder / DiskLibraryFile::fileName);
        PromptPersistenceService persistence(preferences, file, env.uuids);
        EXPECT_EQ(persistence.loadPrompts(), prompts);
        persistence.savePrompts(prompts);
        // Returns once the save has ended; runUntilIdle then delivers its callbacks.
        EXPECT_EQ(persistence.waitForWrites(), SaveOutcome::written);
        env.loop.runUntilIdle();
        preferences.flush();
    }

    EXPECT_EQ(contentsOf(folder / "prompts.json"), encoded) << "the library as readable JSON";
    struct stat info {};
    ASSERT_EQ(::stat((folder / "prompts.json").c_str(), &info), 0);
    // The library file is readable and writable by its owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const std::string settings = contentsOf(folder / "preferences.json");
    EXPECT_EQ(settings.find("com.quorvel.prompts"), std::string::npos) << "removed once the file was written";
    EXPECT_NE(settings.find("Dark"), std::string::npos);

    // A fresh start finds the library in prompts.json alone.
    JsonFilePreferences preferences(env.loop, folder / "preferences.json");
    DiskLibraryFile file(env.loop, folder / DiskLibraryFile::fileName);
    PromptPersistenceService persistence(preferences, file, env.uuids);
    EXPECT_EQ(persistence.loadPrompts(), prompts);
}

// Four stored shapes the move must refuse. For each, the entry stays in preferences.json and a
// copy of the settings exactly as they were on disk is kept aside.
TEST_F(DiskLibraryFileTest, ALibraryEntryThatCannotBeDecodedExactlyIsLeftThereAndThePreferencesCopiedByteForByte) {
    const std::string encoded = encodePrompts(library(2)).text;
    std::string base64 = QByteArray::fromStdString(encoded).toBase64().toStdString();
    std::string badCharacter = base64;
    // '*' is outside the base64 alphabet, so decoding cannot succeed.
    badCharacter[base64.size() / 2] = '*';
    const std::vector<std::pair<std::string, std::string>> shapes = {
        {"a plain JSON array", encoded},
        {"data with another member", R"({"data": ")" + base64 + R"(", "comment": "mine"})"},
        {"data holding JSON text", R"({"data": )" + Json(encoded).dump() + "}"},
        {"base64 with a bad character", R"({"data": ")" + badCharacter + R"("})"},
    };
    for (std::size_t index = 0; index < shapes.size(); ++index) {
        const auto& [shape, stored] = shapes[index];
        // Each shape works in its own subfolder, so copies made for one case are never counted in
        // another.
        const fs::path here = folder / std::to_string(index);
        fs::create_directory(here);
        const fs::path settingsFile = here / "preferences.json";
        // Written by hand so that the kept copy can be compared byte for byte with what was on
        // disk.
        const std::string original =
            "{\n    \"themeMode\": \"Dark\",\n    \"com.quorvel.prompts\": " + stored + "\n}\n";
        std::ofstream(settingsFile) << original;
        // Collects the problem reports printed while it lives; one per shape is expected.
        PrintedDataProblems printed;
        {
            JsonFilePreferences preferences(env.loop, settingsFile);
            DiskLibraryFile file(env.loop, here / DiskLibraryFile::fileName);
            PromptPersistenceService persistence(preferences, file, env.uuids);
            // The entry cannot be read, so the load yields no prompts.
            EXPECT_TRUE(persistence.loadPrompts().empty()) << shape;
            // What comes next: the built-ins saved, a setting changed, the program quits.
            persistence.savePrompts(library(1));
            EXPECT_EQ(persistence.waitForWrites(), SaveOutcome::written) << shape;
            env.loop.runUntilIdle();
            preferences.set("themeMode", std::string("Light"));
            // The flush must succeed although the library entry was kept.
            EXPECT_TRUE(preferences.flush()) << shape;
        }

        std::vector<fs::path> copies;
        for (const auto& entry : fs::directory_iterator(here)) {
            if (entry.path().filename().string().starts_with("preferences.json.unreadable-")) {
                copies.push_back(entry.path());
            }
        }
        EXPECT_EQ(printed.lines.size(), 1u) << shape;
        if (copies.size() != 1) {
            ADD_FAILURE() << shape << ": " << copies.size() << " copies";
            continue;
        }
        EXPECT_EQ(contentsOf(copies[0]), original) << shape;
        EXPECT_TRUE(
            printed.contains("(com.quorvel.prompts) is not data that can be read exactly; kept the settings "
                             "as stored in " +
                             copies[0].string()))
            << shape;
        // env is shared across shapes, so the count grows by one each time: 1 after the first
        // shape, 4 after the last.
        EXPECT_EQ(env.logEntriesContaining("is not data that can be read exactly").size(), index + 1) << shape;
        // Compared as parsed JSON, not as bytes: the entry's value must survive the rewrite of
        // preferences.json.
        EXPECT_EQ(parseJson(contentsOf(settingsFile))->at("com.quorvel.prompts"), *parseJson(stored))
            << shape << ": the entry stays as it was";
    }
}

// A save of `bytes` that writes them over another program's version too.
LibraryFile::Save saveOf(std::function<std::string()> produce, std::function<bool()> current = [] { return true; }) {
    // The fields in order are the current check, the producer, a merge that ignores the other
    // program's bytes and answers with freshly produced text, and a final callback that ignores
    // its bool.
    return {std::move(current), produce, [produce](std::string) { return MergeDecision{{}, produce()}; },
            [](bool) {}};
}

using State = FileSaveOutcome::State;

TEST_F(DiskLibraryFileTest, SavesRunInOrderAndWaitingGivesTheLastOutcome) {
    DiskLibraryFile file(env.loop, folder / DiskLibraryFile::fileName);
    std::vector<std::string> ended;
    for (int i = 0; i < 20; ++i) {
        // Each callback records its own index on success, so the order of outcomes shows the order
        // in which the saves ran.
        file.save(saveOf([i] { return std::to_string(i); }), [&ended, i](const FileSaveOutcome& outcome) {
            ended.push_back(outcome.state == State::written ? std::to_string(i) : "failed");
        });
    }
    EXPECT_EQ(file.waitForSaves().state, State::written);
    // The last queued save wins, so the file holds "19".
    EXPECT_EQ(file.read().bytes, "19");
    env.loop.runUntilIdle();
    ASSERT_EQ(ended.size(), 20u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(ended[static_cast<std::size_t>(i)], std::to_string(i));
}

TEST_F(DiskLibraryFileTest, ASaveOutOfDateWhenItsTurnComesIsNotCarriedOut) {
    const fs::path path = folder / DiskLibraryFile::fileName;
    std::ofstream(path) << "[]";
    DiskLibraryFile file(env.loop, path);
    file.read();
    // producing tells the test that the first save's producer has started; release holds that
    // producer until the second save has gone out of date.
    std::promise<void> producing;
    std::promise<void> release;
    // Atomic because the second save's current check runs on the saving thread.
    std::atomic<bool> secondIsCurrent = true;
    std::vector<State> ended;
    const auto record = [&ended](const FileSaveOutcome& outcome) { ended.push_back(outcome.state); };

    // The first save is under way when the second goes out of date.
    file.save(saveOf([&] {
                  producing.set_value();
                  release.get_future().wait();
                  return std::string("[1]");
              }),
              record);
    file.save(saveOf([] { return std::string("[2]"); }, [&] { return secondIsCurrent.load(); }), record);
    producing.get_future().wait();
    secondIsCurrent = false;
    release.set_value();
    // A third save, queued after the stale one, shows that the queue carries on.
    file.save(saveOf([] { return std::string("[3]"); }), record);
    EXPECT_EQ(file.waitForSaves().state, State::written);
    env.loop.runUntilIdle();

    // The second save's check answers false when its turn comes, so it ends superseded without
    // writing, and the third save's bytes are the ones on disk.
    EXPECT_EQ(ended, (std::vector<State>{State::written, State::superseded, State::written}));
    EXPECT_EQ(contentsOf(path), "[3]");
}

TEST_F(DiskLibraryFileTest, ASaveThatCannotBeDoneIsToldWithItsReason) {
    // A plain file stands where the folder should be, so the save cannot create its file.
    std::ofstream(directory / "not-a-folder") << "x";
    DiskLibraryFile file(env.loop, directory / "not-a-folder" / DiskLibraryFile::fileName);
    FileSaveOutcome ended;
    file.save(saveOf([] { return std::string("[]"); }), [&](const FileSaveOutcome& outcome) { ended = outcome; });
    EXPECT_EQ(file.waitForSaves().state, State::failed);
    env.loop.runUntilIdle();
    EXPECT_EQ(ended.state, State::failed);
    // The failure carries a reason that can be shown.
    EXPECT_FALSE(ended.reason.empty());
}

TEST_F(DiskLibraryFileTest, ALinkIsWrittenThroughToItsTargetAndStaysALink) {
    const fs::path dotfiles = directory / "dotfiles";
    fs::create_directories(dotfiles);
    std::ofstream(dotfiles / "prompts.json") << "[]";
    // prompts.json is a symbolic link into another folder.
    fs::create_symlink(dotfiles / "prompts.json", folder / "prompts.json");

    DiskLibraryFile file(env.loop, folder / DiskLibraryFile::fileName);
    EXPECT_EQ(file.read().bytes, "[]");
    file.save(saveOf([] { return std::string("[1]"); }), [](const FileSaveOutcome&) {});
    EXPECT_EQ(file.waitForSaves().state, State::written);
    // The save changed the target's contents and left the link in place.
    EXPECT_TRUE(fs::is_symlink(folder / "prompts.json"));
    EXPECT_EQ(contentsOf(dotfiles / "prompts.json"), "[1]");
}

TEST_F(DiskLibraryFileTest, TemporaryFilesOfAnInterruptedWriteAreRemovedAtStartAndCopiesKept) {
    // A temporary of the kind an interrupted save would leave, next to a good library.
    std::ofstream(folder / "prompts.json.saving-Ab12Cd") << "[half a library";
    std::ofstream(folder / "prompts.json") << "[]";

    DiskLibraryFile file(env.loop, folder / DiskLibraryFile::fileName);
    file.read();
    std::string error;
    // Two copies under the same tag get distinct paths, each holding its own bytes.
    const auto first = file.keepCopy("one", "unreadable", error);
    const auto second = file.keepCopy("two", "unreadable", error);

    ASSERT_TRUE(first && second) << error;
    EXPECT_NE(*first, *second);
    EXPECT_EQ(contentsOf(*first), "one");
    EXPECT_EQ(contentsOf(*second), "two");
    // The temporary is gone once the file has been opened and read, while the library itself is
    // untouched.
    EXPECT_FALSE(fs::exists(folder / "prompts.json.saving-Ab12Cd"));
    EXPECT_EQ(contentsOf(folder / "prompts.json"), "[]");
}

TEST_F(DiskLibraryFileTest, AReadOnlyFileOrFolderIsToldAndItsTemporariesLeftAlone) {
    const struct {
        const char* name;
        fs::perms fileMode;
        fs::perms folderMode;
        bool readOnly;
    } cases[] = {
        {"file 0400", fs::perms(0400), fs::perms(0700), true},
        {"folder 0500", fs::perms(0600), fs::perms(0500), true},
        {"writable", fs::perms(0600), fs::perms(0700), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(folder / "prompts.json") << "[]";
        std::ofstream(folder / "prompts.json.saving-Ab12Cd") << "[half";
        fs::permissions(folder / "prompts.json", c.fileMode);
        fs::permissions(folder, c.folderMode);

        DiskLibraryFile file(env.loop, folder / DiskLibraryFile::fileName);
        file.read();
        EXPECT_EQ(file.isReadOnly(), c.readOnly);
        // The leftover temporary is removed only when the file can be written.
        EXPECT_EQ(fs::exists(folder / "prompts.json.saving-Ab12Cd"), c.readOnly);
        // Opening and reading change neither mode.
        EXPECT_EQ(fs::status(folder / "prompts.json").permissions(), c.fileMode);
        EXPECT_EQ(fs::status(folder).permissions(), c.folderMode);

        // Restores the modes so the next case can write the files and TearDown can remove them.
        fs::permissions(folder, fs::perms(0700));
        fs::permissions(folder / "prompts.json", fs::perms(0600));
        fs::remove(folder / "prompts.json.saving-Ab12Cd");
    }
}

TEST_F(DiskLibraryFileTest, AMissingFileAndAnUnreadableOneAreToldApart) {
    DiskLibraryFile missing(env.loop, folder / DiskLibraryFile::fileName);
    EXPECT_EQ(missing.read().state, LibraryFile::Contents::State::missing);
    fs::create_directories(folder / "folder-at-its-place");
    // A folder at the file's path is reported as unreadable, with an error, rather than as
    // missing.
    DiskLibraryFile unreadable(env.loop, folder / "folder-at-its-place");
    const auto contents = unreadable.read();
    EXPECT_EQ(contents.state, LibraryFile::Contents::State::unreadable);
    EXPECT_FALSE(contents.error.empty());
}

TEST_F(DiskLibraryFileTest, ALibraryNestedFarBeyondTheBoundIsLeftAsItIsAndKeptAsideByteForByteAtQuit) {
    const fs::path path = folder / DiskLibraryFile::fileName;
    const std::string stored = encodePrompts(library(1)).text;
    // Drops the last two characters of the one-prompt array, its closing "}]", adds a member
    // holding 100000 nested arrays, and closes the array again, so the prompt nests far beyond the
    // bound.
    const std::string deep = stored.substr(0, stored.size() - 2) + R"(,"newer":)" + nestedArrays(100000) + "}]";
    std::ofstream(path, std::ios::binary) << deep;
    PrintedDataProblems printed;
    DiskLibraryFile file(env.loop, path);
    PromptPersistenceService persistence(env.preferences, file, env.uuids);

    EXPECT_TRUE(persistence.loadPrompts().empty());
    ASSERT_EQ(printed.lines.size(), 1u);
    // The problem names the first prompt, [0], and the file is left untouched on load.
    EXPECT_TRUE(printed.contains("(" + tooDeeplyNestedProblem() + " at [0]); left it as it is")) << printed.lines[0];
    // Nothing is set aside at load.
    EXPECT_TRUE(keptAside().empty());
    persistence.savePrompts(std::make_shared<const std::vector<Prompt>>(library(2)), {}, 0, true);
    EXPECT_EQ(persistence.waitForWrites(), SaveOutcome::written);

    const auto copies = keptAside();
    ASSERT_EQ(copies.size(), 1u);
    // The save over the deep file first keeps that file aside with its bytes unchanged.
    EXPECT_TRUE(contentsOf(copies[0]) == deep);
}

TEST_F(DiskLibraryFileTest, WhatWasReadStaysAsReadWhenAnotherProcessTruncatesTheFile) {
    const fs::path path = folder / DiskLibraryFile::fileName;
    const std::string stored = encodePrompts(library(500)).text;
    std::ofstream(path, std::ios::binary) << stored;
    DiskLibraryFile file(env.loop, path);

    const LibraryFile::Contents contents = file.read();
    // Another program shortens the file in place while the library is being parsed.
    ASSERT_EQ(::truncate(path.c_str(), 0), 0);
    EXPECT_EQ(contents.state, LibraryFile::Contents::State::read);
    // The returned contents still hold every byte as it was read.
    EXPECT_TRUE(contents.bytes == stored) << "the bytes read hold the library as it was";
}

TEST_F(DiskLibraryFileTest, ALibraryRewrittenInPlaceWhileItLoadsIsNeverSavedOverAndReplacesTheDefaults) {
    const fs::path path = folder / DiskLibraryFile::fileName;
    const std::vector<Prompt> users = library(200);
    const std::string full = encodePrompts(users).text;
    const std::vector<Prompt> defaults = library(25);
    // Each case in kInPlaceWriteCases says whether the writer finishes before the save or after
    // it.
    for (const auto& c : kInPlaceWriteCases) {
        SCOPED_TRACE(c.name);
        std::ofstream(path, std::ios::binary) << full;
        PrintedDataProblems printed;
        // From here until writeTheRest, the file holds only part of the library.
        InPlaceWriter writer(path, full);

        DiskLibraryFile file(env.loop, path);
        PromptPersistenceService persistence(env.preferences, file, env.uuids);
        EXPECT_TRUE(persistence.loadPrompts().empty()) << "half a library cannot be read";
        EXPECT_TRUE(printed.contains("left it as it is"));
        // What the store does with an empty library: the built-in prompts, its own, saved at once.
        persistence.startedWith(defaults);
        if (c.restWrittenBeforeTheSave) writer.writeTheRest();
        persistence.savePrompts(defaults);
        const SaveOutcome outcome = persistence.waitForWrites();
        env.loop.runUntilIdle();
        if (!c.restWrittenBeforeTheSave) {
            // The save is held back for the unfinished writer, and the file is left as that writer
            // leaves it.
            EXPECT_EQ(outcome, SaveOutcome::waitForWriter);
            writer.writeTheRest();
            EXPECT_TRUE(contentsOf(path) == full) << "never written over";
            // The retry of the save.
            persistence.savePrompts(defaults);
            // Once the writer is done, the retry merges with the whole library.
            EXPECT_EQ(persistence.waitForWrites(), SaveOutcome::merged);
            env.loop.runUntilIdle();
        } else {
            EXPECT_EQ(outcome, SaveOutcome::merged);
        }

        // The merge leaves exactly the user's 200 prompts: none of the 25 defaults is added and
        // none of the user's is removed.
        EXPECT_EQ(decodePrompts(contentsOf(path)).prompts, users) << "the user's, none deleted, no default added";
        EXPECT_TRUE(keptAside().empty());
    }
}

TEST_F(DiskLibraryFileTest, ALibraryBehindAByteOrderMarkKeepsEveryMemberWhetherReadAtStartOrMerged) {
    const fs::path path = folder / DiskLibraryFile::fileName;
    // A member not modelled, spaced as its writer chose.
    const std::string member = R"({"rev": 3, "by": "phone"})";
    // A UTF-8 byte order mark ahead of a one-prompt array whose prompt carries members the model
    // does not know.
    std::string stored = "\xEF\xBB\xBF" + dumpJson(Json::array({storedWithUnknownMembers(env, "Synced")}));
    // Inserts x-sync just after "[{", as the prompt's first member, with its own spacing.
    stored.insert(stored.find("[{") + 2, R"("x-sync": )" + member + ",");
    for (const bool atStart : {true, false}) {
        SCOPED_TRACE(atStart ? "read at start" : "renamed over the file and merged");
        // In the first pass the file holds the library when loaded. In the second it holds an
        // empty array, and the library arrives by rename after the load.
        writeInPlace(path, atStart ? stored : "[]");
        PrintedDataProblems printed;
        DiskLibraryFile file(env.loop, path);
        PromptPersistenceService persistence(env.preferences, file, env.uuids);
        std::vector<Prompt> prompts = persistence.loadPrompts();
        // The file is replaced after the load, so the next save must merge with it.
        if (!atStart) renameOver(path, stored);
        // A use of a prompt, in the library read at start or merged.
        if (atStart) ++prompts.at(0).usageCount;

        persistence.savePrompts(prompts);
        EXPECT_EQ(persistence.waitForWrites(), atStart ? SaveOutcome::written : SaveOutcome::merged);
        env.loop.runUntilIdle();

        const auto written = parseJson(contentsOf(path));
        ASSERT_TRUE(written) << contentsOf(path);
        // The unknown member appears with its spacing unchanged.
        EXPECT_NE(contentsOf(path).find(R"("x-sync":)" + member), std::string::npos) << "byte for byte";
        EXPECT_TRUE(printed.lines.empty()) << printed.lines.front();
        EXPECT_TRUE(keptAside().empty());
    }
}

// Another program writing `file` in place in two halves, the second a moment after `start` began reading.
template <typename Start>
void startWhileWritten(const fs::path& file, const std::string& text, Start start) {
    writeInPlace(file, text);
    InPlaceWriter writer(file, text);
    // Finishes the write on its own thread 300 ms after start begins.
    auto finished = std::async(std::launch::async, [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        writer.writeTheRest();
    });
    start();
    // Waits for that thread before writer leaves scope, since the thread uses writer by reference.
    finished.wait();
}

TEST_F(DiskLibraryFileTest, BothFilesFinishedByTheirWritersSoonAfterStartAreReadWhole) {
    PrintedDataProblems printed;
    const std::vector<Prompt> users = library(200);
    startWhileWritten(folder / DiskLibraryFile::fileName, encodePrompts(users).text, [&] {
        DiskLibraryFile file(env.loop, folder / DiskLibraryFile::fileName);
        PromptPersistenceService persistence(env.preferences, file, env.uuids);
        // The load sees the whole library, not the part that stood when it began.
        EXPECT_EQ(persistence.loadPrompts(), users);
    });
    startWhileWritten(folder / "preferences.json", R"({"themeMode": "Dark", "hasCompletedOnboarding": true})", [&] {
        JsonFilePreferences preferences(env.loop, folder / "preferences.json");
        EXPECT_EQ(preferences.string("themeMode"), "Dark");
        EXPECT_EQ(preferences.boolean("hasCompletedOnboarding"), true);
    });

    EXPECT_TRUE(printed.lines.empty()) << printed.lines.front();
    // Exactly prompts.json and preferences.json remain, with no temporaries and no copies.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2) << "nothing kept aside";
}

}  // namespace
}  // namespace quorvel
