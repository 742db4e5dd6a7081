#include "palette/PalettePlacement.h"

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

bool isOnSomeScreen(Point topLeft, const PlacementRequest& request) {
    const Rect panel{topLeft.x, topLeft.y, request.panelSize.width, request.panelSize.height};
    for (const Screen& screen : request.screens) {
        if (panel.intersects(screen.availableGeometry)) return true;
    }
    return false;
}

std::optional<Point> savedPosition(const PlacementRequest& request) {
    if (!request.savedPosition) return std::nullopt;
    const std::optional<Point> point = pointFromText(*request.savedPosition);
    if (!point) return std::nullopt;
    logDebug("Loaded saved position: " + pointText(*point), LogCategory::window);
    if (!isOnSomeScreen(*point, request)) {
        // The monitor it was on is gone: opening there would put the panel out of reach.
        logDebug("Saved position " + pointText(*point) + " is on no screen", LogCategory::window);
        return std::nullopt;
    }
    return point;
}

Point centred(const Rect& area, Size panel) {
    return Point{area.x + (area.width - panel.width) * 0.5, area.y + (area.height - panel.height) * 0.5};
}

}  // namespace

std::optional<Point> palettePosition(const PlacementRequest& request) {
    const DefaultPosition mode = defaultPositionFromRawValue(request.positionSetting).value_or(DefaultPosition::center);
    logDebug("Position mode: " + std::string(rawValue(mode)), LogCategory::window);
    if (request.screens.empty()) return std::nullopt;
    const Rect& area = screenUnderPointer(request).availableGeometry;

    if (mode == DefaultPosition::topCenter) {
        logDebug("Positioned at top center", LogCategory::window);
        return Point{centred(area, request.panelSize).x, area.y + area.height * 0.3};
    }
    if (mode == DefaultPosition::remember) {
        if (const std::optional<Point> saved = savedPosition(request)) {
            logDebug("Using saved window position: " + pointText(*saved), LogCategory::window);
            return saved;
        }
        logDebug("No saved position found, using center", LogCategory::window);
    }
    logDebug("Positioned at center", LogCategory::window);
    return centred(area, request.panelSize);
}

}  // namespace quorvel
