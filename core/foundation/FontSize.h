/*
 * Names four size steps, converts each to and from its stored text, and maps a step to two
 * multipliers: one for window and panel sizes and a wider-spread one for text.
 */
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "common/RawValue.h"

namespace quorvel {

// The size step of the palette and the prompt editor; stored as its raw value.
enum class FontSize { small, medium, large, extraLarge };

inline constexpr std::array<FontSize, 4> kAllFontSizes = {FontSize::small, FontSize::medium, FontSize::large,
                                                          FontSize::extraLarge};

constexpr std::string_view rawValue(FontSize size) {
    switch (size) {
        case FontSize::small: return "Small";
        case FontSize::medium: return "Medium";
        case FontSize::large: return "Large";
        case FontSize::extraLarge: return "Extra Large";
    }
    // Reached only by a value outside the four cases, which would then store as an empty text.
    return "";
}

constexpr std::optional<FontSize> fontSizeFromRawValue(std::string_view raw) {
    return enumFromRawValue(kAllFontSizes, raw);
}

// Multiplies window and panel sizes.
constexpr double windowScaleFactor(FontSize size) {
    // Large, for example, makes a 400-point-wide panel 440 points wide while its text grows by
    // 1.15.
    switch (size) {
        case FontSize::small: return 0.95;
        case FontSize::medium: return 1.0;
        case FontSize::large: return 1.1;
        case FontSize::extraLarge: return 1.25;
    }
    // An out-of-range value scales by 1.0, as medium does; textScaleFactor below does the same.
    return 1.0;
}

// Multiplies text sizes.
constexpr double textScaleFactor(FontSize size) {
    switch (size) {
        case FontSize::small: return 0.85;
        case FontSize::medium: return 1.0;
        case FontSize::large: return 1.15;
        case FontSize::extraLarge: return 1.3;
    }
    return 1.0;
}

}  // namespace quorvel
