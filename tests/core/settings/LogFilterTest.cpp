/*
 * Tests LogFilter on the shared LogService, which the constructor clears and refills with six
 * entries. The clear adds its own "Logs cleared by user" entry, so unfiltered results end with it
 * as the oldest. apply returns entry pointers newest first. The cases show a level choice and a
 * search text narrowing the list together, with the text matched against message or category and
 * folding case and accents but not level names. copiedLogText turns a newest-first selection back
 * into oldest-first export lines.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/TestEnvironment.h"
#include "settings/LogFilter.h"

namespace quorvel {
namespace {

class LogFilterTest : public testing::Test {
protected:
    // Runs after env and log are initialized. Every test sees seven entries: the clear's entry
    // first, then the six below.
    LogFilterTest() {
        log.clearLogs();
        add(LogLevel::info, "Window", "Settings window created");
        add(LogLevel::error, "Keyboard", "Monitor failed to install");
        add(LogLevel::warning, "Prompt", "Cannot update prompt: not found");
        add(LogLevel::debug, "UI", "Palette shown at 10 20");
        add(LogLevel::success, "App", "Application setup completed successfully");
        add(LogLevel::info, "App", "ERROR budget reached in caf\u00C9");
    }

    void add(LogLevel level, std::string category, std::string message) {
        // Source details are left empty and zero; only level, category and message are asserted.
        log.log(level, std::move(category), std::move(message), "", "", 0);
    }

    // Keeps apply's order so expectations read newest first.
    std::vector<std::string> shown(const LogFilter& filter) const {
        std::vector<std::string> messages;
        for (const LogEntry* entry : filter.apply(log.logs())) messages.push_back(entry->message);
        return messages;
    }

    TestEnvironment env;
    LogService& log = LogService::shared();
};

TEST_F(LogFilterTest, LevelAndTextNarrowTheListNewestFirst) {
    struct Case {
        const char* name;
        std::optional<LogLevel> level;
        std::string search;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"all, newest first",
         std::nullopt,
         "",
         {"ERROR budget reached in caf\u00C9", "Application setup completed successfully", "Palette shown at 10 20",
          "Cannot update prompt: not found", "Monitor failed to install", "Settings window created",
          "Logs cleared by user"}},
        {"level only", LogLevel::error, "", {"Monitor failed to install"}},
        {"level without entries", LogLevel::success, "window", {}},
        {"message match", std::nullopt, "failed", {"Monitor failed to install"}},
        {"category match, lower case", std::nullopt, "window", {"Settings window created"}},
        {"category only", std::nullopt, "keyboard", {"Monitor failed to install"}},
        {"letter case and accents folded", std::nullopt, "CAF\u00E9", {"ERROR budget reached in caf\u00C9"}},
        {"a single blank",
         std::nullopt,
         " ",
         {"ERROR budget reached in caf\u00C9", "Application setup completed successfully", "Palette shown at 10 20",
          "Cannot update prompt: not found", "Monitor failed to install", "Settings window created",
          "Logs cleared by user"}},
        {"two blanks", std::nullopt, "  ", {}},
        {"level name as text finds only that text", std::nullopt, "error", {"ERROR budget reached in caf\u00C9"}},
        {"combined", LogLevel::info, "app", {"ERROR budget reached in caf\u00C9"}},
        {"combined, nothing passes both", LogLevel::debug, "prompt", {}},
        {"log service category", std::nullopt, "logservice", {"Logs cleared by user"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shown(LogFilter(c.level, c.search)), c.expected);
    }
}

TEST_F(LogFilterTest, ClearLeavesOnlyItsOwnEntry) {
    log.clearLogs();
    // Default filter: no level and no text.
    const auto entries = LogFilter().apply(log.logs());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]->level, LogLevel::info);
    EXPECT_EQ(entries[0]->category, "LogService");
    EXPECT_EQ(entries[0]->message, "Logs cleared by user");
    // The clear's entry is info level, so an error filter finds nothing.
    EXPECT_TRUE(LogFilter(LogLevel::error, "").apply(log.logs()).empty());
}

TEST_F(LogFilterTest, CopiedTextIsOldestFirstInTheExportForm) {
    const auto listed = LogFilter(std::nullopt, "o").apply(log.logs());
    ASSERT_GE(listed.size(), 2u);
    // Taken newest first, as the list shows them.
    const std::vector<const LogEntry*> selected = {listed[0], listed[1]};
    // The copy reverses to oldest first and joins formatted lines with single newlines; an empty
    // selection gives an empty string.
    EXPECT_EQ(copiedLogText(selected), listed[1]->formattedLine() + "\n" + listed[0]->formattedLine());
    EXPECT_EQ(copiedLogText({}), "");
}

}  // namespace
}  // namespace quorvel
