#include "common/Json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>

#include "common/Utf8.h"

namespace quorvel {

namespace {

// The parser skips a UTF-8 byte-order mark at the very front of a text.
std::string_view withoutByteOrderMark(std::string_view text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    return text.starts_with(kByteOrderMark) ? text.substr(kByteOrderMark.size()) : text;
}

std::string_view trimmedJsonSpace(std::string_view text) {
    constexpr std::string_view kSpace = " \t\n\r";
    const std::size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kSpace) + 1 - first);
}

// Walks `text` once, strings skipped, and hands each member or element directly inside
// the outermost object or array to `onChild`: the text of its name (quotes included;
// empty for an element) and of its value. Stops and answers false where arrays and
// objects nest beyond `maxDepth`.
bool walkOutermostChildren(std::string_view text, int maxDepth,
                           const std::function<void(std::string_view name, std::string_view value)>& onChild) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    bool inArray = false;  // the outermost value is an array
    std::size_t stringStart = 0;
    std::string_view name;
    std::size_t valueStart = std::string_view::npos;  // of the child being read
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
                if (depth == 1 && !inArray && valueStart == std::string_view::npos)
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
                if (++depth > maxDepth) return false;
                if (depth == 1 && c == '[') {
                    inArray = true;
                    valueStart = at + 1;
                }
                break;
            case ',':
            case ']':
            case '}':
                if (depth == 1 && valueStart != std::string_view::npos) {
                    const std::string_view value = trimmedJsonSpace(text.substr(valueStart, at - valueStart));
                    // An empty array has no element.
                    if (!value.empty() || !inArray) onChild(name, value);
                    valueStart = inArray && c == ',' ? at + 1 : std::string_view::npos;
                }
                if (c != ',') --depth;
                break;
            default: break;
        }
    }
    return true;
}

std::optional<unsigned> hexUnit(std::string_view text, std::size_t at) {
    if (at + 4 > text.size()) return std::nullopt;
    unsigned unit = 0;
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + at + 4, unit, 16);
    if (error != std::errc() || end != text.data() + at + 4) return std::nullopt;
    return unit;
}

bool isSurrogate(unsigned unit) { return unit >= 0xD800 && unit <= 0xDFFF; }
bool isLowSurrogate(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Walks `text` once as a lexer would and hands over, in strings, the place of the first
// hex digit of each "\u" escape and, outside them, each run that may be a number.
template <typename OnEscape, typename OnNumber>
void scanLexemes(std::string_view text, OnEscape onEscape, OnNumber onNumber) {
    bool inString = false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (inString) {
            if (c == '\\') {
                if (at + 1 < text.size() && text[at + 1] == 'u') onEscape(at + 2);
                ++at;  // the escaped character
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            const std::size_t end = std::min(text.find_first_not_of("0123456789+-.eE", at), text.size());
            onNumber(at, end);
            at = end - 1;
        }
    }
}

// Whether nlohmann's parser refuses `number`, a valid JSON number, as beyond double range.
bool overflowsDouble(std::string_view number) {
    // Without an exponent, fewer than 309 digits stay below the largest double.
    if (number.find_first_of("eE") == std::string_view::npos && number.size() <= 308) return false;
    struct OverflowCheck : nlohmann::detail::json_sax_acceptor<Json> {
        bool overflowed = false;
        bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
            overflowed = error.id == 406;
            return false;
        }
    } check;
    Json::sax_parse(number, &check);
    return check.overflowed;
}

// The parser's own tree builder, with numbers beyond double range read as infinities.
class TreeBuilder : public nlohmann::detail::json_sax_dom_parser<Json> {
public:
    TreeBuilder(Json& result, OverflowedNumbers* overflowed) : Base(result, false), overflowed_(overflowed) {}

    bool number_integer(Json::number_integer_t number) {
        const auto infinity = overflow();
        return infinity ? Base::number_float(*infinity, {}) : Base::number_integer(number);
    }
    bool number_unsigned(Json::number_unsigned_t number) {
        const auto infinity = overflow();
        return infinity ? Base::number_float(*infinity, {}) : Base::number_unsigned(number);
    }
    bool number_float(Json::number_float_t number, const Json::string_t& text) {
        const auto infinity = overflow();
        return Base::number_float(infinity.value_or(number), text);
    }

private:
    using Base = nlohmann::detail::json_sax_dom_parser<Json>;
    std::optional<double> overflow() { return overflowed_ ? overflowed_->next() : std::nullopt; }

    OverflowedNumbers* overflowed_;
};

std::optional<Json> builtTree(std::string_view text, OverflowedNumbers* overflowed) {
    Json tree;
    TreeBuilder builder(tree, overflowed);
    if (!Json::sax_parse(text, &builder)) return std::nullopt;
    return tree;
}

// Whether the parser reads `text`, no value built: true, or none.
std::optional<bool> accepted(std::string_view text, OverflowedNumbers*) {
    if (!Json::accept(text)) return std::nullopt;
    return true;
}

// The one rule for what parses, whether its value is built or not: the JSON grammar, numbers
// beyond double range included, nested no deeper than maxJsonNesting. `parse` gives what
// the parser makes of the text it is given, none when it refuses it.
template <typename Parse>
auto parsed(std::string_view text, std::string* problem, Parse parse) -> decltype(parse(text, nullptr)) {
    // Checked before parsing rather than in a parse callback: with a callback the parser
    // searches an object's whole container at its end, quadratic in wide files.
    if (nestsTooDeeply(text)) {
        if (problem != nullptr) *problem = tooDeeplyNestedProblem();
        return std::nullopt;
    }
    if (auto result = parse(text, nullptr)) return result;
    // Only text the parser refused can hold a number beyond its range.
    if (auto parsable = withOverflowedNumbersZeroed(text)) {
        if (auto result = parse(parsable->text, &parsable->overflowed)) return result;
    }
    if (problem != nullptr) *problem = "not valid JSON";
    return std::nullopt;
}

}  // namespace

bool nestsTooDeeply(std::string_view text) {
    return !walkOutermostChildren(text, maxJsonNesting, [](std::string_view, std::string_view) {});
}

bool replaceLoneSurrogateEscapes(std::string& text) {
    bool replaced = false;
    std::size_t pairedLowHalf = std::string::npos;  // where the second escape of a pair found starts
    scanLexemes(
        text,
        [&](std::size_t at) {
            const auto unit = hexUnit(text, at);
            if (!unit || !isSurrogate(*unit) || at == pairedLowHalf) return;
            if (!isLowSurrogate(*unit) && text.compare(at + 4, 2, "\\u") == 0) {
                const auto next = hexUnit(text, at + 6);
                if (next && isLowSurrogate(*next)) {
                    pairedLowHalf = at + 6;
                    return;
                }
            }
            text.replace(at, 4, "fffd");
            replaced = true;
        },
        [](std::size_t, std::size_t) {});
    return replaced;
}

std::optional<double> OverflowedNumbers::next() {
    const std::size_t ordinal = seen_++;
    if (nextOverflow_ == numbers_.size() || numbers_[nextOverflow_].first != ordinal) return std::nullopt;
    return numbers_[nextOverflow_++].second;
}

std::optional<ParsableJson> withOverflowedNumbersZeroed(std::string_view text) {
    std::optional<ParsableJson> parsable;
    std::size_t ordinal = 0;
    scanLexemes(
        text, [](std::size_t) {},
        [&](std::size_t start, std::size_t end) {
            const std::string_view number = text.substr(start, end - start);
            if (overflowsDouble(number)) {
                if (!parsable) parsable = ParsableJson{std::string(text), {}};
                parsable->text.replace(start, number.size(), "0" + std::string(number.size() - 1, ' '));
                constexpr double kInfinity = std::numeric_limits<double>::infinity();
                parsable->overflowed.add(ordinal, number.front() == '-' ? -kInfinity : kInfinity);
            }
            ++ordinal;
        });
    return parsable;
}

std::string tooDeeplyNestedProblem() {
    return "arrays or objects nested more than " + std::to_string(maxJsonNesting) + " levels deep";
}

std::optional<Json> parseJson(std::string_view text, std::string* problem) { return parsed(text, problem, builtTree); }

std::string repairedJsonText(std::string_view text, bool& repaired) {
    std::string repairedText = repairedUtf8(text);
    repaired = replaceLoneSurrogateEscapes(repairedText) || !isValidUtf8(text);
    return repairedText;
}

bool parsesAsJson(std::string_view text) { return parsed(text, nullptr, accepted).has_value(); }

std::string dumpJson(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::map<std::string, std::string_view> jsonMemberTexts(std::string_view objectText) {
    std::map<std::string, std::string_view> members;
    walkOutermostChildren(objectText, std::numeric_limits<int>::max(),
                          [&members](std::string_view name, std::string_view value) {
                              // Most names hold no escape and need no parsing.
                              const bool plain = name.size() >= 2 && name.find('\\') == std::string_view::npos;
                              members[plain ? std::string(name.substr(1, name.size() - 2))
                                            : parseJson(name).value_or("").get<std::string>()] = value;
                          });
    return members;
}

std::vector<std::string_view> jsonElementTexts(std::string_view arrayText) {
    std::vector<std::string_view> elements;
    if (trimmedJsonSpace(withoutByteOrderMark(arrayText)).starts_with('[')) {
        walkOutermostChildren(arrayText, std::numeric_limits<int>::max(),
                              [&elements](std::string_view, std::string_view value) { elements.push_back(value); });
    }
    return elements;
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

void addMemberTexts(std::string& objectText, const std::map<std::string, std::string>& memberTexts) {
    if (memberTexts.empty()) return;
    objectText.pop_back();  // the closing brace
    for (const auto& [name, valueText] : memberTexts) {
        if (objectText.back() != '{') objectText += ',';
        objectText += dumpJson(name) + ":" + valueText;
    }
    objectText += '}';
}

std::string jsonArrayText(const std::vector<std::string>& elementTexts) {
    std::string text = "[";
    for (const std::string& element : elementTexts) {
        if (text.size() > 1) text += ',';
        text += element;
    }
    return text + "]";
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
