#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>

#include "DiskLibraryFile.h"
#include "core/library/LibraryTestSupport.h"
#include "library/PromptStore.h"
#include "support/InPlaceWriter.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Library = std::vector<Prompt>;

std::string contentsOf(const fs::path& file) {
    std::ifstream input(file, std::ios::binary);
    std::stringstream text;
    text << input.rdbuf();
    return text.str();
}

struct stat statusOf(const fs::path& file) {
    struct stat info {};
    EXPECT_EQ(::stat(file.c_str(), &info), 0) << file;
    return info;
}

void writeInPlace(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// A sync tool's way: a new file written beside the library and renamed over it.
void renameOver(const fs::path& file, const std::string& text) {
    const fs::path incoming = file.string() + ".incoming";
    writeInPlace(incoming, text);
    fs::rename(incoming, file);
}

// `touch -r`, `cp -p` and `rsync --inplace -t`: the modification time put back.
void writeKeepingTheModificationTime(const fs::path& file, const std::string& text) {
    const struct stat before = statusOf(file);
    writeInPlace(file, text);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

// Each prompt as "title: content", in any order.
std::multiset<std::string> summary(const Library& prompts) {
    std::multiset<std::string> lines;
    for (const Prompt& prompt : prompts) lines.insert(prompt.title + ": " + prompt.content);
    return lines;
}

// The store over a real library file, as the program runs it, on the virtual clock.
class SharedLibraryFileTest : public testing::Test {
protected:
    void SetUp() override {
        directory = fs::temp_directory_path() / ("quorvel-shared-library-" + std::to_string(::getpid()));
        fs::remove_all(directory);
        fs::create_directories(directory);
        path = directory / DiskLibraryFile::fileName;
        for (const char* title : {"A", "B", "C", "D"}) {
            base.push_back(makePrompt(env, title, "My own text"));
            base.back().displayOrder = static_cast<std::int64_t>(base.size());
        }
        writeInPlace(path, PromptPersistenceService::encodePrompts(base).text);
        env.preferences.set(std::string(PromptPersistenceService::defaultsVersionKey), PromptStore::kDefaultsVersion);
        file.emplace(env.loop, path);
        store = std::make_unique<PromptStore>(env.loop, env.clock, env.uuids, env.preferences, *file, builtIns);
        run(1s);
    }
    void TearDown() override {
        store.reset();
        file.reset();
        fs::remove_all(directory);
    }

    // Lets the virtual time pass, the writes end and their completions run, in turn.
    void run(std::chrono::milliseconds time) {
        for (auto step = 0ms; step < time; step += 100ms) {
            env.loop.advance(100ms);
            file->waitForSaves();
            env.loop.runUntilIdle();
        }
    }

    Library stored() { return PromptPersistenceService::decodePrompts(contentsOf(path)).prompts; }

    std::string changed(const std::function<void(Library&)>& change) {
        Library prompts = stored();
        change(prompts);
        return PromptPersistenceService::encodePrompts(prompts).text;
    }

    TestEnvironment env;
    BuiltInPrompts builtIns{env.uuids, env.clock};
    fs::path directory;
    fs::path path;
    Library base;
    std::optional<DiskLibraryFile> file;
    std::unique_ptr<PromptStore> store;
};

TEST_F(SharedLibraryFileTest, AnUnchangedLibraryIsNotWrittenAgain) {
    const struct stat started = statusOf(path);
    run(10s);
    store->recordUsage(store->prompts.get()[0]);
    store->prompts.modify([](Library& prompts) { prompts[0].usageCount -= 1; });
    store->prompts.modify([&](Library& prompts) { prompts[0].lastUsedDate = base[0].lastUsedDate; });
    run(1s);
    EXPECT_TRUE(store->flushPendingSave());

    const struct stat after = statusOf(path);
    EXPECT_EQ(after.st_ino, started.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, started.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_ctim.tv_nsec, started.st_ctim.tv_nsec);
}

TEST_F(SharedLibraryFileTest, EachOutsideChangeIsMergedWithAPromptCreatedHere) {
    const struct {
        const char* name;
        std::function<void(Library&)> change;
        std::function<void(const fs::path&, const std::string&)> write;
    } cases[] = {
        {"a rename-over adding a prompt",
         [&](Library& l) { l.push_back(makePrompt(env, "Synced", "From another machine")); }, renameOver},
        {"an in-place rewrite editing a prompt", [](Library& l) { l[1].content = "Edited elsewhere"; }, writeInPlace},
        {"deleting a prompt", [](Library& l) { l.erase(l.begin() + 2); }, renameOver},
        {"touch", [](Library&) {},
         [](const fs::path& file, const std::string&) {
             ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), nullptr, 0), 0);
         }},
        {"a same-size edit with the modification time put back", [](Library& l) { l[1].content = "My own tex!"; },
         writeKeepingTheModificationTime},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string theirs = changed(c.change);
        c.write(path, theirs);
        Prompt created = makePrompt(env, std::string("Created after ") + c.name, "Mine");

        store->addPrompt(created);
        run(1s);

        Library expected = PromptPersistenceService::decodePrompts(theirs).prompts;
        expected.push_back(created);
        EXPECT_EQ(summary(store->prompts.get()), summary(expected));
        EXPECT_EQ(summary(stored()), summary(expected));
    }
}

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
            EXPECT_TRUE(contentsOf(path) == theirs.substr(0, theirs.size() / 2)) << "left to the writer";
            writer.writeTheRest();
            run(2s);
        }

        Library expected = PromptPersistenceService::decodePrompts(theirs).prompts;
        expected.push_back(created);
        EXPECT_EQ(summary(stored()), summary(expected));
        for (const auto& entry : fs::directory_iterator(directory)) {
            EXPECT_FALSE(entry.path().filename().string().starts_with("prompts.json.unreadable-")) << entry.path();
        }
    }
}

TEST_F(SharedLibraryFileTest, AFifoInPlaceOfTheLibraryIsNeitherReadNorReplaced) {
    fs::remove(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    PrintedDataProblems printed;

    store->addPrompt(makePrompt(env, "Created", "Mine"));
    run(1s);
    EXPECT_FALSE(store->flushPendingSave());

    EXPECT_TRUE(fs::is_fifo(path));
    EXPECT_TRUE(printed.contains("(not a regular file); left it as it is"))
        << testing::PrintToString(printed.lines);
}

}  // namespace
}  // namespace quorvel
