/*
 * Turns the placeholders of a prompt text into Variable records, and converts a Variable to and
 * from its stored JSON form, compares it and hashes it. extractVariables goes through
 * findPlaceholders' matches in order, and extractVariable keeps only the first occurrence of each
 * name. Built-in names give no variable. The type comes from the choices part, or failing that
 * from the name. The id, default value, last value and remember flag come from the first stored
 * variable of the same name. The public constructor repairs texts to valid UTF-8 and canonicalizes
 * the id, while the Decoded constructor behind fromJson keeps what was read. Equality and
 * addToDigest walk the same fields in the same order, texts by their canonical form.
 */
#include "library/Variable.h"

#include <unicode/utf8.h>

#include <cstdint>
#include <set>
#include <unordered_map>

#include "common/RawValue.h"
#include "common/UnicodeText.h"
#include "common/Utf8.h"
#include "foundation/LogService.h"
#include "library/JsonObjectReader.h"
#include "library/PlaceholderScanner.h"
#include "library/UuidText.h"

namespace quorvel {

namespace {

// Compared with the lowercased name, so "Date" or "CLIPBOARD" are built-in as well.
constexpr std::string_view kBuiltInPlaceholderNames[] = {"date", "time", "selection", "clipboard", "timestamp"};

bool isBuiltInPlaceholderName(std::string_view name) {
    const std::string lower = lowercased(name);
    for (const std::string_view builtIn : kBuiltInPlaceholderNames) {
        if (lower == builtIn) return true;
    }
    return false;
}

// Blanks and tabs trimmed from both ends; line breaks stay.
std::string_view trimmedBlanks(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int64_t>(text.size());
    std::optional<std::int64_t> begin;
    std::int64_t end = 0;
    // Steps one code point at a time with U8_NEXT, so the cut never splits a code point: begin is
    // the byte offset of the first non-blank code point and end the offset just past the last one;
    // for "  a b\t" begin is 2, end is 5, giving "a b".
    for (std::int64_t index = 0; index < length;) {
        const std::int64_t start = index;
        UChar32 codePoint = 0;
        U8_NEXT(bytes, index, length, codePoint);
        if (isBlankOrTab(codePoint)) continue;
        if (!begin) begin = start;
        end = index;
    }
    // Empty or all-blank text yields an empty view.
    if (!begin) return {};
    return text.substr(static_cast<std::size_t>(*begin), static_cast<std::size_t>(end - *begin));
}

// Split at every bar, empty pieces dropped, each piece trimmed of blanks; a piece of
// blanks alone stays as an empty choice.
std::vector<std::string> parsedChoices(std::string_view choicesText) {
    std::vector<std::string> choices;
    std::size_t from = 0;
    // The loop runs while from equals the size too, so the piece after the last bar is read; for
    // "a||b |" the pieces are "a", nothing between the two bars, "b " trimmed to "b", and nothing
    // after the last bar, giving {"a", "b"}.
    while (from <= choicesText.size()) {
        std::size_t bar = choicesText.find('|', from);
        if (bar == std::string_view::npos) bar = choicesText.size();
        if (bar > from) choices.emplace_back(trimmedBlanks(choicesText.substr(from, bar - from)));
        from = bar + 1;
    }
    return choices;
}

// The first stored variable of each name.
using StoredByName = std::unordered_map<std::string_view, const Variable*>;

StoredByName storedByName(const std::vector<Variable>& stored) {
    StoredByName byName;
    // try_emplace leaves the first entry in place when names repeat; the keys view names inside
    // `stored`, so the map is usable only while `stored` is unchanged.
    for (const Variable& variable : stored) byName.try_emplace(variable.name(), &variable);
    return byName;
}

std::optional<Variable> extractVariable(const PlaceholderMatch& match,
                                        std::set<std::string, std::less<>>& processedNames, UuidSource& uuids,
                                        const StoredByName& stored) {
    // The first occurrence of a name decides its variable.
    if (processedNames.contains(match.name)) return std::nullopt;
    processedNames.emplace(match.name);
    // The name was recorded above, so a later occurrence of a built-in name is dropped by the
    // first check.
    if (isBuiltInPlaceholderName(match.name)) return std::nullopt;

    std::optional<std::vector<std::string>> choices;
    if (match.choices) choices = parsedChoices(*match.choices);
    // Any choices part makes a choice variable, even one that parses to an empty list such as "|";
    // otherwise the name decides the type.
    const VariableType type = choices ? VariableType::choice : inferredVariableType(match.name);
    const auto found = stored.find(match.name);
    const Variable* kept = found != stored.end() ? found->second : nullptr;
    // Type and choices always follow the current text; only a name absent from `stored` draws a
    // new id from `uuids`.
    Variable variable(kept ? kept->id() : uuids.newUuid(), std::string(match.name), type,
                      kept ? kept->defaultValue : std::nullopt, kept ? kept->lastValue : std::nullopt,
                      std::move(choices), kept && kept->rememberValue);
    logDebug("Variable extracted: " + variable.name() + " with type " + std::string(rawValue(type)),
             LogCategory::prompt);
    return variable;
}

void addOptionalText(KeyedDigest& digest, const std::optional<std::string>& value) {
    // The presence flag goes in first, so an absent value and a present empty one feed different
    // input.
    digest.number(value.has_value());
    if (value) digest.text(canonicalForm(*value));
}

bool canonicallyEqual(const std::optional<std::string>& first, const std::optional<std::string>& second) {
    // Absent equals only absent; two present values are compared by their canonical form.
    if (first.has_value() != second.has_value()) return false;
    return !first || quorvel::canonicallyEqual(*first, *second);
}

std::optional<std::string> repaired(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return repairedUtf8(*text);
}

}  // namespace

// The switch covers every enumerator; the trailing "text" is reached only by a value cast from
// outside the enum.
std::string_view rawValue(VariableType type) {
    switch (type) {
        case VariableType::text: return "text";
        case VariableType::date: return "date";
        case VariableType::time: return "time";
        case VariableType::selection: return "selection";
        case VariableType::clipboard: return "clipboard";
        case VariableType::choice: return "choice";
    }
    return "text";
}

std::optional<VariableType> variableTypeFromRawValue(std::string_view raw) {
    return enumFromRawValue(kAllVariableTypes, raw);
}

// Substring tests in a fixed order: "deadline_date" is date, "datetime" is date because date is
// tested first, "update_note" is also date since it contains "date", and "selectedText" is
// selection.
VariableType inferredVariableType(std::string_view name) {
    const std::string lower = lowercased(name);
    const auto contains = [&lower](std::string_view part) { return lower.find(part) != std::string::npos; };
    if (contains("date") || lower == "today" || lower == "tomorrow") return VariableType::date;
    if (contains("time") || lower == "now") return VariableType::time;
    if (contains("selected")) return VariableType::selection;
    if (contains("paste")) return VariableType::clipboard;
    return VariableType::text;
}

// An id that parses as a UUID is stored in canonical form; any other id is kept as given.
Variable::Variable(std::string id, std::string name, VariableType type, std::optional<std::string> defaultValue,
                   std::optional<std::string> lastValue, std::optional<std::vector<std::string>> choices,
                   bool rememberValue)
    : defaultValue(repaired(defaultValue)),
      lastValue(repaired(lastValue)),
      choices(std::move(choices)),
      rememberValue(rememberValue),
      id_(canonicalUuid(id).value_or(id)),
      name_(repairedUtf8(name)),
      type_(type) {
    if (this->choices) {
        // Repaired in place after the move into the member, since the parameter is gone by then.
        for (std::string& choice : *this->choices) choice = repairedUtf8(choice);
    }
    logDebug("Variable created: " + name_ + " of type " + std::string(rawValue(type_)), LogCategory::prompt);
}

// No repair and no log: fromJson has already validated the id, and decoded texts stay as they were
// stored.
Variable::Variable(Decoded, std::string id, std::string name, VariableType type)
    : rememberValue(false), id_(std::move(id)), name_(std::move(name)), type_(type) {}

std::vector<Variable> Variable::extractVariables(std::string_view content, UuidSource& uuids,
                                                 const std::vector<Variable>& stored) {
    std::vector<Variable> variables;
    // Shared by all matches, so a name seen once yields nothing afterwards.
    std::set<std::string, std::less<>> processedNames;
    const StoredByName byName = storedByName(stored);
    for (const PlaceholderMatch& match : findPlaceholders(content)) {
        if (auto variable = extractVariable(match, processedNames, uuids, byName)) {
            variables.push_back(std::move(*variable));
        }
    }
    return variables;
}

std::string Variable::jsonText() const {
    Json object{
        {"id", id_},
        {"name", name_},
        {"type", std::string(rawValue(type_))},
        {"rememberValue", rememberValue},
    };
    // Optional members are written only when present; the kept unknown members are then added into
    // the dumped text.
    if (defaultValue) object["defaultValue"] = *defaultValue;
    if (lastValue) object["lastValue"] = *lastValue;
    if (choices) object["choices"] = *choices;
    std::string text = dumpJson(object);
    unknownMembers.addTo(text);
    return text;
}

std::optional<Variable> Variable::fromJson(const Json& value, JsonTextSource text, const std::string& path,
                                           std::string& error) {
    JsonObjectReader reader(value, std::move(text), path, error);
    const std::string idText = reader.string("id");
    const auto id = canonicalUuid(idText);
    // Reported only while the reader is still ok, so `error` keeps the first failure rather than a
    // follow-on one.
    if (reader.ok() && !id) reader.fail("not a UUID: \"" + idText + "\" at " + reader.childPath("id"));
    std::string name = reader.string("name");
    const std::string typeText = reader.string("type");
    const auto type = variableTypeFromRawValue(typeText);
    if (reader.ok() && !type) reader.fail("unknown variable type \"" + typeText + "\" at " + reader.childPath("type"));
    const bool rememberValue = reader.boolean("rememberValue");
    auto defaultValue = reader.optionalString("defaultValue");
    auto lastValue = reader.optionalString("lastValue");
    auto choices = reader.optionalStringArray("choices");
    // Any failure returns here, before *id and *type are dereferenced.
    if (!reader.ok()) return std::nullopt;

    // Stores the canonical form of the id, not the text as read.
    Variable decoded(Decoded{}, *id, std::move(name), *type);
    decoded.defaultValue = std::move(defaultValue);
    decoded.lastValue = std::move(lastValue);
    decoded.choices = std::move(choices);
    decoded.rememberValue = rememberValue;
    decoded.unknownMembers = reader.unknownMembers();
    return decoded;
}

bool Variable::operator==(const Variable& other) const {
    // Ids must match exactly, while names and the optional texts compare by canonical form.
    if (id_ != other.id_ || !quorvel::canonicallyEqual(name_, other.name_) || type_ != other.type_) return false;
    if (!canonicallyEqual(defaultValue, other.defaultValue) || !canonicallyEqual(lastValue, other.lastValue)) {
        return false;
    }
    if (choices.has_value() != other.choices.has_value()) return false;
    if (choices) {
        if (choices->size() != other.choices->size()) return false;
        // Choices compare pairwise in order, so the same choices in another order are unequal.
        for (std::size_t index = 0; index < choices->size(); ++index) {
            if (!quorvel::canonicallyEqual((*choices)[index], (*other.choices)[index])) return false;
        }
    }
    return rememberValue == other.rememberValue && unknownMembers == other.unknownMembers;
}

void Variable::addToDigest(KeyedDigest& digest) const {
    digest.text(id_).text(canonicalForm(name_)).number(type_);
    addOptionalText(digest, defaultValue);
    addOptionalText(digest, lastValue);
    digest.number(choices.has_value());
    if (choices) {
        // The count goes in before the texts, so lists that split the same texts differently still
        // feed different input.
        digest.number(choices->size());
        for (const std::string& choice : *choices) digest.text(canonicalForm(choice));
    }
    digest.number(rememberValue);
    unknownMembers.addToDigest(digest);
}

std::size_t Variable::hashValue() const {
    // A fresh digest on each call, fed exactly what operator== looks at.
    KeyedDigest digest;
    addToDigest(digest);
    return digest.value();
}

}  // namespace quorvel
