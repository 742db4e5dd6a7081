/*
 * Turns a point into "{x, y}" text and back, and gives the palette's size for a font size.
 * pointText writes each coordinate with to_chars. pointFromText strips blanks, requires the
 * braces, splits at the first comma and parses each half with coordinate. A finite point therefore
 * reads back as it was written.
 */
#include "palette/PaletteGeometry.h"

#include <charconv>
#include <cmath>

#include "design/DesignTokens.h"

namespace quorvel {
namespace {

// Only spaces and tabs count as blanks; an all-blank text gives an empty view.
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::optional<double> coordinate(std::string_view text) {
    text = trimmed(text);
    // from_chars accepts a leading minus but not a plus, so a single plus is dropped here.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be the number, so "1.5px" stops at 'p' and is refused. from_chars also
    // reads "inf" and "nan", which isfinite refuses.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::string coordinateText(double value) {
    // 32 characters hold the shortest form of any double.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace

std::string pointText(Point point) { return "{" + coordinateText(point.x) + ", " + coordinateText(point.y) + "}"; }

std::optional<Point> pointFromText(std::string_view text) {
    text = trimmed(text);
    if (text.size() < 2 || text.front() != '{' || text.back() != '}') return std::nullopt;
    text = text.substr(1, text.size() - 2);
    // The first comma splits x from y, so "{1,2,3}" fails because "2,3" is no number.
    const auto comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const auto x = coordinate(text.substr(0, comma));
    const auto y = coordinate(text.substr(comma + 1));
    if (!x || !y) return std::nullopt;
    return Point{*x, *y};
}

Size paletteSize(FontSize fontSize) {
    return Size{DesignTokens::scaledWindowLength(DesignTokens::paletteBaseWidth, fontSize),
                DesignTokens::scaledWindowLength(DesignTokens::paletteBaseHeight, fontSize)};
}

}  // namespace quorvel
