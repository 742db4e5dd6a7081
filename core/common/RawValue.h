#pragma once

#include <iterator>
#include <optional>
#include <string_view>
#include <type_traits>

namespace quorvel {

// The case of an enumeration whose rawValue() is `raw`, searched in `allCases`;
// none when no case has that text (matching is exact, with case).
template <typename Cases>
constexpr auto enumFromRawValue(const Cases& allCases, std::string_view raw)
    -> std::optional<std::remove_cvref_t<decltype(*std::begin(allCases))>> {
    for (const auto value : allCases) {
        if (rawValue(value) == raw) return value;
    }
    return std::nullopt;
}

}  // namespace quorvel
