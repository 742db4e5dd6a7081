#pragma once

#include <optional>
#include <string>
#include <vector>

#include "palette/PaletteGeometry.h"

namespace quorvel {

// Everything the palette's opening position depends on.
struct PlacementRequest {
    std::string positionSetting;               // the stored DefaultPosition text
    std::optional<std::string> savedPosition;  // the text stored under "PaletteWindowPosition"
    Size panelSize;
    std::vector<Screen> screens;  // the primary screen first
    Point pointer;
};

// Where the palette's top-left corner goes: centred, or 30 % of the height below the
// top, on the available area of the screen under the pointer; or, when the setting says
// so, at the remembered point moved the least that puts the panel wholly on the screen
// holding most of it there, or centred on the screen nearest to it when it would be on
// none. A stored text that names no mode centres; a saved point that cannot be read counts
// as absent. No screens: no position. Logs the decisions, category "Window".
std::optional<Point> palettePosition(const PlacementRequest& request);

}  // namespace quorvel
