#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "foundation/FontSize.h"
#include "platform/Geometry.h"

namespace quorvel {

// The point as "{x, y}", each coordinate in its shortest exact decimal form.
std::string pointText(Point point);
// Reads "{x, y}" (blanks allowed around each part); anything else, or a coordinate
// that is not a finite number, gives no point.
std::optional<Point> pointFromText(std::string_view text);

// The palette panel's size at this font size: 550 by 400 scaled by the window factor.
Size paletteSize(FontSize fontSize);

}  // namespace quorvel
