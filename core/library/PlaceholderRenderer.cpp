#include "library/PlaceholderRenderer.h"

#include <optional>
#include <string_view>
#include <unordered_map>

#include "foundation/LogService.h"

namespace quorvel {

namespace {

// Placeholder names and their values; views into the variables, the values given and
// the date texts, which outlive it.
using ValueTable = std::unordered_map<std::string_view, std::string_view>;

ValueTable valuesByName(const std::vector<Variable>& variables, const std::map<std::string, std::string>& values) {
    ValueTable table;
    for (const Variable& variable : variables) {
        const auto given = values.find(variable.name());
        const std::string* value = given != values.end() ? &given->second
                                   : variable.lastValue  ? &*variable.lastValue
                                                         : nullptr;
        // A repeated name keeps the value it had first.
        if (value != nullptr && table.try_emplace(variable.name(), *value).second) {
            logDebug("Replaced {{" + variable.name() + "}} with: " + *value, LogCategory::prompt);
        }
    }
    for (const std::string_view builtIn : {"clipboard", "selection"}) {
        if (const auto given = values.find(std::string(builtIn)); given != values.end()) {
            table.try_emplace(builtIn, given->second);
        }
    }
    return table;
}

// `content` with every "{{name}}" the table names replaced by its value, scanning
// `content` only; none when the result would exceed kMaxRenderedSize.
std::optional<std::string> filled(std::string_view content, const ValueTable& table) {
    std::string text;
    std::size_t copiedUpTo = 0;
    // The first "}}" after the latest "{{": the search only moves forward, so the scan
    // stays linear however many "{{" have no "}}" after them.
    std::size_t close = 0;
    for (std::size_t open = content.find("{{"); open != std::string_view::npos;) {
        const std::size_t nameBegin = open + 2;
        if (close != std::string_view::npos && close < nameBegin) close = content.find("}}", nameBegin);
        if (close == std::string_view::npos) break;
        const auto value = table.find(content.substr(nameBegin, close - nameBegin));
        if (value == table.end()) {
            open = content.find("{{", open + 1);
            continue;
        }
        if (text.size() + (open - copiedUpTo) + value->second.size() > kMaxRenderedSize) return std::nullopt;
        text.append(content, copiedUpTo, open - copiedUpTo);
        text.append(value->second);
        copiedUpTo = close + 2;
        open = content.find("{{", copiedUpTo);
    }
    if (copiedUpTo == 0) return std::string(content);
    if (text.size() + (content.size() - copiedUpTo) > kMaxRenderedSize) return std::nullopt;
    text.append(content, copiedUpTo);
    return text;
}

}  // namespace

std::string renderPlaceholders(const std::string& content, const std::vector<Variable>& variables,
                               const std::map<std::string, std::string>& values, const DateText& dateText,
                               const Clock& clock) {
    ValueTable table = valuesByName(variables, values);
    std::string date;
    if (content.find("{{date}}") != std::string::npos) {
        date = dateText.styled(clock.now(), DateTextStyle::mediumStyle, DateTextStyle::none);
        table.try_emplace("date", date);
    }
    std::string time;
    if (content.find("{{time}}") != std::string::npos) {
        time = dateText.styled(clock.now(), DateTextStyle::none, DateTextStyle::shortStyle);
        table.try_emplace("time", time);
    }
    if (auto text = filled(content, table)) return std::move(*text);
    logWarning("Left the placeholders of a prompt unfilled: filled, its text would be larger than " +
                   std::to_string(kMaxRenderedSize) + " bytes",
               LogCategory::prompt);
    return content;
}

}  // namespace quorvel
