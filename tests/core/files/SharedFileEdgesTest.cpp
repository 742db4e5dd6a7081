/*
 * Exercises the edge cases of saving a file that another program may write at the same time, on an
 * in-memory file system whose hooks let the test act at chosen moments of a save or a start-up
 * read. Each save hands SharedFile a producer of our bytes and a merge callback. The file calls
 * the callback with their bytes when it sees a change it did not make, and the callback's decision
 * picks between merging and setting their bytes aside before writing ours. The tests check which
 * bytes end up on disk, what the callback was shown, and how long a start-up read waits for a file
 * still being written.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "common/Json.h"
#include "fakes/InMemoryFileSystem.h"
#include "fakes/TestEnvironment.h"
#include "files/SharedFile.h"
#include "support/NestedJson.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;
using State = FileSaveOutcome::State;

const std::string kPath = "memory:shared.json";
const std::string kKnown = R"({"note": "known"})";
const std::string kOurs = R"({"note": "ours"})";
const std::string kTheirs = R"({"note": "theirs"})";
// Cut off inside a string, so it never parses as JSON; it stands for a file caught partway through
// a write.
const std::string kHalf = R"({"note": "th)";

// The test's merges write this over another program's bytes that parse.
std::string mergeOf(const std::string& theirs) { return R"({"merged with": )" + theirs + "}"; }

// A file shared with "another program" on files in memory, the file read at start.
class SharedFileEdgesTest : public testing::Test {
protected:
    // The known version is put in place as another program's rename would, then read, so later
    // saves compare the disk against it.
    void SetUp() override {
        files.renameElsewhere(kPath, kKnown);
        file.readAtStart();
        // Data problems reported during a test are collected here instead of going to the usual
        // output.
        setDataProblemOutput([this](const std::string& line) { reported.push_back(line); });
    }
    // Unhooks the output so nothing writes into this fixture's vector after the fixture is
    // destroyed.
    void TearDown() override { setDataProblemOutput(nullptr); }

    // Saves `ours`; another program's bytes are merged when they parse, kept aside and
    // written over when they do not (as at quit).
    FileSaveOutcome save(const std::string& ours = kOurs) {
        // Every byte string the file passes to the merge callback is recorded in mergedWith, in
        // call order.
        return file.save([&] { return ours; },
                         [&](std::string theirs) {
                             mergedWith.push_back(theirs);
                             // Bytes that do not parse cannot be merged, so they are set aside and
                             // ours written in their place; bytes that parse are wrapped by
                             // mergeOf, so the disk shows which version was merged.
                             if (!parsesAsJson(theirs))
                                 return MergeDecision{MergeDecision::Action::keepAsideAndWrite, ours};
                             return MergeDecision{MergeDecision::Action::write, mergeOf(theirs)};
                         });
    }

    TestEnvironment env;
    InMemoryFileSystem files;
    SharedFile file{files, kPath, LogCategory::settings};
    std::vector<std::string> mergedWith;
    std::vector<std::string> reported;
};

TEST_F(SharedFileEdgesTest, AWriteRightAfterTheRenameOfASaveIsMergedByTheNext) {
    // Their write lands just after our save's rename, so the first save still reports a plain
    // write; the change must be picked up by the next save, which merges kTheirs.
    files.afterRename = [&] { files.rewriteInPlace(kPath, kTheirs); };
    ASSERT_EQ(save().state, State::written);

    EXPECT_EQ(save(R"({"note": "ours again"})").state, State::merged);
    EXPECT_EQ(mergedWith, std::vector<std::string>{kTheirs});
    EXPECT_EQ(files.bytesAt(kPath), mergeOf(kTheirs));
}

TEST_F(SharedFileEdgesTest, ASaveOfAnotherProgramBetweenTheLookAndTheSecondNameIsMergedNotWrittenOver) {
    using Write = std::function<void(InMemoryFileSystem&, const std::string&)>;
    const Write byRename = [](InMemoryFileSystem& files, const std::string& bytes) {
        files.renameElsewhere(kPath, bytes);
    };
    // With keepModificationTime set, the rewrite leaves the modification time as it was, so the
    // time alone cannot reveal the change.
    const auto inPlace = [](bool keepModificationTime) -> Write {
        return [keepModificationTime](InMemoryFileSystem& files, const std::string& bytes) {
            files.rewriteInPlace(kPath, bytes, keepModificationTime);
        };
    };
    const struct {
        const char* name;
        std::string theirs;
        Write write;
    } cases[] = {
        {"by rename", kTheirs, byRename},
        {"in place", kTheirs, inPlace(false)},
        {"in place, the modification time put back", kTheirs, inPlace(true)},
        // As many bytes as the version looked at.
        {"in place, the size kept and the modification time put back", R"({"note":"t"})", inPlace(true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs again to restore the known file, and mergedWith is cleared by hand because
        // SetUp does not touch it.
        SetUp();
        mergedWith.clear();
        // A version that does not parse, kept aside before ours is written in its place.
        files.rewriteInPlace(kPath, kHalf);
        // Their write happens just before the save links its second name, that is after the save
        // looked at the file and chose to set it aside.
        files.beforeLink = [&] { c.write(files, c.theirs); };

        const FileSaveOutcome outcome = save();

        // Merged in every case, the last included: its bytes are as long as kHalf, 12 each, and
        // its time is put back, so neither size nor time shows the change.
        EXPECT_EQ(outcome.state, State::merged);
        // The callback runs twice: first for the unparseable bytes, which are set aside, then for
        // their save, which is merged instead of written over.
        EXPECT_EQ(mergedWith, (std::vector<std::string>{kHalf, c.theirs}));
        EXPECT_EQ(files.bytesAt(kPath), mergeOf(c.theirs)) << "their save is never written over";
    }
}

TEST_F(SharedFileEdgesTest, ASecondNameMadeHereIsNoChangeOfAnotherProgram) {
    // Only unparseable bytes differ from the known version; the copy the save sets aside under a
    // second name must not count as their change, or the save would merge a second time.
    files.rewriteInPlace(kPath, kHalf);

    EXPECT_EQ(save().state, State::written);
    EXPECT_EQ(mergedWith, std::vector<std::string>{kHalf}) << "merged once, then written";
    EXPECT_EQ(files.bytesAt(kPath), kOurs);
    // The copy set aside lies beside the file and holds the unparseable bytes.
    EXPECT_EQ(files.filesBeside(kPath).begin()->second, kHalf);
}

TEST_F(SharedFileEdgesTest, ASaveNeverWritesWhatDoesNotParse) {
    const struct {
        const char* name;
        std::string ours;
        bool parses;
    } cases[] = {
        {"broken", R"({"variables":[],"x-sync":})", false},
        {"nested as deep as is read", nestedArrays(maxJsonNesting), true},
        {"nested deeper than is read", nestedArrays(maxJsonNesting + 1), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Reset after SetUp so the count holds only the renames made by the save below.
        files.renames = 0;

        const FileSaveOutcome outcome = save(c.ours);

        // Our bytes are checked before anything is written: unparseable or too deeply nested
        // output is refused, leaving the known file and making no rename, while nesting of exactly
        // maxJsonNesting is written.
        EXPECT_EQ(outcome.state, c.parses ? State::written : State::refused);
        EXPECT_EQ(outcome.reason, c.parses ? "" : "what it would write does not parse as JSON");
        EXPECT_EQ(files.bytesAt(kPath), c.parses ? c.ours : kKnown);
        EXPECT_EQ(files.renames, c.parses ? 1 : 0);
    }
}

TEST_F(SharedFileEdgesTest, AFileStillBeingWrittenAtStartIsWaitedForAsASaveWaits) {
    const std::string whole = R"({"note": "theirs, whole"})";
    const struct {
        const char* name;
        std::string atStart;
        // What the writer has written by the end of each pause.
        std::vector<std::string> writes;
        std::string read;
        std::vector<std::chrono::milliseconds> pauses;
    } cases[] = {
        {"a whole file", whole, {}, whole, {}},
        {"bytes that parse once repaired", "{\"note\": \"\xff\"}", {}, "{\"note\": \"\xff\"}", {}},
        {"finished in the first wait", kHalf, {whole}, whole, {1000ms}},
        {"finished in the second wait", kHalf, {kHalf + "eirs", whole}, whole, {1000ms, 2000ms}},
        {"a writer gone", kHalf, {}, kHalf, {1000ms}},
        {"a writer never done", kHalf, {kHalf + "e", kHalf + "ei", kHalf + "eir"}, kHalf + "ei", {1000ms, 2000ms}},
        {"an empty file", "", {}, "", {1000ms}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InMemoryFileSystem disk;
        disk.renameElsewhere(kPath, c.atStart);
        std::size_t written = 0;
        // Each pause lets the writer move on by one entry of writes, rewritten in place with the
        // time kept; once writes runs out, the file stays as it is.
        disk.whilePaused = [&](std::chrono::milliseconds) {
            if (written < c.writes.size()) disk.rewriteInPlace(kPath, c.writes[written++], true);
        };
        // A fresh file system and SharedFile per case, so writes and pauses are counted per case.
        SharedFile started(disk, kPath, LogCategory::prompt);

        const SharedFile::Read read = started.readAtStart();

        // Every case reads successfully, even when the bytes are unparseable or empty.
        EXPECT_EQ(read.state, SharedFile::Read::State::read);
        EXPECT_EQ(read.bytes, c.read);
        // The pauses show the waiting rule: no wait for bytes that parse, one 1000 ms wait that
        // ends the waiting if nothing changed, a second wait of 2000 ms if something did, and
        // never a third, so a writer never done is read as it stood after the second wait.
        EXPECT_EQ(disk.pauses, c.pauses);
    }
}

}  // namespace
}  // namespace quorvel
