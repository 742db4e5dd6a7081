/*
 * Checks how LinuxSystemInfo finds the OS name and the other values it reports. It is given a list
 * of candidate os-release paths and uses the first one that exists. Within that file it takes
 * PRETTY_NAME, or else NAME followed by VERSION_ID, with quotes and escapes removed. When none of
 * the paths exists, or the file has none of these keys, it reports "Linux".
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <QTemporaryDir>
#include <fstream>

#include "LinuxSystemInfo.h"

namespace quorvel {
namespace {

TEST(LinuxSystemInfoTest, OsVersionComesFromTheFirstOsReleaseFileThatExists) {
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const std::filesystem::path root = directory.path().toStdString();
    struct Case {
        std::string content;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"# comment\nNAME='Fedora Linux'\nVERSION_ID=40\n", "Fedora Linux 40"},
        {"PRETTY_NAME=\"Say \\\"hi\\\" \\\\ OS\"\n", "Say \"hi\" \\ OS"},
        {"ID=arch\n", "Linux"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Each case has its own file, so a file from an earlier case cannot leak into a later one.
        const std::filesystem::path file = root / ("os-release-" + std::to_string(i));
        std::ofstream(file) << cases[i].content;
        // The missing path comes first and os-release-0 last, so the result shows that the first
        // existing file wins. When i is 0, both of those entries name the same file.
        const LinuxSystemInfo info({root / "missing", file, root / "os-release-0"});
        EXPECT_EQ(info.osVersion(), cases[i].expected) << cases[i].content;
    }
    // Every path is missing here, so only the fallback name is left.
    EXPECT_EQ(LinuxSystemInfo({root / "missing"}).osVersion(), "Linux");
}

TEST(LinuxSystemInfoTest, VersionsLocaleAndScreenComeFromTheBuildAndQt) {
    const LinuxSystemInfo info;
    EXPECT_EQ(info.appVersion(), QUORVEL_VERSION);
    EXPECT_EQ(info.buildNumber(), QUORVEL_BUILD_NUMBER);
    EXPECT_EQ(info.localeIdentifier(), QLocale().name().toStdString());
    const auto screen = info.mainScreenSize();
    // Fails on a session that has no screen.
    ASSERT_TRUE(screen.has_value());
    EXPECT_GT(screen->width, 0);
    EXPECT_GT(screen->height, 0);
}

}  // namespace
}  // namespace quorvel
