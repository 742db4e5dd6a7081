/*
 * Tests that a prompt library in the preferences file that cannot be read is kept, not lost, while
 * the built-in prompts replace it. The test writes preferences.json with a theme setting and the
 * library, base64-encoded under the prompts key's "data". A first run loads nothing, saves the
 * built-ins and flushes; a second run reads the same file back. It then checks that the built-ins
 * load, the theme survives, the original library bytes sit under a backup key that is logged once,
 * and no file other than preferences.json appears in the folder.
 */
#include <gtest/gtest.h>

#include <QByteArray>

#include <filesystem>
#include <fstream>

#include "JsonFilePreferences.h"
#include "fakes/TestEnvironment.h"
#include "library/BuiltInPrompts.h"
#include "library/PromptPersistenceService.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

class PromptPersistenceFileTest : public testing::Test {
protected:
    void SetUp() override {
        // One folder per process; remove_all clears what an earlier run left.
        directory = fs::temp_directory_path() / ("quorvel-library-" + std::to_string(::getpid()));
        fs::remove_all(directory);
        file = directory / "quorvel" / "preferences.json";
        fs::create_directories(file.parent_path());
    }
    void TearDown() override { fs::remove_all(directory); }

    TestEnvironment env;
    fs::path directory;
    fs::path file;
};

TEST_F(PromptPersistenceFileTest, AnUnreadableLibraryInThePreferencesFileIsKeptAndTheBuiltInsAreInstalled) {
    // A library written by hand, with one prompt that lacks "displayOrder".
    const std::string library =
        R"([{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","title":"Mine","content":"Keep me","tags":[],)"
        R"("defaultEnhancement":{"placement":"Cursor","newlineAfter":false,"blankLineAfter":false,)"
        R"("newlineBefore":false,"blankLineBefore":false,"wrapPrefix":"","wrapSuffix":"","codeFenceLanguage":"",)"
        R"("transforms":[],"headerLevel":1,"timestampFormat":"ISO8601"},"variables":[],"isFavorite":true,)"
        R"("isArchived":false,"createdDate":788918400.5,"lastUsedDate":788918400.5,"usageCount":12,)"
        R"("perAppEnhancements":{}}])";
    // The library is stored base64-encoded as the "data" value, the form the file is given here
    // for stored bytes.
    const std::string base64 = QByteArray::fromStdString(library).toBase64().toStdString();
    std::ofstream(file) << R"({"themeMode":"Dark","com.quorvel.prompts":{"data":")" << base64 << R"("}})";

    {
        // Start-up: the library reads as empty, the built-in prompts are saved over it.
        JsonFilePreferences preferences(env.loop, file);
        PromptPersistenceService persistence(preferences, env.clock, env.uuids);
        // The prompt lacking "displayOrder" makes the whole library read as empty, not just that
        // one prompt.
        EXPECT_TRUE(persistence.loadPrompts().empty());
        BuiltInPrompts builtIns(env.uuids, env.clock);
        persistence.savePrompts(builtIns.prompts());
        persistence.saveDefaultsVersion(BuiltInPrompts::version);
        // flush writes the file before this scope destroys the preferences, so the next run reads
        // the saved state from disk.
        preferences.flush();
    }

    // Next run: the built-ins load, the user's data is still in the file, and the
    // file was not set aside.
    JsonFilePreferences preferences(env.loop, file);
    PromptPersistenceService persistence(preferences, env.clock, env.uuids);
    const auto prompts = persistence.loadPrompts();
    ASSERT_EQ(prompts.size(), BuiltInPrompts::count);
    EXPECT_EQ(prompts.front().title, "Ultrathink");
    EXPECT_EQ(persistence.defaultsVersion(), 4);
    EXPECT_EQ(preferences.string("themeMode"), "Dark");

    // The key is backupKeyPrefix followed by a time text, and its value must be the library's
    // exact bytes, decoded from base64.
    const std::string backupKey = std::string(PromptPersistenceService::backupKeyPrefix) + "2026-01-01T00:00:00Z";
    EXPECT_EQ(preferences.data(backupKey), Bytes(library.begin(), library.end()));
    EXPECT_EQ(env.logEntriesContaining("kept it under " + backupKey).size(), 1u);
    // Each entry must be preferences.json, so the unreadable library was not moved into a file of
    // its own.
    for (const auto& entry : fs::directory_iterator(file.parent_path())) {
        EXPECT_EQ(entry.path().filename(), "preferences.json");
    }
}

}  // namespace
}  // namespace quorvel
