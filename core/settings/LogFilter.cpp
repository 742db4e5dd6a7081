/*
 * Chooses which log entries the viewer lists and joins them into clipboard text. The constructor
 * folds the search text once. `matches` checks the level, then compares a folded copy of the
 * message and then of the category against it. `apply` walks the deque from the back so results
 * come newest first, and `copiedLogText` walks that list backwards again.
 */
#include "settings/LogFilter.h"

#include "common/UnicodeText.h"

namespace quorvel {

LogFilter::LogFilter(std::optional<LogLevel> level, std::string_view searchText)
    : level_(level), searchText_(searchText) {
    foldForMatching(searchText_, foldedSearchText_);
}

bool LogFilter::matches(const LogEntry& entry) const {
    if (level_ && entry.level != *level_) return false;
    // An empty search text passes every entry that got through the level check, without folding
    // anything.
    if (searchText_.empty()) return true;
    std::string folded;
    foldForMatching(entry.message, folded);
    if (folded.find(foldedSearchText_) != std::string::npos) return true;
    foldForMatching(entry.category, folded);
    return folded.find(foldedSearchText_) != std::string::npos;
}

std::vector<const LogEntry*> LogFilter::apply(const std::deque<LogEntry>& logs) const {
    std::vector<const LogEntry*> shown;
    for (auto entry = logs.rbegin(); entry != logs.rend(); ++entry) {
        if (matches(*entry)) shown.push_back(&*entry);
    }
    return shown;
}

std::string copiedLogText(const std::vector<const LogEntry*>& newestFirst) {
    std::string text;
    for (auto entry = newestFirst.rbegin(); entry != newestFirst.rend(); ++entry) {
        if (!text.empty()) text += '\n';
        text += (*entry)->formattedLine();
    }
    return text;
}

}  // namespace quorvel
