#pragma once

#include <optional>
#include <string_view>

#include "common/RawValue.h"

namespace quorvel {

// Where inserted text goes in the target field. Stored by raw value: "Cursor", "Top", "Bottom".
enum class PlacementMode { cursor, top, bottom };

inline constexpr PlacementMode kAllPlacementModes[] = {PlacementMode::cursor, PlacementMode::top,
                                                       PlacementMode::bottom};

constexpr std::string_view rawValue(PlacementMode mode) {
    switch (mode) {
        case PlacementMode::top: return "Top";
        case PlacementMode::bottom: return "Bottom";
        case PlacementMode::cursor: break;
    }
    return "Cursor";
}

// Exact match, with case: "top" names no mode.
constexpr std::optional<PlacementMode> placementModeFromRawValue(std::string_view raw) {
    return enumFromRawValue(kAllPlacementModes, raw);
}

}  // namespace quorvel
