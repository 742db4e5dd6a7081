#include "common/WindowPlacement.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// A 1024x600 screen whole, the same screen under a 30-pixel panel at the top, and a
// 1280x1024 screen to the right of a 1920-pixel one.
constexpr Rect kSmall{0, 0, 1024, 600};
constexpr Rect kSmallUnderPanel{0, 30, 1024, 570};
constexpr Rect kRight{1920, 0, 1280, 1024};

// A window opens centred and is moved in as little as needed; one that cannot fit keeps its
// top-left corner, where the title bar is, inside the area.
TEST(WindowPlacement, OpensCentredAndMovesInTheLeastThatKeepsTheTopLeftCornerInside) {
    const struct {
        const char* name;
        Rect area;
        Size size;
        Point position;
    } cases[] = {
        {"fits", kSmall, {400, 300}, {312, 150}},
        {"fills the area", kSmall, {1024, 600}, {0, 0}},
        {"taller: settings with a title bar", kSmall, {900, 675}, {62, 0}},
        {"taller: frameless onboarding", kSmall, {920, 740}, {52, 0}},
        {"taller by one pixel", kSmall, {625, 601}, {199.5, 0}},
        {"taller, under a panel", kSmallUnderPanel, {900, 675}, {62, 30}},
        {"wider", kSmall, {1100, 300}, {0, 150}},
        {"wider and taller", kSmall, {1200, 800}, {0, 0}},
        {"on a screen to the right", kRight, {900, 1100}, {2110, 0}},
        {"fits on a screen to the right", kRight, {800, 600}, {2160, 212}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(openingPosition(each.area, each.size), each.position);
    }
}

}  // namespace
}  // namespace quorvel
