#pragma once

#include <optional>
#include <string_view>

#include "common/RawValue.h"

namespace quorvel {

// The palette's order while the search text is empty. Stored as a preference by its raw value.
enum class PaletteSortMode { smart, manual };

inline constexpr PaletteSortMode kAllPaletteSortModes[] = {PaletteSortMode::smart, PaletteSortMode::manual};

// "smart" or "manual".
constexpr std::string_view rawValue(PaletteSortMode mode) {
    return mode == PaletteSortMode::manual ? "manual" : "smart";
}

// Exact match, with case: "Manual" names no mode.
constexpr std::optional<PaletteSortMode> paletteSortModeFromRawValue(std::string_view raw) {
    return enumFromRawValue(kAllPaletteSortModes, raw);
}

}  // namespace quorvel
