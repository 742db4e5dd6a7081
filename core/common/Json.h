#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quorvel {

using Json = nlohmann::json;

// JSON without exceptions: nlohmann's throwing calls stay behind these two functions.
// parseJson gives no value for text that is not valid JSON.
std::optional<Json> parseJson(std::string_view text);
// Serializes compactly; invalid UTF-8 in strings is replaced by U+FFFD instead of failing.
std::string dumpJson(const Json& value);

// The whole number a JSON number names when it fits a signed 64-bit integer; a number
// written with a zero fraction ("3.0") counts. Nothing for fractions, larger numbers and
// every other kind of value.
std::optional<std::int64_t> jsonInteger(const Json& value);

}  // namespace quorvel
