#include "palette/PalettePlacement.h"

#include <algorithm>
#include <utility>

#include "common/WindowPlacement.h"
#include "foundation/DefaultPosition.h"
#include "foundation/LogService.h"

namespace quorvel {
namespace {

const Screen& screenUnderPointer(const PlacementRequest& request) {
    for (const Screen& screen : request.screens) {
        if (screen.geometry.contains(request.pointer)) return screen;
    }
    return request.screens.front();
}

std::optional<Point> savedPosition(const PlacementRequest& request) {
    if (!request.savedPosition) return std::nullopt;
    const std::optional<Point> point = pointFromText(*request.savedPosition);
    if (point) logDebug("Loaded saved position: " + pointText(*point), LogCategory::window);
    return point;
}

double overlapArea(const Rect& a, const Rect& b) {
    const double width = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const double height = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return width > 0 && height > 0 ? width * height : 0;
}

// The square of the distance between the two rectangles' nearest points: 0 when they meet.
double squaredGap(const Rect& a, const Rect& b) {
    const double dx = std::max({0.0, b.x - (a.x + a.width), a.x - (b.x + b.width)});
    const double dy = std::max({0.0, b.y - (a.y + a.height), a.y - (b.y + b.height)});
    return dx * dx + dy * dy;
}

// The screen whose available area holds most of the panel; when it is on none, the one
// whose area lies nearest to it.
const Screen& nearestScreen(const Rect& panel, const std::vector<Screen>& screens) {
    const auto farness = [&](const Screen& screen) {
        return std::pair(-overlapArea(panel, screen.availableGeometry), squaredGap(panel, screen.availableGeometry));
    };
    return *std::ranges::min_element(screens, {}, farness);
}

// The remembered place, moved the least that puts the panel wholly on the screen holding
// most of it there. On no screen any more (its monitor is gone, or smaller), the panel is
// centred on the screen nearest to it.
Point rememberedPosition(Point saved, const PlacementRequest& request) {
    const Rect panel{saved.x, saved.y, request.panelSize.width, request.panelSize.height};
    const Rect& area = nearestScreen(panel, request.screens).availableGeometry;
    if (!panel.intersects(area)) {
        logDebug("Saved position " + pointText(saved) + " is on no screen", LogCategory::window);
        logDebug("Positioned at center", LogCategory::window);
        return centredIn(area, request.panelSize);
    }
    const Point onScreen = movedInto(area, panel);
    if (onScreen != saved) {
        logDebug("Saved position " + pointText(saved) + " moved onto the screen", LogCategory::window);
    }
    logDebug("Using saved window position: " + pointText(onScreen), LogCategory::window);
    return onScreen;
}

}  // namespace

std::optional<Point> palettePosition(const PlacementRequest& request) {
    const DefaultPosition mode = defaultPositionFromRawValue(request.positionSetting).value_or(DefaultPosition::center);
    logDebug("Position mode: " + std::string(rawValue(mode)), LogCategory::window);
    if (request.screens.empty()) return std::nullopt;
    const Rect& area = screenUnderPointer(request).availableGeometry;

    if (mode == DefaultPosition::topCenter) {
        logDebug("Positioned at top center", LogCategory::window);
        return Point{centredIn(area, request.panelSize).x, area.y + area.height * 0.3};
    }
    if (mode == DefaultPosition::remember) {
        if (const std::optional<Point> saved = savedPosition(request)) return rememberedPosition(*saved, request);
        logDebug("No saved position found, using center", LogCategory::window);
    }
    logDebug("Positioned at center", LogCategory::window);
    return centredIn(area, request.panelSize);
}

}  // namespace quorvel
