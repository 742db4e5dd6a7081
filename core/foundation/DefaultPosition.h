/*
 * Names the three places the palette can open and converts each to and from the text stored in the
 * preferences.
 */
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "common/RawValue.h"

namespace quorvel {

// Where the palette opens; stored as its raw value.
enum class DefaultPosition { center, topCenter, remember };

inline constexpr std::array<DefaultPosition, 3> kAllDefaultPositions = {
    DefaultPosition::center, DefaultPosition::topCenter, DefaultPosition::remember};

constexpr std::string_view rawValue(DefaultPosition position) {
    switch (position) {
        case DefaultPosition::center: return "Center of Screen";
        case DefaultPosition::topCenter: return "Top Center";
        case DefaultPosition::remember: return "Remember Last Position";
    }
    // Reached only by a value outside the three cases, which would then store as an empty text.
    return "";
}

constexpr std::optional<DefaultPosition> defaultPositionFromRawValue(std::string_view raw) {
    // Reading back depends on kAllDefaultPositions holding every case, since that array is the
    // list handed over.
    return enumFromRawValue(kAllDefaultPositions, raw);
}

}  // namespace quorvel
