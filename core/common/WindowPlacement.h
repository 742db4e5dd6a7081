#pragma once

#include "platform/Geometry.h"

namespace quorvel {

// The top-left corner of a window of `size` centred on `area`.
Point centredIn(const Rect& area, Size size);

// The top-left corner of `window` moved the least that puts it wholly inside `area`. A
// window wider or taller than the area keeps its top-left corner inside (where a title bar
// is): its left or top edge lies on the area's and the rest runs past the other side.
Point movedInto(const Rect& area, const Rect& window);

// Where a window of `size` (its frame included) opens on a screen whose available area is
// `area`: centred, and moved into the area when it is larger.
Point openingPosition(const Rect& area, Size size);

}  // namespace quorvel
