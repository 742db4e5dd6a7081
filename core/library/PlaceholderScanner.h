#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace quorvel {

// One placeholder in a text: "{{" name "}}" or "{{" name "|" choices "}}". The name is
// one or more word characters (isWordCharacter); the choices text is one or more
// characters, none of them "}", and may hold bars, blanks and line breaks.
struct PlaceholderMatch {
    std::size_t begin = 0;  // byte offset of the first "{"
    std::size_t end = 0;    // byte offset just after the last "}"
    std::string_view name;
    std::optional<std::string_view> choices;  // absent when the placeholder has no bar
};

// Every placeholder of `text`, from start to end, without overlaps. Runs in time
// linear in the length of the text.
std::vector<PlaceholderMatch> findPlaceholders(std::string_view text);

}  // namespace quorvel
