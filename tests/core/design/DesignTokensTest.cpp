/*
 * Checks the design tokens: how window lengths and text sizes scale with the font size, the
 * metrics of each group box style, and dynamic colours resolved per appearance.
 */
#include <gtest/gtest.h>

#include "design/DesignTokens.h"

namespace quorvel {
namespace {

using namespace DesignTokens;

TEST(DesignTokensTest, TextAndWindowSizesFollowTheFontSize) {
    struct Case {
        FontSize size;
        double paletteWidth, paletteHeight, header, label, content;
    };
    // The palette frame and the editor's 28-point header, 11-point labels and 13-point content.
    const Case cases[] = {
        {FontSize::small, 522.5, 380, 23.8, 9.35, 11.05},
        {FontSize::medium, 550, 400, 28, 11, 13},
        {FontSize::large, 605, 440, 32.2, 12.65, 14.95},
        {FontSize::extraLarge, 687.5, 500, 36.4, 14.3, 16.9},
    };
    // Window lengths scale by 0.95, 1, 1.1 and 1.25 from small to extra large (550 gives 522.5,
    // 550, 605, 687.5), while text sizes scale by 0.85, 1, 1.15 and 1.3 (28 gives 23.8, 28, 32.2,
    // 36.4).
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.size));
        EXPECT_DOUBLE_EQ(scaledWindowLength(paletteBaseWidth, c.size), c.paletteWidth);
        EXPECT_DOUBLE_EQ(scaledWindowLength(paletteBaseHeight, c.size), c.paletteHeight);
        // Text sizes are compared within 1e-9, while window lengths must match as exact doubles.
        EXPECT_NEAR(scaledTextSize(28, c.size), c.header, 1e-9);
        EXPECT_NEAR(scaledTextSize(11, c.size), c.label, 1e-9);
        EXPECT_NEAR(scaledTextSize(13, c.size), c.content, 1e-9);
    }
}

TEST(DesignTokensTest, OnlyTheLastSectionIsPaddedAllRoundWithAGapBelow) {
    // The plain style is the one used for the last section: padded on all sides and followed by a
    // gap.
    const GroupBoxMetrics last = groupBoxMetrics(GroupBoxStyle::plain);
    EXPECT_EQ(last.paddingTop, 16);
    EXPECT_EQ(last.paddingTrailing, 16);
    EXPECT_EQ(last.gapBelow, 20);
    EXPECT_FALSE(last.hasDivider);

    const GroupBoxMetrics other = groupBoxMetrics(GroupBoxStyle::withDivider);
    EXPECT_EQ(other.paddingTop, 0);  // the label sits flush with the top of the background
    EXPECT_EQ(other.paddingTrailing, 0);
    EXPECT_EQ(other.gapBelow, 0);
    EXPECT_TRUE(other.hasDivider);
    EXPECT_EQ(other.dividerTopPadding, 10);
    // These metrics are the same for both styles.
    for (const GroupBoxMetrics& both : {last, other}) {
        EXPECT_EQ(both.paddingBottom, 16);
        EXPECT_EQ(both.paddingLeading, 8);
        EXPECT_EQ(both.labelBottomSpacing, 16);
        EXPECT_EQ(both.contentLeadingInset, 8);
        EXPECT_EQ(both.cornerRadius, 8);
    }
}

TEST(DesignTokensTest, DynamicColoursResolvePerAppearance) {
    // The flag passed to resolved picks the appearance; the primary text colour's red is 0 for one
    // and 255 for the other.
    EXPECT_EQ(primaryTextColor.resolved(false).red, 0);
    EXPECT_EQ(primaryTextColor.resolved(true).red, 255);
    EXPECT_EQ(materialColor(Material::popover).resolved(true).red, 40);
}

}  // namespace
}  // namespace quorvel
