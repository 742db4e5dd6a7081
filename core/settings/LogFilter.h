#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/LogService.h"

namespace quorvel {

// What the log viewer lists: entries of one level (or all) whose message, or else
// category, contains the search text in any letter case. The text is used as typed, so
// a single blank searches for a blank; level names, files and lines are not searched.
class LogFilter {
public:
    static constexpr const char* kAllLevels = "All";

    LogFilter() = default;
    LogFilter(std::optional<LogLevel> level, std::string_view searchText);

    const std::optional<LogLevel>& level() const { return level_; }
    const std::string& searchText() const { return searchText_; }
    bool matches(const LogEntry& entry) const;

    // The log's entries that match, newest first.
    std::vector<const LogEntry*> apply(const std::deque<LogEntry>& logs) const;

private:
    std::optional<LogLevel> level_;
    std::string searchText_;
    std::string foldedSearchText_;
};

// Entries listed newest first as copied to the clipboard: one text line each (as the
// export writes them), oldest first, without a line break after the last.
std::string copiedLogText(const std::vector<const LogEntry*>& newestFirst);

}  // namespace quorvel
