#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quorvel {

using Json = nlohmann::json;

// How deeply arrays and objects may nest in JSON this program reads. Copying, comparing
// and writing a value recurse once per level, so deeper text is refused before its tree
// is built: no stack grows with what a file holds.
constexpr int maxJsonNesting = 256;

// True when arrays and objects in `text` nest beyond maxJsonNesting; one pass over the
// text, brackets in strings left out.
bool nestsTooDeeply(std::string_view text);
// Why text nested beyond maxJsonNesting is refused, for messages.
std::string tooDeeplyNestedProblem();

// JSON without exceptions: nlohmann's throwing calls stay behind these two functions.
// parseJson gives no value for text that is not valid JSON or nests deeper than
// maxJsonNesting; `problem`, when given, then says which.
std::optional<Json> parseJson(std::string_view text, std::string* problem = nullptr);
// Serializes compactly; invalid UTF-8 in strings is replaced by U+FFFD instead of failing.
std::string dumpJson(const Json& value);

// The members of the JSON object `objectText`, which parseJson accepted, each value as
// the text it was written with (spaces around it left out). Of repeated names, the last
// counts, as in parseJson's object.
std::map<std::string, std::string_view> jsonMemberTexts(std::string_view objectText);
// A JSON object of the members given as JSON texts, one member a line, names in order:
// no deeper indentation, so the text grows only with what it holds.
std::string jsonObjectText(const std::map<std::string, std::string>& memberTexts);

// The whole number a JSON number names when it fits a signed 64-bit integer; a number
// written with a zero fraction ("3.0") counts. Nothing for fractions, larger numbers and
// every other kind of value.
std::optional<std::int64_t> jsonInteger(const Json& value);

}  // namespace quorvel
