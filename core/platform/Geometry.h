#pragma once

namespace quorvel {

// Desktop geometry in global coordinates with the origin at the top left and y growing
// downwards, in device-independent pixels.
struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool contains(Point point) const {
        return point.x >= x && point.x < x + width && point.y >= y && point.y < y + height;
    }
    // The two share an area (touching edges do not count).
    bool intersects(const Rect& other) const {
        return x < other.x + other.width && other.x < x + width && y < other.y + other.height && other.y < y + height;
    }
    bool operator==(const Rect&) const = default;
};

// One monitor: its whole area and the part windows may use (without panels and docks).
struct Screen {
    Rect geometry;
    Rect availableGeometry;
};

}  // namespace quorvel
