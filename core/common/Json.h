#pragma once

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

}  // namespace quorvel
