#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "common/RawValue.h"

namespace quorvel {

// The application's appearance choice; stored as its raw value.
enum class ThemeMode {
    light,
    dark,
    automatic,  // "Auto": follow the desktop
};

inline constexpr std::array<ThemeMode, 3> kAllThemeModes = {ThemeMode::light, ThemeMode::dark, ThemeMode::automatic};

constexpr std::string_view rawValue(ThemeMode mode) {
    switch (mode) {
        case ThemeMode::light: return "Light";
        case ThemeMode::dark: return "Dark";
        case ThemeMode::automatic: return "Auto";
    }
    return "";
}

constexpr std::optional<ThemeMode> themeModeFromRawValue(std::string_view raw) {
    return enumFromRawValue(kAllThemeModes, raw);
}

}  // namespace quorvel
