/*
 * Exercises the JSON file behind the preferences store, on a real temporary folder or an in-memory
 * file system. Each test builds a JsonFilePreferences on the fixture's path and calls set, remove
 * or flush. It then runs or advances the test environment's loop, so that batched saves and timed
 * retries fire. Finally it checks the saved file, the files beside it and the lines captured from
 * the data-problem output. SetUp routes that output into reported and TearDown unhooks it, and
 * TearDown also makes folders writable again so read-only cases can be removed. Table-driven tests
 * clear reported, and usually the folder, in every pass.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <sstream>

#include "ConfigurationFolder.h"
#include "JsonFilePreferences.h"
#include "common/Json.h"
#include "fakes/FakeAppearance.h"
#include "fakes/InMemoryFileSystem.h"
#include "fakes/TestEnvironment.h"
#include "foundation/AppSettings.h"
#include "support/Fifo.h"
#include "support/InPlaceWriter.h"
#include "support/NestedJson.h"
#include "support/OutsideWrites.h"
#include "support/ScopedEnvironmentVariable.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

class JsonFilePreferencesTest : public testing::Test {
protected:
    void SetUp() override {
        // One folder per process and per test, cleared of an earlier run's leftovers. Only the
        // path is set here; each test creates the file, or leaves it for the store to create.
        directory = fs::temp_directory_path() / ("quorvel-prefs-" + std::to_string(::getpid()) + "-" +
                                                 testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(directory);
        file = directory / "quorvel" / "preferences.json";
        // The lambda captures this, so TearDown must unhook it before the fixture, and reported
        // with it, is destroyed.
        setDataProblemOutput([this](const std::string& line) { reported.push_back(line); });
    }
    void TearDown() override {
        setDataProblemOutput(nullptr);
        // Folders made read-only by a test must be writable again to be removed.
        if (!fs::exists(directory)) return;
        // is_directory follows symbolic links, so the is_symlink check keeps a linked folder's
        // target from being changed through its link. Real folders are reached directly by the
        // iteration.
        for (const auto& entry : fs::recursive_directory_iterator(directory)) {
            if (entry.is_directory() && !entry.is_symlink()) fs::permissions(entry.path(), fs::perms::owner_all);
        }
        fs::remove_all(directory);
    }

    void writeFile(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        // The ofstream is a temporary, so it is closed and its bytes are on disk at the end of
        // this statement.
        std::ofstream(path, std::ios::binary) << text;
    }
    static unsigned mode(const fs::path& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        // Masks off the file-type bits, so a regular file whose st_mode is 0100600 yields 0600.
        return info.st_mode & 0777;
    }
    std::vector<fs::path> filesBesideStartingWith(const std::string& prefix) const {
        std::vector<fs::path> found;
        for (const fs::path& path : filesBeside()) {
            // Used to find the files a load or save left beside the settings file, such as
            // "preferences.json.unreadable-" copies.
            if (path.filename().string().starts_with(prefix)) found.push_back(path);
        }
        return found;
    }

    static std::string contents(const fs::path& path) {
        std::ifstream input(path);
        std::stringstream text;
        // If the file is missing, nothing is copied and the result is an empty string.
        text << input.rdbuf();
        return text.str();
    }
    // The file as it was read lies beside it, and one line says where.
    void expectKeptAsideAndReported(const std::string& original) const {
        // Both counts are exact: one file kept aside, holding the bytes as they were read, and one
        // reported line naming that file's path.
        const auto aside = filesBesideStartingWith("preferences.json.unreadable-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(contents(aside.front()), original);
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_NE(reported.front().find(aside.front().string()), std::string::npos) << reported.front();
    }
    std::vector<fs::path> filesBeside() const {
        std::vector<fs::path> found;
        // Lists only the settings file's own folder, without recursing; a temporary left by a save
        // would show up here as an extra entry.
        for (const auto& entry : fs::directory_iterator(file.parent_path())) found.push_back(entry.path());
        return found;
    }

    TestEnvironment env;
    fs::path directory;
    fs::path file;
    // The lines printed on standard error for data problems.
    std::vector<std::string> reported;
};

TEST_F(JsonFilePreferencesTest, WritesOfOneLoopTurnAreSavedTogetherWithMode0600) {
    JsonFilePreferences preferences(env.loop, file);
    preferences.set("themeMode", std::string("Dark"));
    preferences.set("launchCount", std::int64_t{4});
    preferences.set("ratio", 1.0);
    preferences.set("blob", Bytes{0, 1, 254, 255});
    preferences.set("names", StringList{"Work", "Ideas"});
    // A set only schedules a save; nothing reaches the disk until the loop runs.
    EXPECT_FALSE(fs::exists(file));

    // All five sets are written in one save.
    env.loop.runUntilIdle();
    ASSERT_TRUE(fs::exists(file));
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The folder holds only the settings file, so the save removed or renamed any temporary it
    // used.
    EXPECT_EQ(filesBeside().size(), 1u) << "no temporary file is left behind";

    // A second instance reading the file back shows that each value type survives the round trip:
    // string, integer, double, bytes and string list.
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
    // The inode of the first saved file, compared below with the inode after the second save.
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
        // The loop never runs here, so the only chance to write this value is the destructor.
        preferences.set("hasCompletedOnboarding", true);
    }
    JsonFilePreferences reloaded(env.loop, file);
    EXPECT_EQ(reloaded.boolean("hasCompletedOnboarding"), true);
}

TEST_F(JsonFilePreferencesTest, UnparsableFileIsLeftAsItIsAndKeptAsideOnlyAtQuit) {
    fs::create_directories(file.parent_path());
    // Cut off inside a string, so the file cannot be parsed.
    const std::string damaged = "{\"com.quorvel.prompts\": \"[{...";
    std::ofstream(file) << damaged;

    JsonFilePreferences preferences(env.loop, file);
    // The member in the damaged text is not read; the store starts from defaults.
    EXPECT_FALSE(preferences.contains("com.quorvel.prompts"));
    preferences.set("themeMode", std::string("Light"));
    // flush is the save that can wait no longer, so the damaged file is kept aside now and the new
    // settings are written in its place.
    preferences.flush();

    const auto aside = filesBesideStartingWith("preferences.json.unreadable-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(contents(aside.front()), damaged);
    EXPECT_NE(contents(file).find("Light"), std::string::npos);
    // Exactly one log entry names the file kept aside, at error level.
    const auto errors = env.logEntriesContaining(aside.front().string());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors.front().level, LogLevel::error);
    // Two lines: one at load, saying the file was left as it is, and one at the flush, naming the
    // file kept aside.
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_NE(reported.front().find("left it as it is"), std::string::npos) << reported.front();
    EXPECT_NE(reported.front().find("started from defaults"), std::string::npos) << reported.front();
    EXPECT_NE(reported.back().find(aside.front().string()), std::string::npos) << reported.back();
}

TEST_F(JsonFilePreferencesTest, AFileItsWriterPausesInAtStartIsNeverWrittenOverAndTakenOnceWhole) {
    const std::string path = "memory:preferences.json";
    const std::string whole = R"({"themeMode": "Dark", "fontSize": "large", "hasCompletedOnboarding": true})";
    // Half of whole's characters, which cannot be parsed.
    const std::string half = whole.substr(0, whole.size() / 2);
    // When the font size is set here meanwhile.
    enum class Set { never, duringStartUp, afterStartUp };
    const struct {
        const char* name;
        Set set;
        bool finished;
        // The font size expected at the end: a value set after start-up beats the file's "large",
        // and one stored during start-up does not.
        std::string fontSize;  // in the end
    } cases[] = {
        {"nothing set here", Set::never, true, "large"},
        {"a default stored during start-up", Set::duringStartUp, true, "large"},
        {"a setting changed here since", Set::afterStartUp, true, "small"},
        {"never finished", Set::afterStartUp, false, "small"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reported.clear();
        InMemoryFileSystem files;
        files.renameElsewhere(path, half);

        // Uses the in-memory file system, so the file can be finished part way through the test.
        JsonFilePreferences preferences(env.loop, path, files);
        EXPECT_FALSE(preferences.contains("themeMode")) << "the defaults meanwhile";
        if (c.set == Set::duringStartUp) preferences.set("fontSize", std::string("small"));
        env.loop.runUntilIdle();
        if (c.set == Set::afterStartUp) preferences.set("fontSize", std::string("small"));
        // A minute passes, time for any retry to run; the half file must still be unwritten.
        env.loop.advance(std::chrono::minutes(1));
        EXPECT_EQ(files.bytesAt(path), half) << "never written over while it may yet be finished";
        // The problem is reported once, however many retries ran.
        ASSERT_EQ(reported.size(), 1u) << "said once";
        EXPECT_NE(reported[0].find("left it as it is"), std::string::npos) << reported[0];

        if (!c.finished) {
            // In this case the file is never finished, so the flush keeps the half file aside
            // under the suffix "-1" and answers true.
            EXPECT_TRUE(preferences.flush());
            EXPECT_EQ(files.filesBeside(path), (std::map<std::string, std::string>{{path + ".unreadable-1", half}}))
                << "kept aside only when a save can wait no longer";
            continue;
        }
        // The file is finished in place; the next minute lets the store read it again, whole.
        files.rewriteInPlace(path, whole);
        env.loop.advance(std::chrono::minutes(1));

        EXPECT_EQ(preferences.string("themeMode"), "Dark");
        // Worked case: a value set here after start-up ("small") wins over the file's "large",
        // while a value set during start-up yields to it.
        EXPECT_EQ(preferences.string("fontSize"), c.fontSize);
        const auto stored = parseJson(files.bytesAt(path).value_or(""));
        ASSERT_TRUE(stored) << files.bytesAt(path).value_or("");
        // The saved file is the finished file, with at most the font size changed.
        EXPECT_EQ(*stored, Json({{"themeMode", "Dark"}, {"fontSize", c.fontSize}, {"hasCompletedOnboarding", true}}));
        EXPECT_TRUE(files.filesBeside(path).empty());
    }
}

TEST_F(JsonFilePreferencesTest, ConfigurationFolderFollowsXdgConfigHomeWhenItIsAbsolute) {
    const struct {
        std::optional<std::string> configHome;
        std::optional<std::string> home;
        std::optional<fs::path> expected;
    } cases[] = {
        {"/tmp/config-home", "/home/someone", fs::path("/tmp/config-home/quorvel")},
        {std::nullopt, "/home/someone", fs::path("/home/someone/.config/quorvel")},
        {"", "/home/someone", fs::path("/home/someone/.config/quorvel")},
        // The XDG rules: a relative path in XDG_CONFIG_HOME is invalid and ignored.
        {"relative/config", "/home/someone", fs::path("/home/someone/.config/quorvel")},
        // Never a folder relative to wherever the program was started.
        {"relative/config", std::nullopt, std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
        {std::nullopt, "", std::nullopt},
        {std::nullopt, "home/someone", std::nullopt},
    };
    for (const auto& c : cases) {
        // Each pass sets or unsets both variables through objects that live only for that pass.
        // The expected results: an empty or relative XDG_CONFIG_HOME falls back to HOME/.config,
        // and no absolute base at all gives no folder.
        ScopedEnvironmentVariable configHome("XDG_CONFIG_HOME", c.configHome);
        ScopedEnvironmentVariable home("HOME", c.home);
        EXPECT_EQ(configurationFolder(), c.expected)
            << c.configHome.value_or("(unset)") << ", " << c.home.value_or("(unset)");
    }
}

TEST_F(JsonFilePreferencesTest, AFileBehindAByteOrderMarkIsReadAndWrittenBackWithEveryMember) {
    // The file starts with the UTF-8 byte order mark.
    writeFile(file,
              "\xEF\xBB\xBF"
              R"({"themeMode": "Dark", "x-sync": {"rev": 3, "by": "phone"}})");
    JsonFilePreferences preferences(env.loop, file);
    EXPECT_EQ(preferences.string("themeMode"), "Dark");

    preferences.set("launchCount", std::int64_t{2});
    ASSERT_TRUE(preferences.flush());

    // Every member comes back in the save, including the nested "x-sync" object, which is not a
    // modelled value type, plus the new launchCount.
    EXPECT_EQ(parseJson(contents(file)),
              Json::parse(R"({"themeMode": "Dark", "x-sync": {"rev": 3, "by": "phone"}, "launchCount": 2})"));
    // The message after << is built only when the check fails, that is when reported is not empty,
    // so front() is valid there.
    EXPECT_TRUE(reported.empty()) << reported.front();
}

TEST_F(JsonFilePreferencesTest, InvalidUtf8IsRepairedAndTheOriginalKeptAside) {
    const std::string original = "{\"themeMode\": \"Dark\", \"note\": \"caf\xE9 \xF0\x9F\"}\n";
    writeFile(file, original);

    JsonFilePreferences preferences(env.loop, file);
    EXPECT_EQ(preferences.string("themeMode"), "Dark");
    // Each broken byte sequence is read as one replacement character, two here.
    EXPECT_EQ(preferences.string("note"), "caf\uFFFD \uFFFD");

    // The original bytes are kept aside at load, with one reported line.
    expectKeptAsideAndReported(original);

    preferences.set("launchCount", std::int64_t{2});
    ASSERT_TRUE(preferences.flush());
    // The repaired values are saved and read back without a new problem.
    JsonFilePreferences reloaded(env.loop, file);
    EXPECT_EQ(reloaded.string("themeMode"), "Dark");
    EXPECT_EQ(reloaded.integer("launchCount"), 2);
}

TEST_F(JsonFilePreferencesTest, ValuesOfTypesNotModelledAreWrittenBackAsTheyWere) {
    const Json stored = {
        {"themeMode", "Dark"},
        {"nested", {{"list", {1, 2.5, {{"deep", nullptr}}}}, {"flag", true}}},
        {"nothing", nullptr},
        {"mixedList", {1, "two"}},
        {"hugeCount", 18446744073709551615ull},
        {"replacedLater", {{"a", 1}}},
        {"removedLater", {{"b", 2}}},
    };
    writeFile(file, stored.dump());

    JsonFilePreferences preferences(env.loop, file);
    preferences.set("themeMode", std::string("Light"));
    preferences.set("replacedLater", std::string("now a text"));
    preferences.remove("removedLater");
    ASSERT_TRUE(preferences.flush());

    const Json saved = *parseJson(contents(file));
    // The unmodelled members come back equal as JSON values, while the changed one is replaced and
    // the removed one is gone.
    for (const char* key : {"nested", "nothing", "mixedList", "hugeCount"})
        EXPECT_EQ(saved.at(key), stored.at(key)) << key;
    EXPECT_EQ(saved.at("themeMode"), "Light");
    EXPECT_EQ(saved.at("replacedLater"), "now a text");
    EXPECT_FALSE(saved.contains("removedLater"));
    EXPECT_TRUE(reported.empty());
}

TEST_F(JsonFilePreferencesTest, EveryValueIsWrittenBackAsTheTextItWasReadAsUntilItIsChanged) {
    // Numbers a parser reads as another text when written again, and values spaced as their writer chose.
    const std::map<std::string, std::string> members = {
        {"a", "1E2"},
        {"b", "-0"},
        {"c", "1e-400"},
        {"d", "123456789.123456789"},
        {"e", "1e400"},
        {"f", "100000000000000000000000000000"},
        {"g", "[1E2, -0]"},
        {"h", R"("caf\u00e9")"},
        {"themeMode", R"("Dark")"},
    };
    // jsonObjectText joins the member texts exactly as given, so the file holds these spellings.
    writeFile(file, jsonObjectText(members));

    JsonFilePreferences preferences(env.loop, file);
    // Values are still read: "1E2" as the double 100, "-0" as the integer 0, "1e-400" as 0.0.
    // "1e400" overflows a double, so it is not exposed.
    EXPECT_EQ(preferences.value("a"), PreferenceValue(100.0)) << "still read as what it stands for";
    EXPECT_EQ(preferences.value("b"), PreferenceValue(std::int64_t{0}));
    EXPECT_EQ(preferences.value("c"), PreferenceValue(0.0));
    EXPECT_FALSE(preferences.contains("e")) << "beyond double range: not modelled";
    preferences.set("themeMode", std::string("Light"));
    ASSERT_TRUE(preferences.flush());

    const std::string saved = contents(file);
    // jsonMemberTexts returns each member's raw text. Every member but themeMode must come back
    // byte for byte, so writing "1E2" back as 100.0 would fail this check.
    const auto read = jsonMemberTexts(saved);
    for (const auto& [key, text] : members) {
        EXPECT_EQ(read.at(key), key == "themeMode" ? R"("Light")" : text) << saved;
    }
    EXPECT_TRUE(reported.empty());
}

TEST_F(JsonFilePreferencesTest, ALoneSurrogateEscapeOrAHugeNumberCostsNoOtherSetting) {
    const std::string original =
        R"({"themeMode": "Dark", "hasCompletedOnboarding": true, "syncNote": "\ud800 \udc00", "big": -1e400})";
    writeFile(file, original);

    JsonFilePreferences preferences(env.loop, file);
    EXPECT_EQ(preferences.string("themeMode"), "Dark");
    EXPECT_EQ(preferences.boolean("hasCompletedOnboarding"), true);
    EXPECT_EQ(preferences.string("syncNote"), "\uFFFD \uFFFD");
    EXPECT_FALSE(preferences.contains("big"));
    // The member is in the file but not readable as a preference, unlike an absent key.
    EXPECT_TRUE(preferences.holdsUnreadable("big"));
    // As with invalid UTF-8: the original is kept aside and the user told.
    expectKeptAsideAndReported(original);

    preferences.set("launchCount", std::int64_t{2});
    ASSERT_TRUE(preferences.flush());
    const std::string saved = contents(file);
    // The number keeps its original text, while the repaired string is written back with escaped
    // replacement characters.
    EXPECT_EQ(jsonMemberTexts(saved).at("big"), "-1e400") << saved;
    EXPECT_EQ(jsonMemberTexts(saved).at("syncNote"), R"("\ufffd \ufffd")") << saved;
}

TEST_F(JsonFilePreferencesTest, AFileNestedBeyondTheBoundIsLeftAsItIsAndTheProgramStartsFromDefaults) {
    // kNestingCases pairs a nesting depth with whether a file that deep can still be read.
    for (const auto& [depth, readable] : kNestingCases) {
        SCOPED_TRACE(depth);
        fs::remove_all(file.parent_path());
        reported.clear();
        // The settings' object and a value of another version's.
        const std::string deep = nestedArrays(depth - 1);
        const std::string original = "{\"themeMode\": \"Dark\", \"other\": " + deep + "}";
        writeFile(file, original);
        {
            JsonFilePreferences preferences(env.loop, file);
            // themeMode is readable only when the depth is within the bound.
            EXPECT_EQ(preferences.contains("themeMode"), readable);
            preferences.set("launchCount", std::int64_t{3});
            ASSERT_TRUE(preferences.flush());
        }
        const auto aside = filesBesideStartingWith("preferences.json.unreadable-");
        if (readable) {
            EXPECT_TRUE(aside.empty());
            EXPECT_TRUE(reported.empty());
            // As it was read: indenting each level would make the file grow with the square of its depth.
            EXPECT_NE(contents(file).find("\"other\": " + deep + ","), std::string::npos);
            continue;
        }
        // Every case runs, so that a reader recursing into the deepest one would be seen to crash.
        EXPECT_EQ(aside.size(), 1u);
        if (!aside.empty()) {
            EXPECT_EQ(contents(aside.front()), original);
        }
        EXPECT_EQ(reported.size(), 2u) << "at start, and when kept aside at quit";
        if (reported.size() == 2 && !aside.empty()) {
            EXPECT_NE(reported.front().find(tooDeeplyNestedProblem() + "); left it as it is"), std::string::npos)
                << reported.front();
            EXPECT_NE(reported.back().find("kept it as " + aside.front().string()), std::string::npos)
                << reported.back();
        }
        // Beyond the bound, the new file holds only this run's setting; themeMode from the
        // unreadable file is gone.
        EXPECT_EQ(*parseJson(contents(file)), (Json{{"launchCount", 3}}));
    }
}

TEST_F(JsonFilePreferencesTest, TemporariesOfAnInterruptedSaveAreRemovedAtStart) {
    writeFile(file, "{}");
    const fs::path folder = file.parent_path();
    // Temporaries of this file's name whose ".saving-" part is followed by six characters are
    // removed. The kept names vary the suffix ("old" has three characters), the kind ("backup",
    // "unreadable-") or the base name.
    const std::vector<std::string> stale = {"preferences.json.saving-Ab12Cd", "preferences.json.saving-zzzzzz"};
    const std::vector<std::string> kept = {"preferences.json.backup", "preferences.json.saving-old",
                                           "preferences.json.unreadable-20260101-120000", "other.saving-Ab12Cd"};
    for (const auto& name : stale) writeFile(folder / name, "{\"half\": ");
    for (const auto& name : kept) writeFile(folder / name, "{}");

    // Constructing the store is enough to trigger the clean-up.
    JsonFilePreferences preferences(env.loop, file);
    for (const auto& name : stale) EXPECT_FALSE(fs::exists(folder / name)) << name;
    for (const auto& name : kept) EXPECT_TRUE(fs::exists(folder / name)) << name;
}

TEST_F(JsonFilePreferencesTest, FailedSavesStayPendingAndAreRetriedEverLessOften) {
    // A plain file where the folder should be makes every save fail, even for root.
    const fs::path blocker = directory / "quorvel";
    writeFile(blocker, "not a folder");
    JsonFilePreferences preferences(env.loop, file);

    preferences.set("themeMode", std::string("Dark"));
    env.loop.runUntilIdle();
    // The first failure is reported at once and gives the first retry delay.
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported.back().find("Could not save the settings to " + file.string()), std::string::npos)
        << reported.back();
    EXPECT_NE(reported.back().find("trying again in 1 s"), std::string::npos) << reported.back();

    // A write meanwhile waits for the retry instead of failing once more at once.
    preferences.set("launchCount", std::int64_t{7});
    env.loop.runUntilIdle();
    EXPECT_EQ(reported.size(), 1u);

    // The delays double from 1 s and stop growing at 60 s. Each pass advances to 1 ms short of the
    // delay, expecting no new line, then 1 ms more, expecting exactly one.
    for (const int seconds : {1, 2, 4, 8, 16, 32, 60, 60}) {
        const std::size_t before = reported.size();
        env.loop.advance(Milliseconds(seconds * 1000 - 1));
        EXPECT_EQ(reported.size(), before) << "retry after " << seconds << " s came early";
        env.loop.advance(Milliseconds(1));
        EXPECT_EQ(reported.size(), before + 1) << "no retry after " << seconds << " s";
    }

    // With the blocking file gone the folder can be made; advancing by the longest delay lets the
    // pending retry run.
    fs::remove(blocker);
    env.loop.advance(RetryDelay::longest);
    // Both values set while failing were saved by that one retry.
    JsonFilePreferences reloaded(env.loop, file);
    EXPECT_EQ(reloaded.string("themeMode"), "Dark");
    EXPECT_EQ(reloaded.integer("launchCount"), 7);
    const std::size_t failures = reported.size();
    // Once a save succeeds, no further retries run and nothing more is reported.
    env.loop.advance(RetryDelay::longest * 2);
    EXPECT_EQ(reported.size(), failures) << "a successful save ends the retries";
}

TEST_F(JsonFilePreferencesTest, FailedFlushIsReportedOnceAndAnswersFalse) {
    writeFile(directory / "quorvel", "not a folder");
    {
        JsonFilePreferences preferences(env.loop, file);
        preferences.set("themeMode", std::string("Dark"));
        // The flush fails, reports one line and answers false.
        EXPECT_FALSE(preferences.flush());
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_NE(reported.back().find("Could not save the settings to " + file.string()), std::string::npos)
            << reported.back();
    }
    // The destructor does not try the failed save again.
    EXPECT_EQ(reported.size(), 1u) << "destruction repeats no failed final save";
}

TEST_F(JsonFilePreferencesTest, SymbolicLinksAreWrittenThroughAndKeepTheirTargetsMode) {
    // A dotfile manager's link to a file kept elsewhere.
    const fs::path dotfiles = directory / "dotfiles";
    const fs::path linkedFile = dotfiles / "quorvel-preferences.json";
    writeFile(linkedFile, "{\"themeMode\": \"Dark\"}");
    fs::permissions(linkedFile, fs::perms(0640));
    fs::create_directories(file.parent_path());
    // The relative target resolves from the link's folder, quorvel, to the file in dotfiles.
    fs::create_symlink("../dotfiles/quorvel-preferences.json", file);
    {
        JsonFilePreferences preferences(env.loop, file);
        EXPECT_EQ(preferences.string("themeMode"), "Dark");
        preferences.set("themeMode", std::string("Light"));
        env.loop.runUntilIdle();
    }
    // The link itself is kept and the write goes to its target, which keeps its mode 0640; no
    // temporary is left beside the link.
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_NE(contents(linkedFile).find("Light"), std::string::npos);
    EXPECT_EQ(mode(linkedFile), 0640u);
    EXPECT_TRUE(filesBesideStartingWith("preferences.json.").empty());

    // A linked configuration folder keeps its target's mode.
    const fs::path linkedFolder = dotfiles / "quorvel-folder";
    fs::create_directories(linkedFolder);
    fs::permissions(linkedFolder, fs::perms(0755));
    const fs::path otherFile = directory / "other-config" / "quorvel" / "preferences.json";
    fs::create_directories(otherFile.parent_path().parent_path());
    // The configuration folder itself is a link to a 0755 folder, which the store must not
    // re-mode.
    fs::create_directory_symlink(linkedFolder, otherFile.parent_path());
    {
        JsonFilePreferences preferences(env.loop, otherFile);
        preferences.set("themeMode", std::string("Dark"));
    }
    EXPECT_EQ(mode(linkedFolder), 0755u);
    // The folder stays 0755, while the newly created file gets 0600.
    EXPECT_EQ(mode(linkedFolder / "preferences.json"), 0600u);
    EXPECT_TRUE(reported.empty());
}

TEST_F(JsonFilePreferencesTest, ReadOnlyConfigurationIsUsedButNeverWritten) {
    const struct {
        const char* name;
        fs::perms fileMode;
        fs::perms folderMode;
    } cases[] = {{"file 0400", fs::perms(0400), fs::perms(0700)}, {"folder 0500", fs::perms(0600), fs::perms(0500)}};
    const std::string original = "{\"themeMode\": \"Dark\"}";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reported.clear();
        writeFile(file, original);
        fs::permissions(file, c.fileMode);
        fs::permissions(file.parent_path(), c.folderMode);
        {
            JsonFilePreferences preferences(env.loop, file);
            EXPECT_TRUE(preferences.isReadOnly());
            EXPECT_EQ(preferences.string("themeMode"), "Dark");
            preferences.set("themeMode", std::string("Light"));
            env.loop.runUntilIdle();
            // The change is kept in memory even though it cannot be written.
            EXPECT_EQ(preferences.string("themeMode"), "Light");
            // flush answers true when nothing can be written because the configuration is
            // read-only.
            EXPECT_TRUE(preferences.flush());
        }
        // The file's bytes and both modes are untouched, and one line is reported.
        EXPECT_EQ(contents(file), original);
        EXPECT_EQ(fs::status(file).permissions(), c.fileMode);
        EXPECT_EQ(fs::status(file.parent_path()).permissions(), c.folderMode);
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_NE(reported.front().find("read-only; changes to settings are saved once it can be written"),
                  std::string::npos)
            << reported.front();
        // Restores write access for the next pass, which rewrites the file through writeFile.
        fs::permissions(file.parent_path(), fs::perms::owner_all);
        fs::permissions(file, fs::perms(0600));
    }
}

TEST_F(JsonFilePreferencesTest, NumbersReadBackAsIntegersOnlyWhenTheyFit) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << R"({"count": 42, "lowest": -9223372036854775808, "huge": 18446744073709551615,
                              "menuBarQuickSlotCount": 100000000000000000000000000000,
                              "below": -123456789012345678901234567890, "ratio": 0.5, "whole": 3.0})";
    {
        JsonFilePreferences preferences(env.loop, file);
        EXPECT_EQ(preferences.value("count"), PreferenceValue(std::int64_t{42}));
        // The int64 minimum still fits, so it is read as an integer.
        EXPECT_EQ(preferences.value("lowest"), PreferenceValue(std::numeric_limits<std::int64_t>::min()));
        // Beyond 64 bits: not modelled, so kept in the file as it was rather than read.
        for (const char* key : {"huge", "menuBarQuickSlotCount", "below"})
            EXPECT_FALSE(preferences.contains(key)) << key;
        EXPECT_EQ(preferences.value("ratio"), PreferenceValue(0.5));
        // "3.0" is a whole number but stays a double, because it was written as one.
        EXPECT_EQ(preferences.value("whole"), PreferenceValue(3.0));
        preferences.set("count", std::int64_t{43});
    }
    const std::string saved = contents(file);
    // These members are saved only by the destructor. The unexposed numbers keep their exact text,
    // and count carries the new value.
    for (const char* member :
         {R"("huge": 18446744073709551615,)", R"("menuBarQuickSlotCount": 100000000000000000000000000000,)",
          R"("below": -123456789012345678901234567890,)", R"("count": 43,)"}) {
        EXPECT_NE(saved.find(member), std::string::npos) << member << " in " << saved;
    }
}

TEST_F(JsonFilePreferencesTest, AFileRewrittenInPlaceWhileItIsReadIsNeverSavedOverUntilQuit) {
    Json users = {{"themeMode", "Dark"}, {"hasCompletedOnboarding", true}, {"launchCount", 57}};
    for (int i = 0; i < 200; ++i)
        users["note" + std::to_string(i)] = "a setting of the user's, number " + std::to_string(i);
    const std::string full = users.dump();
    for (const auto& c : kInPlaceWriteCases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(file.parent_path());
        writeFile(file, full);
        reported.clear();
        // The writer has started rewriting the file in place before the store reads it, so the
        // store sees a partial file.
        InPlaceWriter writer(file, full);

        JsonFilePreferences preferences(env.loop, file);
        EXPECT_FALSE(preferences.contains("themeMode")) << "half a file cannot be read";
        // In one case the writer finishes before the save, in the other only after the flush.
        if (c.restWrittenBeforeTheSave) writer.writeTheRest();
        preferences.set("launchCount", std::int64_t{1});
        ASSERT_TRUE(preferences.flush());
        if (!c.restWrittenBeforeTheSave) writer.writeTheRest();

        const auto aside = filesBesideStartingWith("preferences.json.unreadable-");
        Json expected = {{"launchCount", 1}};
        if (c.restWrittenBeforeTheSave) {
            // Read again instead of saved over, with the setting written here since.
            expected = users;
            expected["launchCount"] = 1;
            EXPECT_EQ(preferences.string("themeMode"), "Dark");
            EXPECT_TRUE(aside.empty());
        } else {
            // Still half written at quit: kept aside then.
            ASSERT_EQ(aside.size(), 1u);
            // The writer's remaining bytes end up in the file kept aside, so that file is the one
            // the writer was writing into, not a copy.
            EXPECT_TRUE(contents(aside[0]) == full) << "the file kept aside is the one the writer finished";
        }
        EXPECT_EQ(parseJson(contents(file)), expected);
    }
}

TEST_F(JsonFilePreferencesTest, AFileChangedInAnyWaySinceItWasReadIsReadAgainBeforeASave) {
    const std::string original = R"({"note": "AAAA", "themeMode": "Dark"})";
    const std::string changed = R"({"note": "BBBB", "themeMode": "Dark"})";
    // Each change leaves only one of size, modification time and file as it was read.
    const struct {
        const char* name;
        void (*change)(const fs::path& file, const std::string& text);
    } cases[] = {
        {"rewritten in place, longer",
         [](const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text << " "; }},
        {"rewritten in place with as many bytes, later",
         [](const fs::path& file, const std::string& text) {
             const auto before = fs::last_write_time(file);
             std::ofstream(file, std::ios::binary) << text;
             // Same size, but a modification time one second later.
             fs::last_write_time(file, before + std::chrono::seconds(1));
         }},
        {"replaced by another file of that size and time",
         [](const fs::path& file, const std::string& text) {
             const fs::path other = file.string() + ".other";
             std::ofstream(other, std::ios::binary) << text;
             // A different file, with the same size and modification time, renamed over the
             // original.
             fs::last_write_time(other, fs::last_write_time(file));
             fs::rename(other, file);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(file, original);
        reported.clear();
        JsonFilePreferences preferences(env.loop, file);
        preferences.set("themeMode", std::string("Light"));

        // The change comes after the set and before the save, so the save must first read the file
        // again.
        c.change(file, changed);
        ASSERT_TRUE(preferences.flush());

        // The other program's note is adopted, and the setting changed here is applied over it.
        EXPECT_EQ(preferences.string("note"), "BBBB");
        EXPECT_EQ(parseJson(contents(file)), (Json{{"note", "BBBB"}, {"themeMode", "Light"}}));
        ASSERT_EQ(reported.size(), 1u);
        // The message counts the settings changed here since the last read or save, one in this
        // test.
        EXPECT_NE(reported[0].find("Another program changed the settings file " + file.string() +
                                   " since Quorvel read or saved it; read it again and applied the 1 setting(s) "
                                   "changed here since over it"),
                  std::string::npos)
            << reported[0];
    }
}

TEST_F(JsonFilePreferencesTest, SettingsAnotherProgramChangedReachTheSettingsObservers) {
    writeFile(file, R"({"themeMode": "Light", "fontSize": "Medium", "debugMode": true})");
    JsonFilePreferences preferences(env.loop, file);
    FakeAppearance appearance;
    // AppSettings reads through the preferences; running the loop settles its start-up before the
    // observers are connected.
    AppSettings settings(preferences, env.loop, appearance);
    env.loop.runUntilIdle();
    std::vector<std::string> themes;
    std::vector<std::string> fontSizes;
    std::vector<bool> debugModes;
    // The connections are kept in an array for the whole test.
    const Connection observers[] = {
        settings.themeMode.changed.connect([&](const std::string& theme) { themes.push_back(theme); }),
        settings.fontSizeString.changed.connect([&](const std::string& size) { fontSizes.push_back(size); }),
        settings.debugMode.changed.connect([&](bool on) { debugModes.push_back(on); })};

    Json theirs = parseJson(contents(file)).value();
    theirs["themeMode"] = "Dark";
    theirs["fontSize"] = "Large";
    theirs.erase("debugMode");
    // Another program's version, renamed over the file, with themeMode and fontSize changed and
    // debugMode removed.
    renameOver(file, theirs.dump());
    // A change made here before the loop runs, so it counts as changed since the last save.
    settings.fontSizeString.set("Small");
    env.loop.runUntilIdle();

    // Observers fire only for values that changed: Dark from the file, false for the removed
    // debugMode, and Small from here winning over their Large.
    EXPECT_EQ(themes, std::vector<std::string>{"Dark"});
    EXPECT_EQ(appearance.applied.back(), Appearance::Style::dark);
    EXPECT_EQ(debugModes, std::vector<bool>{false}) << "removed there";
    EXPECT_EQ(fontSizes, std::vector<std::string>{"Small"}) << "changed here since the last save";
    Json expected = theirs;
    expected["fontSize"] = "Small";
    EXPECT_EQ(parseJson(contents(file)), expected);
}

TEST_F(JsonFilePreferencesTest, AFileCaughtMidWriteNeverResetsTheSettingsInMemory) {
    const Json before = {{"themeMode", "Dark"},
                         {"hasCompletedOnboarding", true},
                         {"com.quorvel.prompts.defaultsVersion", 4},
                         {"keyboardShortcutsData", {{"data", "AAEC"}}}};
    Json theirs = before;
    theirs["themeMode"] = "Light";
    theirs["launchCount"] = 9;
    const std::string sortMode = "com.quorvel.preferences.paletteSortMode";
    const struct {
        const char* name;
        bool finishedBeforeQuit;
    } cases[] = {{"the writer finishes while Quorvel runs", true}, {"still half-written at quit", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(file.parent_path());
        writeFile(file, before.dump());
        reported.clear();
        JsonFilePreferences preferences(env.loop, file);
        // The writer starts after the store read the file, leaving it part written.
        InPlaceWriter writer(file, theirs.dump());
        const std::string half = contents(file);

        // The sort mode changes while the other program pauses halfway.
        preferences.set(sortMode, std::string("manual"));
        env.loop.runUntilIdle();
        // Time for three retries of the first delay, each finding the file still unreadable.
        env.loop.advance(RetryDelay::first * 3);
        // The in-memory values are never reset to defaults because the file cannot be read.
        EXPECT_EQ(preferences.string("themeMode"), "Dark");
        EXPECT_EQ(preferences.boolean("hasCompletedOnboarding"), true);
        EXPECT_EQ(preferences.integer("com.quorvel.prompts.defaultsVersion"), 4);
        EXPECT_EQ(contents(file), half) << "left to its writer";
        EXPECT_TRUE(filesBesideStartingWith("preferences.json.unreadable-").empty());
        // The problem is said once, not at every retry.
        EXPECT_EQ(reported.size(), 1u) << "said once, not at each retry";
        const std::string said = reported.empty() ? "" : reported[0];
        EXPECT_NE(said.find("The settings file " + file.string() + " cannot be read as JSON ("), std::string::npos)
            << said;
        EXPECT_NE(said.find(") after another program changed it; left it as it is, and the settings changed here are "
                            "saved once it can be read"),
                  std::string::npos)
            << said;

        Json expected = before;
        expected[sortMode] = "manual";
        if (c.finishedBeforeQuit) {
            // Once the file is finished, the next retry reads it and saves the sort mode over the
            // other program's values.
            writer.writeTheRest();
            env.loop.advance(RetryDelay::longest);
            expected = theirs;
            expected[sortMode] = "manual";
            EXPECT_EQ(preferences.string("themeMode"), "Light");
            EXPECT_TRUE(filesBesideStartingWith("preferences.json.unreadable-").empty());
        } else {
            // Still half written at quit: the flush keeps it aside and saves this run's settings
            // in its place.
            ASSERT_TRUE(preferences.flush());
            writer.writeTheRest();
            const auto aside = filesBesideStartingWith("preferences.json.unreadable-");
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_EQ(contents(aside[0]), theirs.dump()) << "the writer finished into the file kept aside";
            ASSERT_EQ(reported.size(), 2u);
            EXPECT_NE(reported[1].find(" at quit, after another program changed it; kept it as " + aside[0].string() +
                                       " and saved the settings of this run in its place"),
                      std::string::npos)
                << reported[1];
        }
        EXPECT_EQ(parseJson(contents(file)), expected);
    }
}

TEST_F(JsonFilePreferencesTest, AFileWhoseBytesAreUnchangedIsNoChangeAndAnEqualSaveWritesNothing) {
    const Json original = {{"note", "AAAA"}, {"themeMode", "Dark"}};
    // What another program does to the file after a save here; then launchCount is set
    // to 2, or themeMode to the value it has.
    const struct {
        const char* name;
        void (*change)(const fs::path& file);
        bool sameValueSetAgain;
        const char* noteAfter;
        bool readAgain;
        bool writtenHere;
    } cases[] = {
        {"touched", [](const fs::path& file) { ::utimensat(AT_FDCWD, file.c_str(), nullptr, 0); }, false, "AAAA", false,
         true},
        {"saved unchanged by renaming a copy over it",
         [](const fs::path& file) {
             const fs::path copy = file.string() + ".copy";
             fs::copy_file(file, copy);
             fs::rename(copy, file);
         },
         false, "AAAA", false, true},
        {"saved unchanged in place",
         [](const fs::path& file) {
             const std::string text = contents(file);
             std::ofstream(file, std::ios::binary) << text;
         },
         false, "AAAA", false, true},
        {"edited in place with as many bytes and the modification time put back",
         [](const fs::path& file) {
             struct stat before {};
             ::stat(file.c_str(), &before);
             std::string text = contents(file);
             text.replace(text.find("AAAA"), 4, "BBBB");
             std::ofstream(file, std::ios::binary) << text;
             const struct timespec times[] = {before.st_atim, before.st_mtim};
             ::utimensat(AT_FDCWD, file.c_str(), times, 0);
         },
         false, "BBBB", true, true},
        {"saved with launchCount 2 already, as this run would save it",
         [](const fs::path& file) {
             const fs::path other = file.string() + ".other";
             // The file already holds what this run would save, so the save writes nothing and the
             // inode stays the same.
             std::ofstream(other, std::ios::binary)
                 << jsonObjectText({{"launchCount", "2"}, {"note", R"("AAAA")"}, {"themeMode", R"("Light")"}});
             fs::rename(other, file);
         },
         false, "AAAA", false, false},
        {"left alone", [](const fs::path&) {}, true, "AAAA", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(file.parent_path());
        writeFile(file, original.dump());
        JsonFilePreferences preferences(env.loop, file);
        preferences.set("themeMode", std::string("Light"));
        ASSERT_TRUE(preferences.flush());
        reported.clear();

        c.change(file);
        // The inode after the change, compared below to see whether a save here renamed a new file
        // over it.
        struct stat changed {};
        ASSERT_EQ(::stat(file.c_str(), &changed), 0);
        if (c.sameValueSetAgain) {
            preferences.set("themeMode", std::string("Light"));
        } else {
            preferences.set("launchCount", std::int64_t{2});
        }
        ASSERT_TRUE(preferences.flush());

        Json expected = {{"note", c.noteAfter}, {"themeMode", "Light"}};
        if (!c.sameValueSetAgain) expected["launchCount"] = 2;
        EXPECT_EQ(parseJson(contents(file)), expected);
        EXPECT_EQ(preferences.string("note"), c.noteAfter);
        // A line is reported only when the file had to be read again.
        EXPECT_EQ(reported.size(), c.readAgain ? 1u : 0u);
        struct stat saved {};
        ASSERT_EQ(::stat(file.c_str(), &saved), 0);
        // Saves here rename a new file over the old one.
        EXPECT_EQ(saved.st_ino != changed.st_ino, c.writtenHere);
    }
}

TEST_F(JsonFilePreferencesTest, AFifoInPlaceOfTheFileIsNeverWaitedOnNorReplacedAndSavesGoOnOnceItIsGone) {
    const Json theirs = {{"themeMode", "Light"}, {"syncedKey", "x"}};
    const struct {
        const char* name;
        bool atStart;
        bool replacedByAnotherProgramsFile;  // or removed
        Json saved;
    } cases[] = {
        {"there at start, then another program's file",
         true,
         true,
         {{"themeMode", "Light"}, {"syncedKey", "x"}, {"launchCount", 3}}},
        {"put there later, then removed", false, false, {{"themeMode", "Dark"}, {"launchCount", 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(file.parent_path());
        writeFile(file, R"({"themeMode": "Dark"})");
        reported.clear();
        // The FIFO is put in place either before the store loads or after it.
        std::optional<Fifo> fifo;
        if (c.atStart) {
            fs::remove(file);
            fifo.emplace(file);
        }
        JsonFilePreferences preferences(env.loop, file);
        if (!c.atStart) {
            fs::remove(file);
            fifo.emplace(file);
        }
        preferences.set("launchCount", std::int64_t{3});
        env.loop.runUntilIdle();
        env.loop.advance(RetryDelay::longest);
        // Every retry fails on the FIFO, so the final flush answers false.
        EXPECT_FALSE(preferences.flush()) << "the settings were not saved";

        // Neither blocked on nor replaced: the FIFO is still there after all the retries.
        EXPECT_FALSE(fifo->releasedAReader()) << "waited for a writer";
        EXPECT_TRUE(fifo->isStillThere());
        EXPECT_EQ(preferences.integer("launchCount"), 3);
        // When the FIFO was there at start, nothing was read, so themeMode has no value; otherwise
        // the loaded Dark stays in memory.
        EXPECT_EQ(preferences.string("themeMode"), c.atStart ? std::nullopt : std::optional<std::string>("Dark"))
            << "the settings in memory are kept";
        ASSERT_GE(reported.size(), 3u);
        if (c.atStart) {
            EXPECT_EQ(reported[0], "quorvel: The settings file " + file.string() +
                                       " cannot be read (not a regular file); started from defaults, and the settings "
                                       "changed here are saved once it can be read");
        }
        // The last timed retry still names the next delay, 32 s here; the failed flush names none.
        EXPECT_EQ(reported[reported.size() - 2], "quorvel: Could not save the settings to " + file.string() +
                                                     " (not a regular file); trying again in 32 s");
        EXPECT_EQ(reported.back(),
                  "quorvel: Could not save the settings to " + file.string() + " (not a regular file)");

        // With the FIFO gone, the next retry saves. It merges over another program's file when
        // there is one, and writes the settings in memory when there is none.
        fifo.reset();
        fs::remove(file);
        if (c.replacedByAnotherProgramsFile) writeFile(file, theirs.dump());
        env.loop.advance(RetryDelay::longest);
        EXPECT_EQ(parseJson(contents(file)), c.saved) << "saved at the next retry";
        EXPECT_TRUE(preferences.flush());
    }
}

TEST_F(JsonFilePreferencesTest, ASettingsFileRemovedWhileRunningIsSavedAgainWithEverySetting) {
    const Json stored = {{"themeMode", "Dark"},
                         {"hasCompletedOnboarding", true},
                         {"keyboardShortcutsData", {{"data", "AAEC"}}},
                         {"fromAnotherVersion", {{"nested", {1, 2}}}}};
    writeFile(file, stored.dump());
    JsonFilePreferences preferences(env.loop, file);

    // The file is removed after the load, so the next save must write back every setting held in
    // memory.
    fs::remove(file);
    preferences.set("launchCount", std::int64_t{2});
    env.loop.runUntilIdle();

    EXPECT_EQ(preferences.string("themeMode"), "Dark");
    Json expected = stored;
    expected["launchCount"] = 2;
    // The unmodelled "fromAnotherVersion" member is saved back too.
    EXPECT_EQ(parseJson(contents(file)), expected);
    JsonFilePreferences reloaded(env.loop, file);
    EXPECT_EQ(reloaded.boolean("hasCompletedOnboarding"), true);
    EXPECT_EQ(reloaded.data("keyboardShortcutsData"), (Bytes{0, 1, 2}));
    EXPECT_EQ(reported, std::vector<std::string>{"quorvel: Another program removed the settings file " + file.string() +
                                                 "; saved every setting in memory there again"});
}

TEST_F(JsonFilePreferencesTest, AFileOrFolderMadeReadOnlyWhileRunningIsNotWrittenOverAndSavedOnceWritableAgain) {
    const struct {
        const char* name;
        std::function<fs::path(const fs::path& file)> madeReadOnly;
        fs::perms mode;
    } cases[] = {{"file 0400", [](const fs::path& file) { return file; }, fs::perms(0400)},
                 {"folder 0500", [](const fs::path& file) { return file.parent_path(); }, fs::perms(0500)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(file.parent_path());
        writeFile(file, R"({"themeMode": "Dark"})");
        reported.clear();
        JsonFilePreferences preferences(env.loop, file);
        preferences.set("launchCount", std::int64_t{1});
        env.loop.runUntilIdle();
        const std::string saved = contents(file);
        const fs::path readOnly = c.madeReadOnly(file);
        // The mode before the change, restored below.
        const fs::perms writable = fs::status(readOnly).permissions();

        fs::permissions(readOnly, c.mode);
        preferences.set("launchCount", std::int64_t{2});
        env.loop.runUntilIdle();
        preferences.set("themeMode", std::string("Light"));
        // Two changes are made while read-only, and the longest retry delay passes.
        env.loop.advance(RetryDelay::longest);
        EXPECT_TRUE(preferences.isReadOnly());
        EXPECT_TRUE(preferences.flush());
        // The file still holds the first save, while memory holds the later values.
        EXPECT_EQ(contents(file), saved);
        EXPECT_EQ(preferences.string("themeMode"), "Light");
        // One line in all; the later failed tries are quiet.
        EXPECT_EQ(reported, std::vector<std::string>{"quorvel: The settings in " + file.string() +
                                                     " are read-only; changes to settings are saved once it can be "
                                                     "written"})
            << "said once, and tried again quietly";

        fs::permissions(readOnly, writable);
        // No new set is needed: a retry alone saves the pending changes once the file is writable
        // again.
        env.loop.advance(RetryDelay::longest);
        EXPECT_EQ(parseJson(contents(file)), (Json{{"themeMode", "Light"}, {"launchCount", 2}}))
            << "saved by a try alone";
        EXPECT_FALSE(preferences.isReadOnly());
        // After that, saves work normally and the store is no longer read-only.
        preferences.set("ratio", 0.5);
        EXPECT_TRUE(preferences.flush());
        EXPECT_FALSE(preferences.isReadOnly());
        EXPECT_EQ(parseJson(contents(file)), (Json{{"themeMode", "Light"}, {"launchCount", 2}, {"ratio", 0.5}}));
    }
}

TEST_F(JsonFilePreferencesTest, AnUnparsableFileInAReadOnlyFolderIsKeptAsideAtQuitOnceTheFolderIsWritableAgain) {
    const std::string damaged = "{\"themeMode\": \"Da";
    writeFile(file, damaged);
    // The folder is read-only, so no file can be created beside the damaged one.
    fs::permissions(file.parent_path(), fs::perms(0500));
    JsonFilePreferences preferences(env.loop, file);
    preferences.set("launchCount", std::int64_t{1});
    env.loop.runUntilIdle();
    EXPECT_EQ(contents(file), damaged);
    // Nothing was kept aside and the damaged file is untouched.
    EXPECT_TRUE(filesBesideStartingWith("preferences.json.unreadable-").empty());

    fs::permissions(file.parent_path(), fs::perms::owner_all);
    preferences.set("launchCount", std::int64_t{2});
    // With the folder writable again, the flush keeps the damaged file aside and saves only this
    // run's setting.
    ASSERT_TRUE(preferences.flush());

    const auto aside = filesBesideStartingWith("preferences.json.unreadable-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(contents(aside[0]), damaged);
    EXPECT_EQ(parseJson(contents(file)), (Json{{"launchCount", 2}}));
    EXPECT_NE(reported.back().find(" cannot be read as JSON ("), std::string::npos) << reported.back();
    EXPECT_NE(reported.back().find("; kept it as " + aside[0].string() + " and saved the settings of this run"),
              std::string::npos)
        << reported.back();
}

TEST_F(JsonFilePreferencesTest, AnotherInstancesTemporaryIsKeptWhenTheFileIsReadAgain) {
    writeFile(file, R"({"themeMode": "Dark"})");
    JsonFilePreferences preferences(env.loop, file);
    // Another instance, sharing the file through a symbolic link, writing its temporary file.
    const fs::path temporary = file.parent_path() / "preferences.json.saving-Ab12Cd";
    writeFile(temporary, "{\"half\": ");
    // The exclusive flock marks the temporary as in use by another writer.
    const int writer = ::open(temporary.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);
    // The file is replaced, so the next save must read it again first.
    renameOver(file, R"({"themeMode": "Light"})");

    preferences.set("launchCount", std::int64_t{1});
    ASSERT_TRUE(preferences.flush());
    EXPECT_EQ(parseJson(contents(file)), (Json{{"themeMode", "Light"}, {"launchCount", 1}}));
    // The locked temporary survives both the read-again and a new instance's start-up clean-up,
    // unlike the unlocked stale temporaries of the earlier test.
    EXPECT_TRUE(fs::exists(temporary)) << "read again";
    JsonFilePreferences started(env.loop, file);
    EXPECT_TRUE(fs::exists(temporary)) << "at start";
    ::close(writer);
}

TEST_F(JsonFilePreferencesTest, AFolderInPlaceOfTheFileForAMomentIsRefusedThenSavedOnARetry) {
    const Json stored = {{"themeMode", "Dark"}, {"hasCompletedOnboarding", true}};
    writeFile(file, stored.dump());
    JsonFilePreferences preferences(env.loop, file);

    fs::remove(file);
    // A folder now stands where the file was.
    fs::create_directory(file);
    preferences.set("launchCount", std::int64_t{1});
    env.loop.runUntilIdle();
    // The timed save failed; the flush is refused too and answers false, with the change still
    // pending.
    EXPECT_FALSE(preferences.flush()) << "refused, with a change pending";
    EXPECT_TRUE(fs::is_directory(file));
    // The timed failure names the first delay, 1 s; the refused flush adds a line without a retry.
    EXPECT_EQ(reported, (std::vector<std::string>{
                            "quorvel: Could not save the settings to " + file.string() +
                                " (not a regular file); trying again in 1 s",
                            "quorvel: Could not save the settings to " + file.string() + " (not a regular file)"}));

    // Back as another program saved it.
    fs::remove(file);
    Json theirs = stored;
    theirs["syncedKey"] = "x";
    writeFile(file, theirs.dump());
    // The first retry delay passes, so the pending change is saved over the other program's file,
    // keeping its syncedKey.
    env.loop.advance(RetryDelay::first);

    Json expected = theirs;
    expected["launchCount"] = 1;
    EXPECT_EQ(parseJson(contents(file)), expected);
    EXPECT_TRUE(preferences.flush());
    JsonFilePreferences reloaded(env.loop, file);
    EXPECT_EQ(reloaded.integer("launchCount"), 1);
    EXPECT_EQ(reloaded.boolean("hasCompletedOnboarding"), true);
}

}  // namespace
}  // namespace quorvel
