#pragma once

#include <chrono>
#include <cstdint>

#include "foundation/FontSize.h"

// The shared look of every window: spacings, radii, durations, colours and text sizes.
// Lengths and text sizes are in points; the widgets draw one point as one device-independent
// pixel (ui/Design.h). Colours come in a light and a dark form; a view picks the one of the
// appearance it is drawn in.
namespace quorvel::DesignTokens {

inline constexpr double spacingSmall = 8;    // between progress dots
inline constexpr double spacingMedium = 12;  // toast: icon to message, vertical padding
inline constexpr double spacingLarge = 20;   // toast: horizontal padding
inline constexpr double cornerRadius = 10;   // toast, palette, editor

// The palette's content size at the medium font size; other sizes scale it by the window factor.
inline constexpr double paletteBaseWidth = 550;
inline constexpr double paletteBaseHeight = 400;

// A drop shadow: black at `opacity`, blurred over `radius`, `offsetY` below what casts it.
struct Shadow {
    double opacity;
    double radius;
    double offsetY;
};
// Under the palette, where a compositing manager can draw it.
inline constexpr Shadow paletteShadow{0.2, 15, 5};

// A spring that settles in about `response`, with little overshoot.
struct SpringAnimation {
    std::chrono::milliseconds response;
    double dampingFraction;
};
inline constexpr SpringAnimation springAnimation{std::chrono::milliseconds(350), 0.85};
// Ease-out curve: the toast coming in, the list scrolling to the keyboard selection.
inline constexpr std::chrono::milliseconds easeOutDuration{150};

struct Rgba {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    double alpha = 1;
};

// A colour that follows the light or dark appearance.
struct DynamicColor {
    Rgba light;
    Rgba dark;
    constexpr const Rgba& resolved(bool isDark) const { return isDark ? dark : light; }
};

inline constexpr DynamicColor controlBackgroundColor{{255, 255, 255}, {30, 30, 30}};
inline constexpr DynamicColor primaryTextColor{{0, 0, 0, 0.85}, {255, 255, 255, 0.85}};
// Text keeps at least 4.5:1 against the window in both appearances.
inline constexpr DynamicColor secondaryTextColor{{0, 0, 0, 0.60}, {255, 255, 255, 0.55}};
inline constexpr DynamicColor tertiaryTextColor{{0, 0, 0, 0.55}, {255, 255, 255, 0.50}};
inline constexpr DynamicColor separatorColor{{0, 0, 0, 0.10}, {255, 255, 255, 0.10}};
inline constexpr DynamicColor accentColor{{0, 122, 255}, {10, 132, 255}};
// The accent and the tints deepened so that white text on them keeps 4.5:1: selected rows,
// filled buttons, key caps, log level badges. The plain tints stay for icons, outlines,
// row tints and focus rings.
inline constexpr DynamicColor accentFillColor{{0, 102, 214}, {8, 104, 210}};
inline constexpr DynamicColor orangeFillColor{{194, 84, 0}, {194, 84, 0}};
inline constexpr DynamicColor redFillColor{{215, 40, 35}, {215, 40, 35}};
inline constexpr DynamicColor purpleFillColor{{160, 70, 205}, {160, 70, 205}};
inline constexpr DynamicColor greenFillColor{{28, 130, 48}, {28, 130, 48}};
// The accent as text on a window or a field: deeper in the light appearance, brighter in
// the dark one, at 4.5:1.
inline constexpr DynamicColor accentTextColor{{0, 102, 214}, {64, 156, 255}};
// Of the white second line of a selected row, on accentFillColor.
inline constexpr double selectedSecondaryTextOpacity = 0.9;
inline constexpr DynamicColor successColor{{40, 205, 65}, {50, 215, 75}};
// The standard tints some status lines use.
inline constexpr DynamicColor blueColor = accentColor;
inline constexpr DynamicColor orangeColor{{255, 149, 0}, {255, 159, 10}};
inline constexpr DynamicColor redColor{{255, 59, 48}, {255, 69, 58}};
inline constexpr DynamicColor purpleColor{{175, 82, 222}, {191, 90, 242}};
// Green, orange and red deep enough to read as text on a window or a button.
inline constexpr DynamicColor greenTextColor{{25, 120, 45}, {50, 215, 75}};
inline constexpr DynamicColor orangeTextColor{{178, 80, 0}, {255, 170, 60}};
inline constexpr DynamicColor redTextColor{{200, 30, 30}, {255, 165, 155}};
// Under white text, a badge that stands for nothing chosen yet.
inline constexpr DynamicColor neutralBadgeColor{{110, 110, 110}, {94, 94, 94}};

// The translucent backgrounds. With a compositing manager they are drawn as given; without
// one, fully opaque.
enum class Material {
    popover,    // the palette and the prompt editor
    hudWindow,  // the toast
};

constexpr DynamicColor materialColor(Material material) {
    switch (material) {
        case Material::popover: return {{246, 246, 246, 0.94}, {40, 40, 42, 0.94}};
        case Material::hudWindow: return {{236, 236, 236, 0.92}, {36, 36, 38, 0.92}};
    }
    return {};
}

enum class FontWeight { regular, medium, semibold, bold };

// The named text styles of the settings and onboarding pages, at their base sizes.
enum class TextStyle { title, title2, title3, headline, body, callout, subheadline, footnote, caption, caption2 };

struct TextStyleMetrics {
    double points;
    FontWeight weight;
};

constexpr TextStyleMetrics textStyleMetrics(TextStyle style) {
    switch (style) {
        case TextStyle::title: return {22, FontWeight::regular};
        case TextStyle::title2: return {17, FontWeight::regular};
        case TextStyle::title3: return {15, FontWeight::regular};
        case TextStyle::headline: return {13, FontWeight::semibold};
        case TextStyle::body: return {13, FontWeight::regular};
        case TextStyle::callout: return {12, FontWeight::regular};
        case TextStyle::subheadline: return {11, FontWeight::regular};
        case TextStyle::footnote: return {10, FontWeight::regular};
        case TextStyle::caption: return {10, FontWeight::regular};
        case TextStyle::caption2: return {10, FontWeight::regular};
    }
    return {13, FontWeight::regular};
}

// Text sizes of the palette and the editor follow the font-size setting; window sizes too.
constexpr double scaledTextSize(double basePoints, FontSize size) { return basePoints * textScaleFactor(size); }
constexpr double scaledWindowLength(double basePoints, FontSize size) { return basePoints * windowScaleFactor(size); }

// The two frames of a settings section: every section but a tab's last one stands on its
// background flush at the top and trailing edge with a divider below; the last one is
// padded all round and followed by a gap.
enum class GroupBoxStyle { plain, withDivider };

struct GroupBoxMetrics {
    double labelBottomSpacing = 16;  // between the headline label and the content
    double contentLeadingInset = 8;
    double paddingTop = 0;
    double paddingBottom = 16;
    double paddingLeading = 8;
    double paddingTrailing = 0;
    double backgroundOpacity = 0.5;  // of controlBackgroundColor
    double cornerRadius = 8;
    double gapBelow = 0;           // below the rounded box, before the next section
    bool hasDivider = false;       // a divider under the box
    double dividerTopPadding = 0;  // between the box and its divider
};

constexpr GroupBoxMetrics groupBoxMetrics(GroupBoxStyle style) {
    GroupBoxMetrics metrics;
    if (style == GroupBoxStyle::plain) {
        metrics.paddingTop = 16;
        metrics.paddingTrailing = 16;
        metrics.gapBelow = 20;
    } else {
        metrics.hasDivider = true;
        metrics.dividerTopPadding = 10;
    }
    return metrics;
}

}  // namespace quorvel::DesignTokens
