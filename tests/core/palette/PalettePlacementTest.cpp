#include "palette/PalettePlacement.h"

#include <gtest/gtest.h>

#include "fakes/TestEnvironment.h"
#include "palette/PaletteGeometry.h"

namespace quorvel {
namespace {

// A 1920x1080 screen with a 40-pixel panel at the top, and a 1280x1024 one to its right.
const Screen kLeft{{0, 0, 1920, 1080}, {0, 40, 1920, 1040}};
const Screen kRight{{1920, 0, 1280, 1024}, {1920, 0, 1280, 1024}};

TEST(PalettePointText, WritesAndReadsTheBracedForm) {
    EXPECT_EQ(pointText({100, 200}), "{100, 200}");
    EXPECT_EQ(pointText({-12.5, 0}), "{-12.5, 0}");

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
    for (const auto& each : cases) EXPECT_EQ(pointFromText(each.text), each.point) << each.text;
}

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

TEST(PalettePlacement, PlacesThePanelByModeSavedPointFontSizeAndScreens) {
    TestEnvironment env;
    const std::optional<std::string> none;
    const struct {
        const char* name;
        std::string mode;
        std::optional<std::string> saved;
        FontSize size;
        std::vector<Screen> screens;
        Point pointer;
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
        {"remembered, partly off screen",
         "Remember Last Position",
         "{1800, 900}",
         FontSize::extraLarge,
         {kLeft},
         {5, 5},
         Point{1800, 900}},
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
        const PlacementRequest request{each.mode, each.saved, paletteSize(each.size), each.screens, each.pointer};
        EXPECT_EQ(palettePosition(request), each.expected) << each.name;
    }
}

TEST(PalettePlacement, LogsWhereThePanelWentAndWhy) {
    TestEnvironment env;
    palettePosition({"Remember Last Position", std::nullopt, paletteSize(FontSize::medium), {kLeft}, {}});
    EXPECT_EQ(env.logEntriesContaining("Position mode: Remember Last Position").size(), 1u);
    EXPECT_EQ(env.logEntriesContaining("No saved position found, using center").size(), 1u);
    EXPECT_EQ(env.logEntriesContaining("Positioned at center").size(), 1u);

    palettePosition({"Remember Last Position", "{300, 200}", paletteSize(FontSize::medium), {kLeft}, {}});
    EXPECT_EQ(env.logEntriesContaining("Loaded saved position: {300, 200}").size(), 1u);
    EXPECT_EQ(env.logEntriesContaining("Using saved window position: {300, 200}").size(), 1u);

    palettePosition({"Remember Last Position", "{5000, 200}", paletteSize(FontSize::medium), {kLeft}, {}});
    EXPECT_EQ(env.logEntriesContaining("Saved position {5000, 200} is on no screen").size(), 1u);
    EXPECT_EQ(env.logEntriesContaining("No saved position found, using center").size(), 2u);
}

}  // namespace
}  // namespace quorvel
