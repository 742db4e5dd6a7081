#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "JsonFilePreferences.h"
#include "fakes/TestEnvironment.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

class JsonFilePreferencesTest : public testing::Test {
protected:
    void SetUp() override {
        directory = fs::temp_directory_path() / ("quorvel-prefs-" + std::to_string(::getpid()) + "-" +
                                                 testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(directory);
        file = directory / "quorvel" / "preferences.json";
    }
    void TearDown() override { fs::remove_all(directory); }

    static std::string contents(const fs::path& path) {
        std::ifstream input(path);
        std::stringstream text;
        text << input.rdbuf();
        return text.str();
    }
    std::vector<fs::path> filesBeside() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(file.parent_path())) found.push_back(entry.path());
        return found;
    }

    TestEnvironment env;
    fs::path directory;
    fs::path file;
};

TEST_F(JsonFilePreferencesTest, WritesOfOneLoopTurnAreSavedTogetherWithMode0600) {
    JsonFilePreferences preferences(env.loop, file);
    preferences.set("themeMode", std::string("Dark"));
    preferences.set("launchCount", std::int64_t{4});
    preferences.set("ratio", 1.0);
    preferences.set("blob", Bytes{0, 1, 254, 255});
    preferences.set("names", StringList{"Work", "Ideas"});
    EXPECT_FALSE(fs::exists(file));

    env.loop.runUntilIdle();
    ASSERT_TRUE(fs::exists(file));
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(filesBeside().size(), 1u) << "no temporary file is left behind";

    JsonFilePreferences reloaded(env.loop, file);
    EXPECT_EQ(reloaded.string("themeMode"), "Dark");
    EXPECT_EQ(reloaded.value("launchCount"), PreferenceValue(std::int64_t{4}));
    EXPECT_EQ(reloaded.value("ratio"), PreferenceValue(1.0));
    EXPECT_EQ(reloaded.data("blob"), (Bytes{0, 1, 254, 255}));
    EXPECT_EQ(reloaded.stringList("names"), (StringList{"Work", "Ideas"}));
}

TEST_F(JsonFilePreferencesTest, SaveReplacesTheFileAtomically) {
    JsonFilePreferences preferences(env.loop, file);
    preferences.set("a", std::string("first"));
    env.loop.runUntilIdle();
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);

    preferences.set("a", std::string("second"));
    env.loop.runUntilIdle();
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    // A new file was renamed over the old one; the old one was never rewritten in place.
    EXPECT_NE(before.st_ino, after.st_ino);
    EXPECT_NE(contents(file).find("second"), std::string::npos);
}

TEST_F(JsonFilePreferencesTest, PendingWritesAreFlushedAtDestruction) {
    {
        JsonFilePreferences preferences(env.loop, file);
        preferences.set("hasCompletedOnboarding", true);
    }
    JsonFilePreferences reloaded(env.loop, file);
    EXPECT_EQ(reloaded.boolean("hasCompletedOnboarding"), true);
}

TEST_F(JsonFilePreferencesTest, UnparsableFileIsKeptAsideAndNeverOverwritten) {
    fs::create_directories(file.parent_path());
    const std::string damaged = "{\"com.quorvel.prompts\": \"[{...";
    std::ofstream(file) << damaged;

    JsonFilePreferences preferences(env.loop, file);
    EXPECT_FALSE(preferences.contains("com.quorvel.prompts"));
    preferences.set("themeMode", std::string("Light"));
    preferences.flush();

    std::vector<fs::path> aside;
    for (const fs::path& path : filesBeside()) {
        if (path.filename().string().starts_with("preferences.json.unreadable-")) aside.push_back(path);
    }
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(contents(aside.front()), damaged);
    EXPECT_NE(contents(file).find("Light"), std::string::npos);
    const auto warnings = env.logEntriesContaining(aside.front().string());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings.front().level, LogLevel::warning);
}

TEST_F(JsonFilePreferencesTest, DefaultPathFollowsXdgConfigHome) {
    const char* previous = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = previous ? previous : "";
    setenv("XDG_CONFIG_HOME", "/tmp/config-home", 1);
    EXPECT_EQ(JsonFilePreferences::defaultPath(), fs::path("/tmp/config-home/quorvel/preferences.json"));
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(JsonFilePreferences::defaultPath(), fs::path("/home/someone/.config/quorvel/preferences.json"));
    if (previous) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}

}  // namespace
}  // namespace quorvel
