/*
 * Tests SharedFile, which reads a JSON file other programs may also write and saves by renaming a
 * new file in. When the file at the path has changed since it was last read or written, it merges
 * instead. A replacement read() for the whole test program records whether the watched file was
 * read through a non-blocking descriptor. startAfresh writes the known bytes into a per-test
 * folder and builds and reads a SharedFile. save() offers kOurs and a merge callback that records
 * what it was given and returns mergeOf(theirs). Table-driven cases set up what other programs
 * leave at the path, then check the outcome state, the bytes left, whether merge ran and whether
 * the inode changed.
 */
#include "files/SharedFile.h"

#include "PosixFileSystem.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "fakes/TestEnvironment.h"
#include "support/Fifo.h"
#include "support/OutsideWrites.h"

namespace quorvel {
namespace {

// The inode of the file whose reads a test watches, and whether one of them found its
// descriptor non-blocking (see read() below).
std::atomic<ino_t> watchedInode{0};
// Atomic because read() may be called from any thread.
std::atomic<bool> nonBlockingRead{false};

}  // namespace
}  // namespace quorvel

// Every read() of the test program, passed on to the system call: a read of the watched
// file notes whether its descriptor was non-blocking, which a regular file on a local file
// system does not show otherwise.
extern "C" ssize_t read(int fd, void* buffer, size_t count) {
    // Zero means no file is watched, and no extra system calls are made.
    if (const ino_t watched = quorvel::watchedInode.load()) {
        struct stat info {};
        // F_GETFL returns the open-file flags; a set O_NONBLOCK bit marks the read.
        if (::fstat(fd, &info) == 0 && info.st_ino == watched && (::fcntl(fd, F_GETFL) & O_NONBLOCK) != 0) {
            quorvel::nonBlockingRead = true;
        }
    }
    // Calling read here would call this function again, so the system call is made directly.
    return ::syscall(SYS_read, fd, buffer, count);
}

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using State = FileSaveOutcome::State;

// As many bytes each, so that an edit in place with the time put back keeps the size too.
const std::string kKnown = R"({"note": "AAAA"})";
const std::string kTheirs = R"({"note": "BBBB"})";
const std::string kOurs = R"({"note": "ours"})";

// What the tests' merges write over another program's bytes: JSON, as every save writes.
std::string mergeOf(const std::string& theirs) { return R"({"merged with": )" + theirs + "}"; }

// The bytes of the regular file at `file`, none when there is none (never opening anything else).
std::optional<std::string> regularFileContents(const fs::path& file) {
    std::error_code error;
    // The error_code overload returns false instead of throwing when nothing is there. It follows
    // links, so a link to a regular file is read, while a FIFO or folder is never opened.
    if (!fs::is_regular_file(file, error)) return std::nullopt;
    std::ifstream input(file, std::ios::binary);
    std::stringstream text;
    text << input.rdbuf();
    return text.str();
}

std::optional<ino_t> inodeOf(const fs::path& file) {
    struct stat info {};
    // lstat gives the link's own inode for a symbolic link; with nothing at the path there is
    // none.
    if (::lstat(file.c_str(), &info) != 0) return std::nullopt;
    return info.st_ino;
}

class SharedFileTest : public testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep parallel runs and separate tests out of each other's
        // folders.
        directory = fs::temp_directory_path() / ("quorvel-shared-file-" + std::to_string(::getpid()) + "-" +
                                                 testing::UnitTest::GetInstance()->current_test_info()->name());
        path = directory / "shared.json";
        startAfresh();
        // Data problem lines are captured instead of printed, so tests can count them.
        setDataProblemOutput([this](const std::string& line) { reported.push_back(line); });
    }
    void TearDown() override {
        setDataProblemOutput(nullptr);
        // Restores write permission the "folder 0500" case may have removed; otherwise remove_all
        // could not delete the entries.
        fs::permissions(directory, fs::perms::owner_all);
        fs::remove_all(directory);
    }

    // The folder with the known file alone, read at start.
    void startAfresh() {
        fs::remove_all(directory);
        fs::create_directories(directory);
        writeInPlace(path, kKnown);
        // emplace destroys any previous SharedFile, so each case starts from its own read.
        file.emplace(PosixFileSystem::shared(), path, LogCategory::settings);
        // The read at start records kKnown as the version later saves compare against.
        const SharedFile::Read read = file->readAtStart();
        ASSERT_EQ(read.state, SharedFile::Read::State::read);
        ASSERT_EQ(read.bytes, kKnown);
        mergedWith.clear();
        reported.clear();
    }

    // Saves `ours`; another program's bytes are merged by `action`, into mergeOf(theirs).
    FileSaveOutcome save(MergeDecision::Action action = MergeDecision::Action::write, const std::string& ours = kOurs) {
        // The merge callback records each call, so tests can tell how often and with what bytes a
        // save merged.
        return file->save([&] { return ours; },
                          [&](std::string theirs) {
                              mergedWith.emplace_back(theirs);
                              return MergeDecision{action, mergeOf(theirs)};
                          });
    }

    // Used to find the copies a save keeps aside next to the file.
    std::vector<fs::path> filesStartingWith(const std::string& prefix) const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(directory)) {
            if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
        }
        return found;
    }

    TestEnvironment env;
    fs::path directory;
    fs::path path;
    // Optional so startAfresh can rebuild it; fifo is optional so removeFifo can destroy it.
    std::optional<SharedFile> file;
    std::optional<Fifo> fifo;
    // What merge was called with.
    std::vector<std::string> mergedWith;
    // The lines printed on standard error for data problems.
    std::vector<std::string> reported;
};

TEST_F(SharedFileTest, ASaveFollowsWhatIsAtThePathAndGoesOnOnceAnObstacleIsGone) {
    const fs::path unmounted = directory / "unmounted";
    const std::string merged = mergeOf(kTheirs);
    // What other programs leave at the path,
    const auto nothing = [] {};
    // Null times set both to now: the bytes stay kKnown and the save still writes.
    const auto touch = [&] { ::utimensat(AT_FDCWD, path.c_str(), nullptr, 0); };
    const auto copyKnown = [&] { renameOver(path, kKnown); };
    const auto copyOurs = [&] { renameOver(path, kOurs); };
    const auto copyTheirs = [&] { renameOver(path, kTheirs); };
    // The size and modification time stay as they were, yet the save still merges.
    const auto editTheirs = [&] { writeKeepingTheModificationTime(path, kTheirs); };
    const auto remove = [&] { fs::remove(path); };
    const auto folder = [&] {
        fs::remove(path);
        fs::create_directory(path);
    };
    const auto putFifo = [&] {
        fs::remove(path);
        fifo.emplace(path);
    };
    const auto linkLoop = [&] {
        fs::remove(path);
        // A link named after itself, so resolving it loops.
        fs::create_symlink(path.filename(), path);
    };
    const auto linkToShare = [&] {
        fs::remove(path);
        // Points into a folder that does not exist until mount creates it.
        fs::create_symlink(unmounted / "shared.json", path);
    };
    const auto fileReadOnly = [&] { fs::permissions(path, fs::perms(0400)); };
    const auto folderReadOnly = [&] { fs::permissions(directory, fs::perms(0500)); };
    // and how they take an obstacle away again.
    const auto folderToTheirs = [&] {
        fs::remove(path);
        writeInPlace(path, kTheirs);
    };
    const auto removeFifo = [&] {
        fifo.reset();
        fs::remove(path);
    };
    const auto linkToKnown = [&] {
        fs::remove(path);
        writeInPlace(path, kKnown);
    };
    const auto mount = [&] { fs::create_directory(unmounted); };
    const auto fileWritable = [&] { fs::permissions(path, fs::perms(0600)); };
    const auto folderWritable = [&] { fs::permissions(directory, fs::perms::owner_all); };
    struct Saved {
        State state;
        std::optional<std::string> holds = std::nullopt;  // the regular file at the path afterwards, if any
    };
    const struct {
        const char* name;
        std::function<void()> put;
        Saved saved;
        bool writtenHere;  // whether the save renamed a new file in
        bool removedElsewhere = false;
        std::function<void()> clear = nullptr;  // takes an obstacle away before a second save
        Saved savedAfterwards = {};             // holding kOurs unless it says otherwise
    } cases[] = {
        {"the known file", nothing, {State::written, kOurs}, true},
        {"touched", touch, {State::written, kOurs}, true},
        {"the same bytes copied over", copyKnown, {State::written, kOurs}, true},
        {"the produced bytes", copyOurs, {State::written, kOurs}, false},
        {"another program's bytes", copyTheirs, {State::merged, merged}, true},
        {"another program's bytes in place, the time put back", editTheirs, {State::merged, merged}, true},
        {"removed", remove, {State::written, kOurs}, true, true},
        {"a folder", folder, {State::refused, {}}, false, false, folderToTheirs, {State::merged, merged}},
        {"a FIFO", putFifo, {State::refused, {}}, false, false, removeFifo, {State::written}},
        {"a symbolic-link loop", linkLoop, {State::refused, {}}, false, false, linkToKnown, {State::written}},
        {"a link into no folder", linkToShare, {State::refused, {}}, false, false, mount, {State::written}},
        {"file 0400", fileReadOnly, {State::readOnly, kKnown}, false, false, fileWritable, {State::written}},
        {"folder 0500", folderReadOnly, {State::readOnly, kKnown}, false, false, folderWritable, {State::written}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        c.put();
        // An inode that differs after the save means a new file was renamed in; "the produced
        // bytes" keeps its inode because the path already holds kOurs.
        const auto before = inodeOf(path);

        const FileSaveOutcome outcome = save();
        EXPECT_EQ(outcome.state, c.saved.state) << outcome.reason;
        EXPECT_EQ(regularFileContents(path), c.saved.holds);
        // Merge runs exactly when the outcome is merged.
        EXPECT_EQ(mergedWith.empty(), c.saved.state != State::merged);
        EXPECT_EQ(inodeOf(path) != before, c.writtenHere);
        EXPECT_EQ(outcome.removedElsewhere, c.removedElsewhere);
        // Only a refusal carries a reason.
        EXPECT_EQ(outcome.reason.empty(), c.saved.state != State::refused) << outcome.reason;
        EXPECT_FALSE(fs::exists(unmounted)) << "no folder is made through a link";
        if (!c.clear) continue;

        c.clear();
        // Noted before the second save, which must write through a link rather than replace it.
        const bool link = fs::is_symlink(path);
        const FileSaveOutcome afterwards = save();
        EXPECT_EQ(afterwards.state, c.savedAfterwards.state) << afterwards.reason;
        // A case that names no bytes expects kOurs.
        EXPECT_EQ(regularFileContents(path), c.savedAfterwards.holds.value_or(kOurs));
        EXPECT_EQ(fs::is_symlink(path), link) << "a link is written through";
    }
}

TEST_F(SharedFileTest, WhatTheMergeDecidesIsDoneAndAFileKeptAsideIsStillWritten) {
    const struct {
        const char* name;
        MergeDecision::Action action;
        State state;
        std::string holds;
        bool keptAside;
    } cases[] = {
        {"write", MergeDecision::Action::write, State::merged, mergeOf(kTheirs), false},
        {"wait for the writer", MergeDecision::Action::waitForWriter, State::waitForWriter, kTheirs, false},
        {"keep aside and write", MergeDecision::Action::keepAsideAndWrite, State::written, mergeOf(kTheirs), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        renameOver(path, kTheirs);

        // Another program's bytes are at the path, so each save merges once and then does what the
        // decision says.
        const FileSaveOutcome outcome = save(c.action);
        EXPECT_EQ(outcome.state, c.state) << outcome.reason;
        EXPECT_EQ(regularFileContents(path), c.holds);
        EXPECT_EQ(mergedWith, std::vector<std::string>{kTheirs}) << "merged once";
        const auto aside = filesStartingWith("shared.json.unreadable-");
        // keepAsideAndWrite leaves one copy named shared.json.unreadable-… holding the other
        // program's bytes, and its outcome is written, not merged.
        ASSERT_EQ(aside.size(), c.keptAside ? 1u : 0u);
        ASSERT_EQ(outcome.keptAside.has_value(), c.keptAside);
        if (c.keptAside) {
            EXPECT_EQ(*outcome.keptAside, aside[0].string());
            EXPECT_EQ(regularFileContents(aside[0]), kTheirs);
        }
    }
}

TEST_F(SharedFileTest, WhatAnotherProgramDoesWhileAVersionIsMergedIsNeverWrittenOver) {
    // As many bytes as kTheirs, so that an edit in place with the time put back keeps the size too.
    const std::string later = R"({"note": "CCCC"})";
    const struct {
        const char* name;
        std::function<void()> meanwhile;
        std::vector<std::string> merged;
        std::optional<std::string> holds;
        bool removedElsewhere;
    } cases[] = {
        {"saved again by rename", [&] { renameOver(path, later); }, {kTheirs, later}, mergeOf(later), false},
        // The status-change time of the second name made here hides nothing done after it.
        {"kept aside here, then edited in place with the time put back",
         [&] {
             std::string error;
             ASSERT_TRUE(file->keepAside(error)) << error;
             writeKeepingTheModificationTime(path, later);
         },
         {kTheirs, later},
         mergeOf(later),
         false},
        {"removed", [&] { fs::remove(path); }, {kTheirs}, mergeOf(kTheirs), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        renameOver(path, kTheirs);

        const FileSaveOutcome outcome =
            file->save([] { return kOurs; },
                       [&](std::string theirs) {
                           mergedWith.emplace_back(theirs);
                           // Only the first merge changes the file, so the save merges again with
                           // the later bytes rather than writing over them. After "removed" there
                           // is nothing new to merge, so it writes the first merge.
                           if (mergedWith.size() == 1) c.meanwhile();
                           return MergeDecision{MergeDecision::Action::write, mergeOf(theirs)};
                       });

        EXPECT_EQ(outcome.state, State::merged) << "what is written is a merge";
        EXPECT_EQ(outcome.removedElsewhere, c.removedElsewhere);
        EXPECT_EQ(mergedWith, c.merged);
        EXPECT_EQ(regularFileContents(path), c.holds);
    }
}

TEST_F(SharedFileTest, AtStartOnlyTemporariesNoProgramIsWritingAreRemoved) {
    const fs::path leftover = directory / "shared.json.saving-Ab12Cd";
    const fs::path beingWritten = directory / "shared.json.saving-Zz98Yx";
    writeInPlace(leftover, "{\"half\": ");
    writeInPlace(beingWritten, "{\"half\": ");
    // Another program's save, holding its temporary locked through a descriptor of its own.
    const int writer = ::open(beingWritten.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);

    // Reading at start removes only temporaries with no lock held.
    SharedFile(PosixFileSystem::shared(), path, LogCategory::settings).readAtStart();
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_TRUE(fs::exists(beingWritten));

    ::close(writer);
    SharedFile(PosixFileSystem::shared(), path, LogCategory::settings).readAtStart();
    EXPECT_FALSE(fs::exists(beingWritten)) << "a leftover once its writer is gone";
}

TEST_F(SharedFileTest, ARegularFileIsReadWithADescriptorThatBlocks) {
    // Watched only for this read, and reset afterwards so later reads are not checked.
    watchedInode = *inodeOf(path);
    nonBlockingRead = false;
    const SharedFile::Read read = SharedFile(PosixFileSystem::shared(), path, LogCategory::settings).readAtStart();
    watchedInode = 0;

    EXPECT_EQ(read.bytes, kKnown);
    EXPECT_FALSE(nonBlockingRead);
}

TEST_F(SharedFileTest, AFileWithOtherHardLinksIsSaidOnceToBecomeAFileOfItsOwn) {
    const std::string said = path.string() +
                             " has other hard links; saving replaces it with a file of its own, so they keep the old "
                             "version. Share it through a symbolic link instead";
    const struct {
        const char* name;
        bool keptAsideHere;
    } cases[] = {{"another name the user gave it", false}, {"a second name kept aside here", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        // Counted before, because the log may hold entries from earlier cases.
        const std::size_t loggedBefore = env.logEntriesContaining(said).size();
        const fs::path other = directory / "elsewhere.json";
        std::string error;
        if (c.keptAsideHere) {
            // A second name SharedFile makes itself is not reported.
            ASSERT_TRUE(file->keepAside(error)) << error;
        } else {
            fs::create_hard_link(path, other);
        }
        EXPECT_EQ(save().state, State::written);
        EXPECT_EQ(reported.size(), c.keptAsideHere ? 0u : 1u);
        if (!c.keptAsideHere) {
            // The save renamed a new file over the path, so the other name still holds the old
            // bytes.
            EXPECT_EQ(regularFileContents(other), kKnown) << "the other name keeps its version";
        }

        fs::remove(other);
        // Linked again to the now-saved kOurs. A new link changes no bytes, so this save writes
        // "{}" without merging, and the warning is still given only once in all.
        fs::create_hard_link(path, other);
        EXPECT_EQ(save(MergeDecision::Action::write, "{}").state, State::written);
        EXPECT_EQ(reported, std::vector<std::string>{"quorvel: " + said}) << "said once";
        EXPECT_EQ(env.logEntriesContaining(said).size(), loggedBefore + 1);
        EXPECT_EQ(regularFileContents(other), kOurs);
        EXPECT_TRUE(mergedWith.empty());
    }
}

}  // namespace
}  // namespace quorvel
