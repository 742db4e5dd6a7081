/*
 * Tests the shared LogService. The level functions only queue a task on the test loop; the entry
 * is appended, in call order and stamped with the clock time, when that task runs. The log keeps
 * the newest 1000 entries, signals each append, drop and clear so that a mirror can follow it, and
 * can be switched off. Performance timers, data-problem reporting, export text, formatted lines
 * and level raw values are covered too. The fixture's env is declared before log, so it is built
 * first, and each test starts with only the log's initialized entry.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "fakes/TestEnvironment.h"
#include "foundation/LogService.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;

class LogServiceTest : public testing::Test {
protected:
    TestEnvironment env;
    LogService& log = LogService::shared();
};

TEST_F(LogServiceTest, FirstEntryAnnouncesTheService) {
    ASSERT_EQ(log.logs().size(), 1u);
    EXPECT_EQ(log.logs().front().message, "Logging service initialized");
    EXPECT_EQ(log.logs().front().category, "App");
    EXPECT_EQ(log.logs().front().file, "LogService");
}

TEST_F(LogServiceTest, LevelFunctionsAppendOnlyWhenTheQueuedTaskRuns) {
    // Advancing 5 before the call and 2 more before the loop runs gives kDefaultStart + 7 as the
    // entry time.
    env.clock.advance(5);
    logWarning("Monitor failed", LogCategory::keyboard);
    // Still one entry, because the call has only queued its task.
    EXPECT_EQ(log.logs().size(), 1u);
    env.clock.advance(2);
    env.loop.runUntilIdle();
    ASSERT_EQ(log.logs().size(), 2u);
    const LogEntry& entry = log.logs().back();
    EXPECT_EQ(entry.level, LogLevel::warning);
    EXPECT_EQ(entry.category, "Keyboard");
    EXPECT_EQ(entry.message, "Monitor failed");
    EXPECT_EQ(entry.file, "LogServiceTest");
    // The function name is taken at the call site, and a gtest test body's function name contains
    // "TestBody".
    EXPECT_NE(entry.function->find("TestBody"), std::string::npos);
    EXPECT_GT(*entry.line, 0);
    // The entry's time is when the task ran, not when the call was made.
    EXPECT_DOUBLE_EQ(entry.timestamp.secondsSinceReferenceDate, FakeClock::kDefaultStart + 7);
}

TEST_F(LogServiceTest, CallsFromOtherThreadsArriveInOrder) {
    // The worker makes all five calls before the loop runs, so they must appear as entries 1 to 5
    // in call order, after the initial entry.
    std::thread worker([] {
        for (int i = 0; i < 5; ++i) logDebug("step " + std::to_string(i), LogCategory::app);
    });
    worker.join();
    env.loop.runUntilIdle();
    ASSERT_EQ(log.logs().size(), 6u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(log.logs()[i + 1].message, "step " + std::to_string(i));
}

TEST_F(LogServiceTest, KeepsTheNewest1000Entries) {
    // Draining after every seventh call trims the log while entries arrive in small batches. The
    // initial entry plus 1500 makes 1501, and dropping the oldest 501 leaves entries 500 to 1499.
    for (int i = 0; i < 1500; ++i) {
        logInfo("entry " + std::to_string(i), LogCategory::app);
        if (i % 7 == 0) env.loop.runUntilIdle();
    }
    env.loop.runUntilIdle();
    ASSERT_EQ(log.logs().size(), 1000u);
    EXPECT_EQ(log.logs().front().message, "entry 500");
    EXPECT_EQ(log.logs().back().message, "entry 1499");

    // A burst of 3000 calls drained in one pass still ends with only the last 1000, burst 2000 to
    // 2999.
    for (int i = 0; i < 3000; ++i) logInfo("burst " + std::to_string(i), LogCategory::app);
    env.loop.runUntilIdle();
    ASSERT_EQ(log.logs().size(), 1000u);
    EXPECT_EQ(log.logs().front().message, "burst 2000");
    EXPECT_EQ(log.logs().back().message, "burst 2999");
}

// A view that follows the signals one by one ends up with exactly the log's entries.
TEST_F(LogServiceTest, EntrySignalsReplayEveryChange) {
    std::deque<std::string> mirror;
    for (const LogEntry& entry : log.logs()) mirror.push_back(entry.id);
    Connection appended = log.entryAppended.connect([&](const LogEntry& entry) { mirror.push_back(entry.id); });
    // Every drop must remove the mirror's oldest id, so entries leave strictly from the front.
    Connection dropped = log.oldestDropped.connect([&](const LogEntry& entry) {
        ASSERT_EQ(mirror.front(), entry.id);
        mirror.pop_front();
    });
    Connection cleared = log.cleared.connect([&] {
        EXPECT_TRUE(log.logs().empty());
        mirror.clear();
    });
    const auto sameAsLog = [&] {
        std::deque<std::string> ids;
        for (const LogEntry& entry : log.logs()) ids.push_back(entry.id);
        return ids == mirror;
    };

    for (int i = 0; i < 1200; ++i) logInfo("entry " + std::to_string(i), LogCategory::app);
    env.loop.runUntilIdle();
    for (int i = 0; i < 10; ++i) log.log(LogLevel::debug, "UI", "direct", "", "", 0);
    EXPECT_TRUE(sameAsLog());
    log.clearLogs();
    // clearLogs fires cleared while the log is empty and then appends its own entry, so the mirror
    // ends up holding exactly one id.
    EXPECT_EQ(mirror.size(), 1u);
    EXPECT_TRUE(sameAsLog());
}

TEST_F(LogServiceTest, PerformanceTimersMeasureFromTheLastStartAndEndOnce) {
    // Starting the same timer again restarts it, so the 100 ms before the second start are not
    // counted. Only the 0.0123456 s advanced later counts: 12.3456 ms, printed to two places as
    // 12.35ms.
    startPerformanceTimer("text_insertion");
    env.loop.advance(100ms);
    startPerformanceTimer("text_insertion");
    env.loop.runUntilIdle();
    env.clock.advance(0.0123456);
    endPerformanceTimer("text_insertion", "Inserted");
    // A second end of the same timer and an end of a never-started timer log nothing, as the final
    // count of two entries shows.
    endPerformanceTimer("text_insertion");
    endPerformanceTimer("never_started");
    env.loop.runUntilIdle();

    ASSERT_EQ(log.logs().size(), 2u);
    const LogEntry& entry = log.logs().back();
    EXPECT_EQ(entry.message, "Inserted: 12.35ms");
    EXPECT_EQ(entry.level, LogLevel::debug);
    EXPECT_EQ(entry.category, "Performance");
    EXPECT_EQ(entry.function, "endPerformanceTimer(_:message:)");
}

TEST_F(LogServiceTest, EndWithoutMessageSaysOperationCompleted) {
    startPerformanceTimer("direct_text_insertion");
    // With no clock advance the duration is zero, and with no message the text defaults to
    // "Operation completed".
    endPerformanceTimer("direct_text_insertion");
    env.loop.runUntilIdle();
    EXPECT_EQ(log.logs().back().message, "Operation completed: 0.00ms");
}

TEST_F(LogServiceTest, ClearLeavesExactlyTheClearedEntry) {
    logError("boom", LogCategory::ui);
    env.loop.runUntilIdle();
    log.clearLogs();
    ASSERT_EQ(log.logs().size(), 1u);
    EXPECT_EQ(log.logs().front().category, "LogService");
    EXPECT_EQ(log.logs().front().message, "Logs cleared by user");
    EXPECT_EQ(log.logs().front().function, "clearLogs()");
}

TEST_F(LogServiceTest, DisabledLogRecordsNothing) {
    // Calls made while the log is disabled are dropped, so only the initial entry remains.
    log.setEnabled(false);
    logInfo("ignored", LogCategory::app);
    env.loop.runUntilIdle();
    EXPECT_EQ(log.logs().size(), 1u);
}

TEST_F(LogServiceTest, ExportJoinsLinesWithoutTrailingLineFeed) {
    logInfo("second", LogCategory::app);
    logInfo("third", LogCategory::app);
    env.loop.runUntilIdle();
    const std::string text = log.exportLogs();
    // Three entries give two line feeds because lines are joined, not terminated.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
    EXPECT_NE(text.back(), '\n');
}

TEST_F(LogServiceTest, DataProblemsArePrintedAndLoggedAsErrors) {
    std::vector<std::string> printed;
    // The hook captures printed lines, which gain a "quorvel: " prefix. The hook is removed before
    // the loop runs, which shows the print happens at the call, while the error entry appears only
    // once the loop runs.
    setDataProblemOutput([&](const std::string& line) { printed.push_back(line); });
    reportDataProblem("Could not save the prompt library to /x: disk full", LogCategory::prompt);
    setDataProblemOutput(nullptr);
    env.loop.runUntilIdle();
    EXPECT_EQ(printed, std::vector<std::string>{"quorvel: Could not save the prompt library to /x: disk full"});
    ASSERT_EQ(log.logs().size(), 2u);
    EXPECT_EQ(log.logs().back().level, LogLevel::error);
    EXPECT_EQ(log.logs().back().message, "Could not save the prompt library to /x: disk full");
}

TEST(LogEntryTest, FormattedLineTable) {
    // 2026-01-01 13:04:05.625 UTC; tests run with TZ=UTC.
    const Date at{FakeClock::kDefaultStart + 13 * 3600 + 4 * 60 + 5.625};
    struct Case {
        LogLevel level;
        std::optional<std::string> file;
        std::optional<std::int64_t> line;
        std::string expected;
    };
    const Case cases[] = {
        {LogLevel::warning, "K", 42, "[13:04:05.625] \u26A0\uFE0F [Keyboard] M (K:42)"},
        {LogLevel::info, "K", std::nullopt, "[13:04:05.625] \u2139\uFE0F [Keyboard] M (K:0)"},
        {LogLevel::error, std::nullopt, 7, "[13:04:05.625] \u274C [Keyboard] M"},
        {LogLevel::debug, "F", 1, "[13:04:05.625] \U0001F50D [Keyboard] M (F:1)"},
        {LogLevel::success, "F", 1, "[13:04:05.625] \u2705 [Keyboard] M (F:1)"},
    };
    for (const Case& c : cases) {
        LogEntry entry{"id", at, c.level, "Keyboard", "M", c.file, std::nullopt, c.line};
        EXPECT_EQ(entry.formattedLine(), c.expected);
    }
}

TEST(LogLevelTest, RawValuesRoundTripAndUnknownTextGivesNone) {
    for (const LogLevel level : kAllLogLevels) EXPECT_EQ(logLevelFromRawValue(rawValue(level)), level);
    // Raw values are exact text, and warning's raw value is "WARN", so "WARNING" matches no level.
    EXPECT_EQ(logLevelFromRawValue("WARNING"), std::nullopt);
    EXPECT_EQ(rawValue(LogLevel::warning), "WARN");
    EXPECT_EQ(rawValue(LogCategory::textInsertion), "TextInsertion");
}

}  // namespace
}  // namespace quorvel
