/*
 * Tests the free functions that place the palette panel: the braced point text used to save a
 * position, the panel size for each font size, and palettePosition. palettePosition picks a
 * top-left point from the mode string, the saved text, the panel size, the screens and the
 * pointer. The first table traces centred, top-centred and remembered placement against the
 * screens' available areas. A second table checks, at every font size, that a remembered point is
 * pulled wholly onto one screen. The last test checks the log lines written on each path.
 */
#include "palette/PalettePlacement.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "fakes/TestEnvironment.h"
#include "palette/PaletteGeometry.h"

namespace quorvel {
namespace {

// A 1920x1080 screen with a 40-pixel panel at the top, and a 1280x1024 one to its right.
const Screen kLeft{{0, 0, 1920, 1080}, {0, 40, 1920, 1040}};
// Full and available areas match here, and the screen is 56 pixels shorter than the left one.
// Cases below use that to place a panel under it.
const Screen kRight{{1920, 0, 1280, 1024}, {1920, 0, 1280, 1024}};

// Zero and whole numbers are written without a decimal part, and negatives keep their sign.
TEST(PalettePointText, WritesAndReadsTheBracedForm) {
    EXPECT_EQ(pointText({100, 200}), "{100, 200}");
    EXPECT_EQ(pointText({-12.5, 0}), "{-12.5, 0}");

    // Parsing tolerates spaces around braces and comma, a leading plus and exponent notation. It
    // rejects empty text, any count of numbers other than two, a missing brace, non-numbers, NaN,
    // infinities and values that overflow a double, as with 1e999.
    const struct {
        const char* text;
        std::optional<Point> point;
    } cases[] = {
        {"{100, 200}", Point{100, 200}},
        {" { -3.25 ,+7 } ", Point{-3.25, 7}},
        {"{1e2, 5}", Point{100, 5}},
        {"", std::nullopt},
        {"{}", std::nullopt},
        {"{100}", std::nullopt},
        {"100, 200", std::nullopt},
        {"{100, 200", std::nullopt},
        {"{abc, 200}", std::nullopt},
        {"{100, 200, 300}", std::nullopt},
        {"{nan, 1}", std::nullopt},
        {"{inf, 1}", std::nullopt},
        {"{1e999, 1}", std::nullopt},
    };
    // The streamed text names the failing case.
    for (const auto& each : cases) EXPECT_EQ(pointFromText(each.text), each.point) << each.text;
}

// Medium is 550x400, and the other sizes scale both sides by one factor: small 0.95 (522.5x380),
// large 1.1 (605x440), extra large 1.25 (687.5x500).
TEST(PaletteSize, ScalesWithTheFontSize) {
    const struct {
        FontSize fontSize;
        Size size;
    } cases[] = {{FontSize::small, {522.5, 380}},
                 {FontSize::medium, {550, 400}},
                 {FontSize::large, {605, 440}},
                 {FontSize::extraLarge, {687.5, 500}}};
    for (const auto& each : cases) {
        EXPECT_DOUBLE_EQ(paletteSize(each.fontSize).width, each.size.width) << rawValue(each.fontSize);
        EXPECT_DOUBLE_EQ(paletteSize(each.fontSize).height, each.size.height) << rawValue(each.fontSize);
    }
}

// Centring uses the available area, so on the left screen a medium panel lands at x = (1920-550)/2
// = 685 and y = 40 + (1040-400)/2 = 360. On the right screen it lands at 1920 + (1280-550)/2 =
// 2285 and (1024-400)/2 = 312. Top centre puts y at 40 + 0.3*1040 = 352, or 0.3*1024 = 307.2 on
// the right screen.
TEST(PalettePlacement, PlacesThePanelByModeSavedPointFontSizeAndScreens) {
    TestEnvironment env;
    const std::optional<std::string> none;
    const struct {
        const char* name;
        // Matched against the display strings; any unknown string, such as "Bottom Left", is
        // centred.
        std::string mode;
        std::optional<std::string> saved;
        FontSize size;
        std::vector<Screen> screens;
        Point pointer;
        // Empty only when there is no screen, whatever the mode or saved text.
        std::optional<Point> expected;
    } cases[] = {
        // Centre of the available area of the screen under the pointer.
        {"centre", "Center of Screen", none, FontSize::medium, {kLeft}, {5, 5}, Point{685, 360}},
        {"centre ignores a saved point",
         "Center of Screen",
         "{10, 10}",
         FontSize::medium,
         {kLeft},
         {5, 5},
         Point{685, 360}},
        {"centre at extra large", "Center of Screen", none, FontSize::extraLarge, {kLeft}, {5, 5}, Point{616.25, 310}},
        {"centre at small", "Center of Screen", none, FontSize::small, {kLeft}, {5, 5}, Point{698.75, 370}},
        {"centre on the pointer's screen",
         "Center of Screen",
         none,
         FontSize::medium,
         {kLeft, kRight},
         {2000, 500},
         Point{2285, 312}},
        {"pointer off every screen: primary",
         "Center of Screen",
         none,
         FontSize::medium,
         {kLeft, kRight},
         {-50, -50},
         Point{685, 360}},
        {"unknown mode centres", "Bottom Left", none, FontSize::medium, {kLeft}, {5, 5}, Point{685, 360}},
        // Top centre: the top edge 30 % of the available height below its top.
        {"top centre", "Top Center", none, FontSize::medium, {kLeft}, {5, 5}, Point{685, 352}},
        {"top centre at large", "Top Center", none, FontSize::large, {kLeft}, {5, 5}, Point{657.5, 352}},
        {"top centre on the right screen",
         "Top Center",
         none,
         FontSize::medium,
         {kLeft, kRight},
         {3000, 10},
         Point{2285, 307.2}},
        // Remembered position.
        {"remembered", "Remember Last Position", "{300, 200}", FontSize::medium, {kLeft}, {5, 5}, Point{300, 200}},
        {"remembered on the second screen",
         "Remember Last Position",
         "{2500, 100}",
         FontSize::medium,
         {kLeft, kRight},
         {5, 5},
         Point{2500, 100}},
        {"nothing saved: centre", "Remember Last Position", none, FontSize::medium, {kLeft}, {5, 5}, Point{685, 360}},
        {"garbage saved: centre",
         "Remember Last Position",
         "not a point",
         FontSize::medium,
         {kLeft},
         {5, 5},
         Point{685, 360}},
        {"saved on an unplugged monitor: centre",
         "Remember Last Position",
         "{2500, 100}",
         FontSize::medium,
         {kLeft},
         {5, 5},
         Point{685, 360}},
        {"saved above every screen: centre",
         "Remember Last Position",
         "{100, -400}",
         FontSize::medium,
         {kLeft},
         {5, 5},
         Point{685, 360}},
        {"panel would only touch the edge: centre",
         "Remember Last Position",
         "{1920, 100}",
         FontSize::medium,
         {kLeft},
         {5, 5},
         Point{685, 360}},
        // No screen: nothing to place on.
        {"no screen", "Center of Screen", none, FontSize::medium, {}, {5, 5}, std::nullopt},
        {"no screen, remembered", "Remember Last Position", "{300, 200}", FontSize::medium, {}, {5, 5}, std::nullopt},
    };
    for (const auto& each : cases) {
        // Fields in order: mode, saved text, panel size, screens, pointer.
        const PlacementRequest request{each.mode, each.saved, paletteSize(each.size), each.screens, each.pointer};
        EXPECT_EQ(palettePosition(request), each.expected) << each.name;
    }
}

// Whether the panel at `topLeft` lies wholly in the available area of one of the screens.
bool isWhollyOnAScreen(Point topLeft, Size size, const std::vector<Screen>& screens) {
    // Touching an edge of the area counts as inside, since the comparisons are inclusive.
    return std::ranges::any_of(screens, [&](const Screen& screen) {
        const Rect& area = screen.availableGeometry;
        return topLeft.x >= area.x && topLeft.y >= area.y && topLeft.x + size.width <= area.x + area.width &&
               topLeft.y + size.height <= area.y + area.height;
    });
}

// The panel grows with the font size: a remembered point that held it at one size may cut
// it at another, and the monitor it was on may be gone.
TEST(PalettePlacement, OpensTheRememberedPanelWhollyOnTheScreenNearestToItsPlaceAtEveryFontSize) {
    TestEnvironment env;
    // A laptop's 1280x800 screen alone.
    const Screen laptop{{0, 0, 1280, 800}, {0, 0, 1280, 800}};
    const std::vector<Screen> one{laptop};
    const std::vector<Screen> two{kLeft, kRight};
    // Where the panel goes: `at`, less these parts of its width and height (with 1 its
    // right or bottom edge is at `at`; with 0.5 its centre).
    const struct {
        const char* name;
        std::vector<Screen> screens;
        const char* saved;
        Point at;
        Point lessPanel;
    } cases[] = {
        {"on the screen", one, "{100, 100}", {100, 100}, {0, 0}},
        {"half off: moved in", one, "{900, 500}", {1280, 800}, {1, 1}},
        {"a corner in view: moved in", one, "{1250, 780}", {1280, 800}, {1, 1}},
        {"off the top left: moved in", one, "{-200, -100}", {0, 0}, {0, 0}},
        {"under the top panel: moved below it", {kLeft}, "{300, 10}", {300, 40}, {0, 0}},
        {"wholly off: centred", one, "{1400, 100}", {640, 400}, {0.5, 0.5}},
        {"on the second screen", two, "{2500, 100}", {2500, 100}, {0, 0}},
        {"across the seam, mostly right: onto the right", two, "{1800, 300}", {1920, 300}, {0, 0}},
        {"across the seam, mostly left: onto the left", two, "{1500, 300}", {1920, 300}, {1, 0}},
        {"below the shorter screen's bottom: moved up", two, "{2500, 900}", {2500, 1024}, {0, 1}},
        {"under the shorter screen, on neither: centred on it", two, "{2500, 1050}", {2560, 512}, {0.5, 0.5}},
        {"beyond the right screen: centred on it", two, "{3300, 100}", {2560, 512}, {0.5, 0.5}},
        {"beyond the left screen: centred on it", two, "{-1000, 100}", {960, 560}, {0.5, 0.5}},
    };
    for (const auto& each : cases) {
        for (const FontSize fontSize : kAllFontSizes) {
            const Size size = paletteSize(fontSize);
            // The pointer is on the first screen, wherever the panel was.
            const std::optional<Point> topLeft =
                palettePosition({"Remember Last Position", each.saved, size, each.screens, {5, 5}});
            ASSERT_TRUE(topLeft) << each.name;
            // For lessPanel {1, 1} at {1280, 800}, a medium panel's expected top-left is {730,
            // 400}.
            const Point expected{each.at.x - each.lessPanel.x * size.width, each.at.y - each.lessPanel.y * size.height};
            EXPECT_EQ(*topLeft, expected) << each.name << ", " << rawValue(fontSize);
            // Checks the containment rule itself, apart from the exact expected point.
            EXPECT_TRUE(isWhollyOnAScreen(*topLeft, size, each.screens)) << each.name << ", " << rawValue(fontSize);
        }
    }
}

TEST(PalettePlacement, LogsWhereThePanelWentAndWhy) {
    TestEnvironment env;
    // With nothing saved, three lines are logged: the mode, the missing saved position and the
    // centring.
    palettePosition({"Remember Last Position", std::nullopt, paletteSize(FontSize::medium), {kLeft}, {}});
    EXPECT_EQ(env.logEntriesContaining("Position mode: Remember Last Position").size(), 1u);
    EXPECT_EQ(env.logEntriesContaining("No saved position found, using center").size(), 1u);
    EXPECT_EQ(env.logEntriesContaining("Positioned at center").size(), 1u);

    palettePosition({"Remember Last Position", "{300, 200}", paletteSize(FontSize::medium), {kLeft}, {}});
    EXPECT_EQ(env.logEntriesContaining("Loaded saved position: {300, 200}").size(), 1u);
    EXPECT_EQ(env.logEntriesContaining("Using saved window position: {300, 200}").size(), 1u);

    palettePosition({"Remember Last Position", "{5000, 200}", paletteSize(FontSize::medium), {kLeft}, {}});
    EXPECT_EQ(env.logEntriesContaining("Saved position {5000, 200} is on no screen").size(), 1u);
    // Two, because the first call above also fell back to the centre.
    EXPECT_EQ(env.logEntriesContaining("Positioned at center").size(), 2u);

    palettePosition({"Remember Last Position", "{1800, 900}", paletteSize(FontSize::medium), {kLeft}, {}});
    EXPECT_EQ(env.logEntriesContaining("Saved position {1800, 900} moved onto the screen").size(), 1u);
    // {1800, 900} with 550x400 overruns x 1920 and y 1080 (40 + 1040), so it becomes {1370, 680},
    // and the log names that moved point.
    EXPECT_EQ(env.logEntriesContaining("Using saved window position: {1370, 680}").size(), 1u);
}

}  // namespace
}  // namespace quorvel
