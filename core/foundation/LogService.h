#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "common/Signal.h"
#include "platform/Clock.h"
#include "platform/Date.h"
#include "platform/MainLoop.h"
#include "platform/UuidSource.h"

namespace quorvel {

enum class LogLevel { info, warning, error, debug, success };

inline constexpr LogLevel kAllLogLevels[] = {LogLevel::info, LogLevel::warning, LogLevel::error, LogLevel::debug,
                                             LogLevel::success};
std::string_view rawValue(LogLevel level);
std::string_view symbol(LogLevel level);
std::optional<LogLevel> logLevelFromRawValue(std::string_view raw);

enum class LogCategory {
    app,
    ui,
    keyboard,
    window,
    prompt,
    settings,
    permission,
    performance,
    textInsertion,
    onboarding,
    diagnostics,
};

std::string_view rawValue(LogCategory category);

struct LogEntry {
    std::string id;
    Date timestamp;
    LogLevel level = LogLevel::info;
    std::string category;
    std::string message;
    std::optional<std::string> file;
    std::optional<std::string> function;
    std::optional<std::int64_t> line;

    // "[HH:mm:ss.SSS] <symbol> [category] message (file:line)", in local time.
    std::string formattedLine() const;
};

// The in-memory log of the whole program, newest 1000 entries. Main thread only;
// other code logs through the level functions below, which queue their work.
class LogService {
public:
    static constexpr std::size_t maxLogs = 1000;

    // Chooses the main loop, clock and identifier source of the process-wide log and
    // drops the current shared instance. Passing null loop disables logging.
    static void configure(MainLoop* loop, const Clock* clock, UuidSource* uuids);
    // The shared instance, created on first use with the configured clock and identifiers.
    static LogService& shared();

    void log(LogLevel level, std::string category, std::string message, std::string_view filePath,
             std::string function, std::int64_t line);
    void startPerformanceTimer(const std::string& name);
    void endPerformanceTimer(const std::string& name, const std::optional<std::string>& message);
    void clearLogs();
    std::string exportLogs() const;

    const std::deque<LogEntry>& logs() const { return logs_; }
    bool isEnabled() const { return isEnabled_; }
    void setEnabled(bool enabled) { isEnabled_ = enabled; }

    // Emitted after every change of logs().
    Signal<> logsChanged;
    // The same changes one by one, for views that follow the log entry by entry; each is
    // emitted once logs() shows it, before logsChanged.
    Signal<const LogEntry&> entryAppended;  // the new last entry
    Signal<const LogEntry&> oldestDropped;  // the first entry, already removed
    Signal<> cleared;

private:
    LogService(const Clock& clock, UuidSource& uuids);

    const Clock& clock_;
    UuidSource& uuids_;
    std::deque<LogEntry> logs_;
    bool isEnabled_ = true;
    std::map<std::string, Date> performanceTimers_;
};

// The level functions: safe from any thread, they only queue a main-loop task.
void logInfo(std::string message, LogCategory category,
             std::source_location where = std::source_location::current());
void logWarning(std::string message, LogCategory category,
                std::source_location where = std::source_location::current());
void logError(std::string message, LogCategory category,
              std::source_location where = std::source_location::current());
void logDebug(std::string message, LogCategory category,
              std::source_location where = std::source_location::current());
void logSuccess(std::string message, LogCategory category,
                std::source_location where = std::source_location::current());

// A problem with the user's data that must not stay hidden in the log: something set
// aside because it could not be read, a save that failed. Logged as an error and printed
// as one line, "quorvel: <message>", on standard error. Safe from any thread.
void reportDataProblem(std::string message, LogCategory category,
                       std::source_location where = std::source_location::current());
// Where reportDataProblem prints its line; standard error when null. For tests.
void setDataProblemOutput(std::function<void(const std::string& line)> output);

void startPerformanceTimer(std::string name);
void endPerformanceTimer(std::string name, std::optional<std::string> message = std::nullopt);

}  // namespace quorvel
