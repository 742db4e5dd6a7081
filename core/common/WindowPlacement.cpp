/*
 * Computes window positions: the opening position is the centred one, clamped into the area.
 */
#include "common/WindowPlacement.h"

#include <algorithm>

namespace quorvel {

Point centredIn(const Rect& area, Size size) {
    return Point{area.x + (area.width - size.width) * 0.5, area.y + (area.height - size.height) * 0.5};
}

Point movedInto(const Rect& area, const Rect& window) {
    // Clamping with max last favours the top-left: area x 0, width 100, window width 150 at x 80
    // gives max(0, min(80, -50)) = 0.
    return Point{std::max(area.x, std::min(window.x, area.x + area.width - window.width)),
                 std::max(area.y, std::min(window.y, area.y + area.height - window.height))};
}

Point openingPosition(const Rect& area, Size size) {
    const Point centred = centredIn(area, size);
    return movedInto(area, Rect{centred.x, centred.y, size.width, size.height});
}

}  // namespace quorvel
