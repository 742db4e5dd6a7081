/*
 * Tests PrivateFileFolder, which creates new files with mode 0600 in a folder with mode 0700 and
 * refuses whatever would let a write land elsewhere or be read by others. Each test works in a
 * fresh folder under the temporary directory. modeOf uses lstat, so a link's own mode is seen
 * rather than its target's, and read returns a file's whole text. The cases are a created file and
 * folder, an existing name, a symbolic link planted at the file or the folder, a folder others may
 * enter, names that are empty, dot entries or paths, no folder at all, and the order of
 * environment variables defaultFolder tries.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "PrivateFileFolder.h"
#include "support/ScopedEnvironmentVariable.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

class PrivateFileFolderTest : public testing::Test {
protected:
    void SetUp() override {
        base = fs::temp_directory_path() / ("quorvel-private-" + std::to_string(::getpid()) + "-" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(base);
        fs::create_directories(base);
    }
    void TearDown() override { fs::remove_all(base); }

    static mode_t modeOf(const fs::path& path) {
        struct stat info {};
        EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
        // Keeps the permission bits, setuid, setgid and sticky included, and drops the file type
        // bits.
        return info.st_mode & 07777;
    }
    static std::string read(const fs::path& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path base;
};

TEST_F(PrivateFileFolderTest, CreatesAFileOnlyTheUserCanReadInAFolderOnlyTheUserCanEnter) {
    // None of these nested folders exist yet; createFile makes them, and the last one must have
    // mode 0700.
    const fs::path folder = base / "runtime" / "quorvel" / "debug-logs";
    PrivateFileFolder files(folder);
    const auto path = files.createFile("quorvel_debug_logs_1.5.txt", "line one\nline two");
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, (folder / "quorvel_debug_logs_1.5.txt").string());
    EXPECT_EQ(read(*path), "line one\nline two");
    EXPECT_EQ(modeOf(*path), 0600u);
    EXPECT_EQ(modeOf(folder), 0700u);

    // Empty content is allowed and gives a zero-byte file.
    EXPECT_TRUE(files.createFile("empty.txt", ""));
    EXPECT_EQ(fs::file_size(folder / "empty.txt"), 0u);
    // An existing name is never replaced.
    EXPECT_FALSE(files.createFile("empty.txt", "again"));
    // A size still of zero shows the first file's bytes were not touched.
    EXPECT_EQ(fs::file_size(folder / "empty.txt"), 0u);
}

TEST_F(PrivateFileFolderTest, NeverFollowsALinkPlantedAtTheFileOrTheFolder) {
    const fs::path folder = base / "debug-logs";
    const fs::path victim = base / "victim.txt";
    std::ofstream(victim) << "precious";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    // The link at the file's name points at victim; createFile must fail, leaving both victim's
    // text and the link as they were.
    fs::create_symlink(victim, folder / "quorvel_debug_logs_2.0.txt");

    PrivateFileFolder files(folder);
    EXPECT_FALSE(files.createFile("quorvel_debug_logs_2.0.txt", "log"));
    EXPECT_EQ(read(victim), "precious");
    EXPECT_TRUE(fs::is_symlink(folder / "quorvel_debug_logs_2.0.txt"));

    // A link in place of the folder itself is refused too.
    const fs::path elsewhere = base / "elsewhere";
    fs::create_directory(elsewhere);
    // owner_all gives the target mode 0700, so the link alone is why the folder is refused.
    fs::permissions(elsewhere, fs::perms::owner_all);
    fs::create_directory_symlink(elsewhere, base / "linked");
    EXPECT_FALSE(PrivateFileFolder(base / "linked").createFile("a.txt", "log"));
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

TEST_F(PrivateFileFolderTest, RefusesAFolderOthersMayEnterAndNamesWithPaths) {
    const fs::path open = base / "open";
    ASSERT_EQ(::mkdir(open.c_str(), 0755), 0);
    // mkdir's mode is reduced by the umask; chmod makes it exactly 0755.
    ASSERT_EQ(::chmod(open.c_str(), 0755), 0);
    EXPECT_FALSE(PrivateFileFolder(open).createFile("a.txt", "log"));
    EXPECT_EQ(modeOf(open), 0755u);  // not ours to change

    PrivateFileFolder files(base / "private");
    // Each is refused: the empty name, the dot entries and any name holding a slash;
    // "../escape.txt" would otherwise land in base.
    for (const char* name : {"", ".", "..", "../escape.txt", "sub/a.txt"}) {
        EXPECT_FALSE(files.createFile(name, "log")) << name;
    }
    EXPECT_FALSE(fs::exists(base / "escape.txt"));
    // With no folder every createFile fails.
    EXPECT_FALSE(PrivateFileFolder(std::nullopt).createFile("a.txt", "log"));
}

TEST_F(PrivateFileFolderTest, DefaultFolderPrefersTheRuntimeFolderThenTheCache) {
    {
        // An absolute runtime folder is used, with quorvel/debug-logs appended.
        const ScopedEnvironmentVariable runtime("XDG_RUNTIME_DIR", "/run/user/1000");
        EXPECT_EQ(PrivateFileFolder::defaultFolder(), fs::path("/run/user/1000/quorvel/debug-logs"));
    }
    // A relative runtime folder is passed over, so the cache folder is used next.
    const ScopedEnvironmentVariable runtime("XDG_RUNTIME_DIR", "relative");
    {
        const ScopedEnvironmentVariable cache("XDG_CACHE_HOME", "/home/ada/.cache");
        EXPECT_EQ(PrivateFileFolder::defaultFolder(), fs::path("/home/ada/.cache/quorvel/debug-logs"));
    }
    // With no cache folder set, .cache under HOME is used.
    const ScopedEnvironmentVariable cache("XDG_CACHE_HOME", std::nullopt);
    {
        const ScopedEnvironmentVariable home("HOME", "/home/ada");
        EXPECT_EQ(PrivateFileFolder::defaultFolder(), fs::path("/home/ada/.cache/quorvel/debug-logs"));
    }
    const ScopedEnvironmentVariable home("HOME", std::nullopt);
    // With none of the three usable there is no default folder.
    EXPECT_FALSE(PrivateFileFolder::defaultFolder());
}

}  // namespace
}  // namespace quorvel
