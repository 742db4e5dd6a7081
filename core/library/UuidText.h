#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

// The canonical form of UUID text (8-4-4-4-12 hexadecimal digits, either case): the
// same text with upper-case digits. None for anything else.
std::optional<std::string> canonicalUuid(std::string_view text);

}  // namespace quorvel
