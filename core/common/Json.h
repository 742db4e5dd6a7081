#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// The JSON grammar allows two things nlohmann's parser refuses: a lone surrogate escape
// ("\ud800" without its pair) and a number beyond double range (1e400).

// Replaces each lone surrogate escape in the strings of `text` by "\ufffd", in place:
// it names no character, as invalid UTF-8 does not. True when there was one.
bool replaceLoneSurrogateEscapes(std::string& text);

// The numbers beyond double range of a text, which the parser is given as zeros: a SAX
// handler asks at each number it meets, in order, for the infinity that stands for it.
class OverflowedNumbers {
public:
    void add(std::size_t ordinal, double infinity) { numbers_.emplace_back(ordinal, infinity); }
    // Called once for each number of the text, in order: its infinity, or none when it fits.
    std::optional<double> next();

private:
    // Ordinals among the text's numbers, ascending.
    std::vector<std::pair<std::size_t, double>> numbers_;
    std::size_t seen_ = 0;
    std::size_t nextOverflow_ = 0;
};

// `text` as the parser reads it: each number beyond double range written as 0 padded with
// spaces to its length, so every value keeps its place in the text.
struct ParsableJson {
    std::string text;
    OverflowedNumbers overflowed;
};
// None when `text` holds no number beyond double range.
std::optional<ParsableJson> withOverflowedNumbersZeroed(std::string_view text);

// JSON without exceptions: nlohmann's throwing calls stay behind these two functions.
// parseJson gives no value for text that is not valid JSON or nests deeper than
// maxJsonNesting; `problem`, when given, then says which. A number beyond double range
// reads as an infinity.
std::optional<Json> parseJson(std::string_view text, std::string* problem = nullptr);
// `text` as this program reads JSON: invalid UTF-8 and lone surrogate escapes replaced;
// `repaired` tells whether there were any.
std::string repairedJsonText(std::string_view text, bool& repaired);

// Whether parseJson reads `text`, without building its value.
bool parsesAsJson(std::string_view text);
// Serializes compactly; invalid UTF-8 in strings is replaced by U+FFFD instead of failing.
std::string dumpJson(const Json& value);

// The members of the JSON object `objectText`, which parseJson accepted, each value as
// the text it was written with (spaces around it left out). Of repeated names, the last
// counts, as in parseJson's object.
std::map<std::string, std::string_view> jsonMemberTexts(std::string_view objectText);
// The elements of the JSON array `arrayText`, which the parser accepted, as written;
// none when it is no array. However deeply they nest.
std::vector<std::string_view> jsonElementTexts(std::string_view arrayText);
// A JSON object of the members given as JSON texts, one member a line, names in order:
// no deeper indentation, so the text grows only with what it holds.
std::string jsonObjectText(const std::map<std::string, std::string>& memberTexts);
// Adds the members given as JSON texts to `objectText`, a compact JSON object.
void addMemberTexts(std::string& objectText, const std::map<std::string, std::string>& memberTexts);
// A compact JSON array of the elements given as JSON texts.
std::string jsonArrayText(const std::vector<std::string>& elementTexts);

// The whole number a JSON number names when it fits a signed 64-bit integer; a number
// written with a zero fraction ("3.0") counts. Nothing for fractions, larger numbers and
// every other kind of value.
std::optional<std::int64_t> jsonInteger(const Json& value);

}  // namespace quorvel
