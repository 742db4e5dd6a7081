/*
 * Accepts only 36 characters laid out 8-4-4-4-12 with hexadecimal digits, and upper-cases the
 * letters a to f in a copy.
 */
#include "library/UuidText.h"

namespace quorvel {

std::optional<std::string> canonicalUuid(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    std::string canonical(text);
    for (std::size_t index = 0; index < canonical.size(); ++index) {
        char& character = canonical[index];
        // Indexes 8, 13, 18 and 23 are the four dashes; every other index must be a hexadecimal
        // digit.
        if (index == 8 || index == 13 || index == 18 || index == 23) {
            if (character != '-') return std::nullopt;
        } else if (character >= 'a' && character <= 'f') {
            character = static_cast<char>(character - 'a' + 'A');
        } else if (!((character >= '0' && character <= '9') || (character >= 'A' && character <= 'F'))) {
            return std::nullopt;
        }
    }
    return canonical;
}

}  // namespace quorvel
