#include "common/Json.h"

#include <cmath>
#include <functional>
#include <limits>

namespace quorvel {

namespace {

std::string_view trimmedJsonSpace(std::string_view text) {
    constexpr std::string_view kSpace = " \t\n\r";
    const std::size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kSpace) + 1 - first);
}

// Walks `text` once, strings skipped, and hands each member directly inside an outermost
// object to `onMember`: the text of its name (quotes included) and of its value. Stops
// and answers false where arrays and objects nest beyond maxJsonNesting.
bool walkOutermostMembers(std::string_view text,
                          const std::function<void(std::string_view name, std::string_view value)>& onMember) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    std::size_t stringStart = 0;
    std::string_view name;
    std::size_t valueStart = std::string_view::npos;  // of the member being read
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
                // A string in the object itself before its colon: a member's name.
                if (depth == 1 && valueStart == std::string_view::npos)
                    name = text.substr(stringStart, at + 1 - stringStart);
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
            case '{':
                if (++depth > maxJsonNesting) return false;
                break;
            case ',':
            case ']':
            case '}':
                if (depth == 1 && valueStart != std::string_view::npos) {
                    onMember(name, trimmedJsonSpace(text.substr(valueStart, at - valueStart)));
                    valueStart = std::string_view::npos;
                }
                if (c != ',') --depth;
                break;
            default: break;
        }
    }
    return true;
}

}  // namespace

bool nestsTooDeeply(std::string_view text) {
    return !walkOutermostMembers(text, [](std::string_view, std::string_view) {});
}

std::string tooDeeplyNestedProblem() {
    return "arrays or objects nested more than " + std::to_string(maxJsonNesting) + " levels deep";
}

std::optional<Json> parseJson(std::string_view text, std::string* problem) {
    // Checked before parsing rather than in a parse callback: with a callback the parser
    // searches an object's whole container at its end, quadratic in wide files.
    if (nestsTooDeeply(text)) {
        if (problem != nullptr) *problem = tooDeeplyNestedProblem();
        return std::nullopt;
    }
    Json parsed = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!parsed.is_discarded()) return parsed;
    if (problem != nullptr) *problem = "not valid JSON";
    return std::nullopt;
}

std::string dumpJson(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::map<std::string, std::string_view> jsonMemberTexts(std::string_view objectText) {
    std::map<std::string, std::string_view> members;
    walkOutermostMembers(objectText, [&members](std::string_view name, std::string_view value) {
        members[parseJson(name).value_or("").get<std::string>()] = value;
    });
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
