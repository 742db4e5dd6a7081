/*
 * Keeps the program's log in memory on the main thread while letting any thread log cheaply. The
 * level functions, reportDataProblem and the free timer functions wrap each call as a PendingCall
 * and add it to one mutex-guarded queue in a function-local LogEnvironment. enqueue posts at most
 * one drain task to the configured main loop, and that task replays the calls on the lazily
 * created shared LogService. LogService::log appends an entry, fires its signals and trims the
 * deque to maxLogs. configure must come first: until a loop is set, queued calls are discarded.
 */
#include "foundation/LogService.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>

#include "common/RandomUuidSource.h"
#include "common/SystemClock.h"
#include "common/RawValue.h"

namespace quorvel {

// Short upper-case names, for example "WARN" rather than "WARNING". The empty string after the
// switch is reached only for a value outside the enumerators.
std::string_view rawValue(LogLevel level) {
    switch (level) {
        case LogLevel::info: return "INFO";
        case LogLevel::warning: return "WARN";
        case LogLevel::error: return "ERROR";
        case LogLevel::debug: return "DEBUG";
        case LogLevel::success: return "SUCCESS";
    }
    return "";
}

// Emoji, for the exported and copied text only: the log viewer draws each level as a
// badge with its raw value, in the window's own font.
std::string_view symbol(LogLevel level) {
    switch (level) {
        case LogLevel::info: return "\u2139\uFE0F";
        case LogLevel::warning: return "\u26A0\uFE0F";
        case LogLevel::error: return "\u274C";
        case LogLevel::debug: return "\U0001F50D";
        case LogLevel::success: return "\u2705";
    }
    return "";
}

// Turns a stored name such as "DEBUG" back into its level, using the shared enumFromRawValue
// helper over kAllLogLevels.
std::optional<LogLevel> logLevelFromRawValue(std::string_view raw) {
    return enumFromRawValue(kAllLogLevels, raw);
}

std::string_view rawValue(LogCategory category) {
    switch (category) {
        case LogCategory::app: return "App";
        case LogCategory::ui: return "UI";
        case LogCategory::keyboard: return "Keyboard";
        case LogCategory::window: return "Window";
        case LogCategory::prompt: return "Prompt";
        case LogCategory::settings: return "Settings";
        case LogCategory::permission: return "Permission";
        case LogCategory::performance: return "Performance";
        case LogCategory::textInsertion: return "TextInsertion";
        case LogCategory::onboarding: return "Onboarding";
        case LogCategory::diagnostics: return "Diagnostics";
    }
    return "";
}

namespace {

// Formats the time of day as "HH:MM:SS.mmm" in the local time zone. The fraction is truncated, not
// rounded: 100.2345 seconds gives a whole part of 100 and floor(234.5) = 234 milliseconds.
std::string localTimeOfDayWithMilliseconds(Date date) {
    const double unixSeconds = date.secondsSince1970();
    const double wholeSeconds = std::floor(unixSeconds);
    const auto milliseconds = static_cast<int>(std::floor((unixSeconds - wholeSeconds) * 1000.0));
    const auto time = static_cast<std::time_t>(wholeSeconds);
    std::tm local{};
    localtime_r(&time, &local);
    // Twelve characters plus the terminator fit in 16 bytes.
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec,
                  milliseconds);
    return text;
}

// "Services/Analytics/AnalyticsService.cpp" records "AnalyticsService".
std::string sourceFileName(std::string_view path) {
    // Everything after the last slash is kept, or the whole path when there is no slash.
    const auto slash = path.find_last_of('/');
    std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
    // Each occurrence of either extension is erased wherever it appears in the name, ".cpp" first
    // and then ".h".
    for (const std::string_view extension : {".cpp", ".h"}) {
        for (auto found = name.find(extension); found != std::string::npos; found = name.find(extension)) {
            name.erase(found, extension.size());
        }
    }
    return name;
}

// A log call waiting for the main loop. Calls from every thread are collected in
// one queue that a single main-loop task drains, so logging costs the caller a
// lock and a move. Entries that would already be pushed out by 1000 newer
// entries queued after them are dropped before they are ever built.
struct PendingCall {
    // run reads level, category and where only for entry calls. The timer kinds use only text and,
    // for endTimer, timerMessage.
    enum class Kind { entry, startTimer, endTimer } kind;
    LogLevel level = LogLevel::info;
    LogCategory category = LogCategory::app;
    std::string text;  // the message, or the timer name
    std::optional<std::string> timerMessage;
    std::source_location where;
};

// State shared between every logging thread and the main loop. The queue fields are read and
// changed only under mutex.
struct LogEnvironment {
    std::mutex mutex;
    MainLoop* loop = nullptr;
    const Clock* clock = nullptr;
    UuidSource* uuids = nullptr;
    std::unique_ptr<LogService> shared;
    std::deque<PendingCall> pending;
    // Counts only the entry-kind calls in pending, since the cap applies to them alone. Timer
    // calls are never counted or dropped.
    std::size_t pendingEntries = 0;
    // True from the moment a drain task is posted until it starts, so a burst of calls posts a
    // single task.
    bool drainPosted = false;
};

// A function-local static, so it is built once on first use, from whichever thread gets there
// first.
LogEnvironment& environment() {
    static LogEnvironment instance;
    return instance;
}

// Replays one queued call on the main loop, and the first replayed call creates the shared
// LogService. The category enum is passed as its raw name, so LogCategory::textInsertion becomes
// "TextInsertion".
void run(const PendingCall& call) {
    LogService& log = LogService::shared();
    switch (call.kind) {
        case PendingCall::Kind::entry:
            log.log(call.level, std::string(rawValue(call.category)), call.text, call.where.file_name(),
                    call.where.function_name(), call.where.line());
            break;
        case PendingCall::Kind::startTimer: log.startPerformanceTimer(call.text); break;
        case PendingCall::Kind::endTimer: log.endPerformanceTimer(call.text, call.timerMessage); break;
    }
}

void drainPendingCalls() {
    std::deque<PendingCall> calls;
    {
        auto& env = environment();
        std::lock_guard lock(env.mutex);
        // Swapping takes the whole queue in constant time and resets the flags. Calls made while
        // this batch runs therefore start a new queue and post a new drain.
        calls.swap(env.pending);
        env.pendingEntries = 0;
        env.drainPosted = false;
    }
    // Runs outside the lock because signal handlers reached from log may log again, and enqueue
    // locks the same non-recursive mutex.
    for (const PendingCall& call : calls) run(call);
}

void enqueue(PendingCall call) {
    auto& env = environment();
    std::lock_guard lock(env.mutex);
    // Without a configured loop logging is off, and the call is dropped.
    if (!env.loop) return;
    if (call.kind == PendingCall::Kind::entry) ++env.pendingEntries;
    env.pending.push_back(std::move(call));
    // Keeps at most maxLogs entries queued. With 1000 queued, the 1001st raises the count to 1001,
    // and the oldest entry is popped to leave 1000. Popping stops at a timer call at the front,
    // because those are kept.
    while (env.pendingEntries > LogService::maxLogs && env.pending.front().kind == PendingCall::Kind::entry) {
        env.pending.pop_front();
        --env.pendingEntries;
    }
    // Only the first call after a drain posts a task; later calls are carried by the task already
    // posted.
    if (!env.drainPosted) {
        env.drainPosted = true;
        env.loop->post(drainPendingCalls);
    }
}

void enqueueEntry(LogLevel level, std::string message, LogCategory category, std::source_location where) {
    enqueue(PendingCall{PendingCall::Kind::entry, level, category, std::move(message), std::nullopt, where});
}

}  // namespace

std::string LogEntry::formattedLine() const {
    std::string line = "[" + localTimeOfDayWithMilliseconds(timestamp) + "] ";
    line += symbol(level);
    line += " [" + category + "] " + message;
    // The location is added only when file is set, and a missing line then prints as 0, as in
    // "(Foo:0)".
    if (file) line += " (" + *file + ":" + std::to_string(this->line.value_or(0)) + ")";
    return line;
}

void LogService::configure(MainLoop* loop, const Clock* clock, UuidSource* uuids) {
    auto& env = environment();
    // Declared before the lock, so it is destroyed after the lock is released and the old instance
    // is torn down outside the mutex.
    std::unique_ptr<LogService> previous;
    std::lock_guard lock(env.mutex);
    env.loop = loop;
    env.clock = clock;
    env.uuids = uuids;
    // Calls queued before reconfiguring are discarded.
    env.pending.clear();
    env.pendingEntries = 0;
    env.drainPosted = false;
    // The next shared() call builds a fresh instance with the new clock and identifier source.
    previous = std::move(env.shared);
}

LogService& LogService::shared() {
    auto& env = environment();
    if (!env.shared) {
        // Fallbacks for a null clock or identifier source. As function-local statics they outlive
        // every instance.
        static SystemClock systemClock;
        static RandomUuidSource randomUuids;
        // Built with new because the constructor is private, and std::make_unique cannot reach a
        // private constructor.
        env.shared.reset(new LogService(env.clock ? *env.clock : systemClock, env.uuids ? *env.uuids : randomUuids));
    }
    return *env.shared;
}

LogService::LogService(const Clock& clock, UuidSource& uuids) : clock_(clock), uuids_(uuids) {
    const auto where = std::source_location::current();
    // Every new instance starts with this one entry. No handler can be connected yet, so its
    // signals reach no one.
    log(LogLevel::info, "App", "Logging service initialized", where.file_name(), where.function_name(), where.line());
}

void LogService::log(LogLevel level, std::string category, std::string message, std::string_view filePath,
                     std::string function, std::int64_t line) {
    // When logging is disabled, the entry is dropped without emitting any signal.
    if (!isEnabled_) return;
    // Each entry gets a new id and the clock's current time, and the path is shortened by
    // sourceFileName.
    logs_.push_back(LogEntry{uuids_.newUuid(), clock_.now(), level, std::move(category), std::move(message),
                             sourceFileName(filePath), std::move(function), line});
    // Emitted before trimming, so at the cap a handler sees 1001 entries for a moment.
    entryAppended.emit(logs_.back());
    while (logs_.size() > maxLogs) {
        // Moved out before pop_front, so oldestDropped receives the entry after logs() no longer
        // holds it.
        const LogEntry dropped = std::move(logs_.front());
        logs_.pop_front();
        oldestDropped.emit(dropped);
    }
    // Fired once per call, after the per-entry signals.
    logsChanged.emit();
}

// Starting a name that is already running restarts it from now.
void LogService::startPerformanceTimer(const std::string& name) { performanceTimers_[name] = clock_.now(); }

void LogService::endPerformanceTimer(const std::string& name, const std::optional<std::string>& message) {
    const auto started = performanceTimers_.find(name);
    // An end without a matching start logs nothing.
    if (started == performanceTimers_.end()) return;
    // Elapsed time in milliseconds to two decimals. A 0.01234 second span prints "12.34ms" and is
    // logged as "Operation completed: 12.34ms" when no message is given.
    const double elapsedMilliseconds = clock_.now().secondsSince(started->second) * 1000.0;
    char duration[64];
    std::snprintf(duration, sizeof duration, "%.2fms", elapsedMilliseconds);
    const auto where = std::source_location::current();
    log(LogLevel::debug, "Performance", message.value_or("Operation completed") + ": " + duration, where.file_name(),
        "endPerformanceTimer(_:message:)", where.line());
    // Erased after logging, so the same name can be started again.
    performanceTimers_.erase(name);
}

void LogService::clearLogs() {
    logs_.clear();
    cleared.emit();
    const auto where = std::source_location::current();
    // Logged after clearing, so an enabled log holds exactly this one entry afterward.
    log(LogLevel::info, "LogService", "Logs cleared by user", where.file_name(), "clearLogs()", where.line());
}

// Lines are joined by '\n' with no trailing newline, and an empty log exports an empty string.
std::string LogService::exportLogs() const {
    std::string text;
    for (const LogEntry& entry : logs_) {
        if (!text.empty()) text += '\n';
        text += entry.formattedLine();
    }
    return text;
}

// Each level function only queues the call. The entry is built later on the main loop, with the
// caller's source location captured by the default argument.
void logInfo(std::string message, LogCategory category, std::source_location where) {
    enqueueEntry(LogLevel::info, std::move(message), category, where);
}
void logWarning(std::string message, LogCategory category, std::source_location where) {
    enqueueEntry(LogLevel::warning, std::move(message), category, where);
}
void logError(std::string message, LogCategory category, std::source_location where) {
    enqueueEntry(LogLevel::error, std::move(message), category, where);
}
void logDebug(std::string message, LogCategory category, std::source_location where) {
    enqueueEntry(LogLevel::debug, std::move(message), category, where);
}
void logSuccess(std::string message, LogCategory category, std::source_location where) {
    enqueueEntry(LogLevel::success, std::move(message), category, where);
}

namespace {
// Guards dataProblemOutput and serializes reports, so lines from several threads do not
// interleave.
std::mutex dataProblemOutputMutex;
std::function<void(const std::string&)> dataProblemOutput;
}  // namespace

void reportDataProblem(std::string message, LogCategory category, std::source_location where) {
    {
        // The output callback runs with this lock held.
        std::lock_guard lock(dataProblemOutputMutex);
        const std::string line = "quorvel: " + message;
        if (dataProblemOutput) {
            dataProblemOutput(line);
        } else {
            std::fprintf(stderr, "%s\n", line.c_str());
        }
    }
    // The log gets the message without the "quorvel: " prefix.
    enqueueEntry(LogLevel::error, std::move(message), category, where);
}

void setDataProblemOutput(std::function<void(const std::string& line)> output) {
    std::lock_guard lock(dataProblemOutputMutex);
    dataProblemOutput = std::move(output);
}

// The start time is read when the main loop replays this call, not at the call itself, so a
// measured span runs from one replay to the other.
void startPerformanceTimer(std::string name) {
    enqueue(PendingCall{PendingCall::Kind::startTimer, LogLevel::debug, LogCategory::performance, std::move(name),
                        std::nullopt, {}});
}

void endPerformanceTimer(std::string name, std::optional<std::string> message) {
    enqueue(PendingCall{PendingCall::Kind::endTimer, LogLevel::debug, LogCategory::performance, std::move(name),
                        std::move(message), {}});
}

}  // namespace quorvel
