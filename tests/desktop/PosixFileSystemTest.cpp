/*
 * Tests PosixFileSystem and SharedFile saves against failures injected into the system calls they
 * make. The file defines close, fsync, rename and EVP_Digest with C linkage, so the program's
 * calls land here. Each checks an atomic flag a test sets, then either fails the call (EIO, or 0
 * from the digest) or passes it on to the kernel through syscall or to the next definition found
 * with dlsym(RTLD_NEXT). The fixture gives each test a fresh folder holding shared.json with
 * kKnown and collects reported data problems. TearDown resets every flag so no injected failure
 * outlives its test.
 */
#include "PosixFileSystem.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "files/SharedFile.h"
#include "support/FileContents.h"
#include "support/OutsideWrites.h"

namespace quorvel {
namespace {

// Failures of the system a test asks for; every call goes to the system otherwise.
std::atomic<bool> failCloseOfCopies{false};
// Only folder descriptors fail, so a file's own fsync still succeeds and just the folder sync
// after a rename reports EIO.
std::atomic<bool> failFolderSync{false};
// When set, every EVP_Digest call reports failure without computing anything.
std::atomic<bool> failDigests{false};
// Another program's bytes, written in place into the file a save renames its temporary
// over, right after the rename (as one woken by it does).
std::atomic<const std::string*> writeAfterRename{nullptr};

// Names of the copies whose close fails.
constexpr const char* kFailingCopyPurpose = "close-fails";

// Reads the path the descriptor is open on from /proc/self/fd, keeping one byte of the buffer
// spare. It matches when kFailingCopyPurpose appears anywhere in that path; a failed or empty
// readlink counts as no match.
bool namesFailingCopy(int fd) {
    char target[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
    return length > 0 && std::string_view(target, static_cast<std::size_t>(length)).find(kFailingCopyPurpose) !=
                             std::string_view::npos;
}

bool isFolder(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace
}  // namespace quorvel

// The descriptor is closed, and the close reports what a file system may report then: data
// it had not written yet is lost.
extern "C" int close(int fd) {
    // The name is looked up before closing, because once the descriptor is closed /proc/self/fd no
    // longer names the file.
    const bool fail = quorvel::failCloseOfCopies.load() && quorvel::namesFailingCopy(fd);
    // Goes straight to the kernel through syscall, since calling close here would call this
    // function again.
    const int closed = static_cast<int>(::syscall(SYS_close, fd));
    // The descriptor is always released; only a close that really succeeded is turned into EIO,
    // and a real failure is returned as it came.
    if (!fail || closed != 0) return closed;
    errno = EIO;
    return -1;
}

extern "C" int fsync(int fd) {
    if (quorvel::failFolderSync.load() && quorvel::isFolder(fd)) {
        errno = EIO;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" int rename(const char* from, const char* to) noexcept {
    using Rename = int (*)(const char*, const char*);
    // RTLD_NEXT finds the rename defined after this one, the C library's; the lookup is done once
    // and kept in a static.
    static const auto next = reinterpret_cast<Rename>(::dlsym(RTLD_NEXT, "rename"));
    const int renamed = next(from, to);
    const std::string* theirs = quorvel::writeAfterRename.load();
    // Only a successful rename of a file whose name contains ".saving-" triggers the write. The
    // pointer is cleared first, so each setting causes one write, and a test can see it happened
    // by finding it null.
    if (renamed == 0 && theirs != nullptr && std::string_view(from).find(".saving-") != std::string_view::npos) {
        quorvel::writeAfterRename = nullptr;
        quorvel::writeInPlace(to, *theirs);
    }
    return renamed;
}

extern "C" int EVP_Digest(const void* data, size_t count, unsigned char* md, unsigned int* size, const EVP_MD* type,
                          ENGINE* impl) {
    // EVP_Digest returns 1 on success and 0 on failure, so 0 is what a failing digest looks like
    // to its caller.
    if (quorvel::failDigests.load()) return 0;
    using Digest = int (*)(const void*, size_t, unsigned char*, unsigned int*, const EVP_MD*, ENGINE*);
    static const auto next = reinterpret_cast<Digest>(::dlsym(RTLD_NEXT, "EVP_Digest"));
    return next(data, count, md, size, type, impl);
}

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using State = FileSaveOutcome::State;

// The three contents differ, so each check of a file's contents tells whose bytes are in it.
const std::string kKnown = R"({"note": "AAAA"})";
const std::string kTheirs = R"({"note": "BBBB"})";
const std::string kOurs = R"({"note": "ours"})";

// What the tests' merges write over another program's bytes: JSON, as every save writes.
std::string mergeOf(const std::string& theirs) { return R"({"merged with": )" + theirs + "}"; }

class PosixFileSystemTest : public testing::Test {
protected:
    // The pid and the test's name keep concurrent runs and separate tests out of each other's
    // folders; remove_all clears what an earlier run left.
    void SetUp() override {
        directory = fs::temp_directory_path() / ("quorvel-posix-files-" + std::to_string(::getpid()) + "-" +
                                                 testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(directory);
        fs::create_directories(directory);
        path = directory / "shared.json";
        writeInPlace(path, kKnown);
        // Reported lines are collected so tests can compare their exact text.
        setDataProblemOutput([this](const std::string& line) { reported.push_back(line); });
    }
    void TearDown() override {
        // Reset even when a test fails midway, since the hooks above stay in place for every later
        // test.
        failCloseOfCopies = failFolderSync = failDigests = false;
        writeAfterRename = nullptr;
        setDataProblemOutput(nullptr);
        fs::remove_all(directory);
    }

    // Saves kOurs over the file read at start; another program's bytes are merged into mergeOf(theirs).
    FileSaveOutcome saveOverTheFileReadAtStart(const std::function<void()>& meanwhile) {
        // meanwhile runs between readAtStart and save, so it can change the file or arm a failure
        // for the save alone. The merge always writes mergeOf(theirs).
        SharedFile file(files, path, LogCategory::settings);
        file.readAtStart();
        meanwhile();
        return file.save([] { return kOurs; },
                         [](std::string theirs) {
                             return MergeDecision{MergeDecision::Action::write, mergeOf(theirs)};
                         });
    }

    // The folder starts with shared.json only, so a count of 1 means no temporary or copy is left.
    std::size_t filesInFolder() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(directory), fs::directory_iterator()));
    }

    PosixFileSystem& files = PosixFileSystem::shared();
    fs::path directory;
    fs::path path;
    std::vector<std::string> reported;
};

TEST_F(PosixFileSystemTest, ACopyWhoseCloseFailsIsNoCopyAndSaysWhy) {
    failCloseOfCopies = true;
    std::string error;
    const auto copy = files.writeCopy(path, "bytes", kFailingCopyPurpose, error);
    failCloseOfCopies = false;

    // A close failing after the bytes went out gives no copy, the error text is strerror(EIO), and
    // only shared.json remains in the folder.
    EXPECT_FALSE(copy);
    EXPECT_EQ(error, std::strerror(EIO));
    EXPECT_EQ(filesInFolder(), 1u) << "nothing is left of it";
}

TEST_F(PosixFileSystemTest, BytesWhoseDigestCannotBeComputedAreNeverTakenForThisProgramsOwn) {
    failDigests = true;
    // Without a digest the save cannot prove the file it finds is its own, so kTheirs must be
    // merged rather than overwritten.
    EXPECT_FALSE(files.digestOf(kOurs));

    const FileSaveOutcome outcome = saveOverTheFileReadAtStart([&] { renameOver(path, kTheirs); });

    EXPECT_EQ(outcome.state, State::merged) << outcome.reason;
    EXPECT_EQ(contentsOf(path), mergeOf(kTheirs));
}

TEST_F(PosixFileSystemTest, ASaveWhoseFolderCannotBeSyncedIsWrittenAndSaysSo) {
    // The flag is armed after readAtStart, so only the save's own folder sync fails; the file is
    // still written and the problem is reported once with that exact message.
    const FileSaveOutcome outcome = saveOverTheFileReadAtStart([] { failFolderSync = true; });
    failFolderSync = false;

    EXPECT_EQ(outcome.state, State::written);
    EXPECT_EQ(contentsOf(path), kOurs);
    EXPECT_EQ(reported, std::vector<std::string>{"quorvel: Saved " + path.string() + ", but cannot sync the folder " +
                                                 directory.string() + " (" + std::strerror(EIO) +
                                                 "): a crash may undo the save"});
}

TEST_F(PosixFileSystemTest, AWriteRightAfterTheRenameOfASaveIsMergedByTheNext) {
    SharedFile file(files, path, LogCategory::settings);
    file.readAtStart();
    std::vector<std::string> mergedWith;
    const auto save = [&](const std::string& ours) {
        return file.save([&] { return ours; },
                         [&](std::string theirs) {
                             mergedWith.push_back(theirs);
                             return MergeDecision{MergeDecision::Action::write, mergeOf(theirs)};
                         });
    };
    // The rename hook writes kTheirs in place right after the first save's rename; that save still
    // reports written, and the next save must find kTheirs and merge it.
    writeAfterRename = &kTheirs;
    ASSERT_EQ(save(kOurs).state, State::written);
    ASSERT_EQ(writeAfterRename.load(), nullptr) << "written right after the rename";

    EXPECT_EQ(save(R"({"note": "ours again"})").state, State::merged);
    EXPECT_EQ(mergedWith, std::vector<std::string>{kTheirs});
    EXPECT_EQ(contentsOf(path), mergeOf(kTheirs));
}

TEST_F(PosixFileSystemTest, AFileRemovedRightAfterASaveOfOursIsSavedAgainAndSaidToBe) {
    SharedFile file(files, path, LogCategory::settings);
    file.readAtStart();
    const auto save = [&] { return file.save([] { return kOurs; }, [](std::string) { return MergeDecision{}; }); };
    // After a save of ours the file is removed; the next save recreates it with kOurs and flags
    // removedElsewhere.
    ASSERT_EQ(save().state, State::written);
    fs::remove(path);

    const FileSaveOutcome outcome = save();

    EXPECT_EQ(outcome.state, State::written);
    EXPECT_TRUE(outcome.removedElsewhere) << "the file known here is the one written";
    EXPECT_EQ(contentsOf(path), kOurs);
}

TEST_F(PosixFileSystemTest, AFolderThatCannotBeSyncedIsSaidOnceUntilItIsSyncedAgain) {
    SharedFile file(files, path, LogCategory::settings);
    file.readAtStart();
    // Arms the folder-sync failure for this one save only; every save must still end up written.
    const auto save = [&](const std::string& ours, bool folderSyncFails) {
        failFolderSync = folderSyncFails;
        const FileSaveOutcome outcome = file.save([&] { return ours; }, [](std::string) { return MergeDecision{}; });
        failFolderSync = false;
        EXPECT_EQ(outcome.state, State::written);
    };
    const std::string said = "quorvel: Saved " + path.string() + ", but cannot sync the folder " + directory.string() +
                             " (" + std::strerror(EIO) + "): a crash may undo the save";

    // Saves 1 and 2 both fail to sync but report once; save 3 syncs and clears that state, so the
    // failing save 4 reports a second time.
    save(R"({"save": 1})", true);
    save(R"({"save": 2})", true);
    EXPECT_EQ(reported, std::vector<std::string>{said});
    save(R"({"save": 3})", false);
    save(R"({"save": 4})", true);
    EXPECT_EQ(reported, (std::vector<std::string>{said, said}));
}

TEST_F(PosixFileSystemTest, ATemporaryLetGoIsClosedAndRemoved) {
    int handle = -1;
    {
        std::string error;
        // While the temporary is held it sits beside shared.json, making 2 files; leaving the
        // scope destroys it.
        const auto temporary = files.writeTemporary(path, kOurs, ".saving-", error);
        ASSERT_TRUE(temporary) << error;
        handle = temporary->handle;
        EXPECT_EQ(filesInFolder(), 2u);
    }
    EXPECT_EQ(filesInFolder(), 1u);
    // fcntl with F_GETFD returns -1 on a descriptor that is no longer open.
    EXPECT_EQ(::fcntl(handle, F_GETFD), -1) << "its descriptor is closed";
}

}  // namespace
}  // namespace quorvel
