#include "common/Json.h"

#include <cmath>
#include <limits>

namespace quorvel {

namespace {

std::string_view trimmedJsonSpace(std::string_view text) {
    constexpr std::string_view kSpace = " \t\n\r";
    const std::size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kSpace) + 1 - first);
}

}  // namespace

bool opensBeyondNestingLimit(int depth, Json::parse_event_t event) {
    // `depth` counts the arrays and objects around the one being opened.
    const bool opens = event == Json::parse_event_t::array_start || event == Json::parse_event_t::object_start;
    return opens && depth >= maxJsonNesting;
}

std::string tooDeeplyNestedProblem() {
    return "arrays or objects nested more than " + std::to_string(maxJsonNesting) + " levels deep";
}

std::optional<Json> parseJson(std::string_view text, std::string* problem) {
    bool tooDeep = false;
    const auto refuseTooDeep = [&tooDeep](int depth, Json::parse_event_t event, Json&) {
        if (!opensBeyondNestingLimit(depth, event)) return true;
        tooDeep = true;
        return false;
    };
    Json parsed = Json::parse(text, refuseTooDeep, /*allow_exceptions=*/false);
    if (!tooDeep && !parsed.is_discarded()) return parsed;
    if (problem != nullptr) *problem = tooDeep ? tooDeeplyNestedProblem() : "not valid JSON";
    return std::nullopt;
}

std::string dumpJson(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::map<std::string, std::string_view> jsonMemberTexts(std::string_view objectText) {
    std::map<std::string, std::string_view> members;
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    std::size_t stringStart = 0;
    std::string name;
    std::optional<std::size_t> valueStart;
    for (std::size_t at = 0; at < objectText.size(); ++at) {
        const char c = objectText[at];
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
                // A string in the object itself before its colon: a member's name.
                if (depth == 1 && !valueStart) {
                    name =
                        parseJson(objectText.substr(stringStart, at + 1 - stringStart)).value_or("").get<std::string>();
                }
            }
            continue;
        }
        switch (c) {
            case '"':
                inString = true;
                stringStart = at;
                break;
            case ':':
                if (depth == 1) valueStart = at + 1;
                break;
            case '[':
            case '{': ++depth; break;
            case ',':
            case ']':
            case '}':
                if (depth == 1 && valueStart) {
                    members[name] = trimmedJsonSpace(objectText.substr(*valueStart, at - *valueStart));
                    valueStart.reset();
                }
                if (c != ',') --depth;
                break;
            default: break;
        }
    }
    return members;
}

std::string jsonObjectText(const std::map<std::string, std::string>& memberTexts) {
    if (memberTexts.empty()) return "{}\n";
    std::string text = "{";
    for (const auto& [name, valueText] : memberTexts) {
        text += text.size() == 1 ? "\n  " : ",\n  ";
        text += dumpJson(name) + ": " + valueText;
    }
    return text + "\n}\n";
}

std::optional<std::int64_t> jsonInteger(const Json& value) {
    if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
    if (value.is_number_unsigned()) {
        const auto unsignedValue = value.get<std::uint64_t>();
        if (unsignedValue <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return static_cast<std::int64_t>(unsignedValue);
        }
    } else if (value.is_number_float()) {
        const double number = value.get<double>();
        constexpr double kLimit = 9223372036854775808.0;  // 2^63
        if (std::isfinite(number) && std::trunc(number) == number && number >= -kLimit && number < kLimit) {
            return static_cast<std::int64_t>(number);
        }
    }
    return std::nullopt;
}

}  // namespace quorvel
