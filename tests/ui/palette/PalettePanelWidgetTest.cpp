/*
 * Checks the palette panel window with and without a compositor. With one, the window is larger
 * than the panel and has no mask; its translucent background sits at the requested panel rectangle
 * and a soft shadow falls around it. Without one, the window is exactly the panel's size and a
 * mask clips it to rounded corners. In both cases, the size and position the panel reports and
 * accepts are those of the background rectangle, not the window.
 */
#include "palette/PalettePanelWidget.h"

#include <gtest/gtest.h>

#include <QImage>

#include "TranslucentBackground.h"
#include "fakes/PaletteTestbed.h"

namespace quorvel {
namespace {

// The window drawn on a transparent image: what a compositing manager blends.
QImage rendered(QWidget& window) {
    // Premultiplied ARGB filled with transparent, so any pixel the render leaves untouched reads
    // as alpha 0.
    QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Without DrawWindowBackground the window's own background fill is skipped, so only what the
    // widget and its children paint reaches the image.
    window.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

TEST(PalettePanelWidgetTest, IsTranslucentWithAShadowWithACompositorAndOtherwiseOpaqueWithRoundedCorners) {
    PaletteTestbed testbed;
    const auto model =
        testbed.makeModel({[](const Prompt&) {}, [] {}, [] {}}, [](const KeyboardShortcut&) { return std::string(); });
    for (const bool compositing : {false, true}) {
        SCOPED_TRACE(compositing ? "compositing" : "opaque");
        PalettePanelWidget panel(*model, QSize(550, 400), false, compositing);
        panel.setAttribute(Qt::WA_DontShowOnScreen);
        panel.show();
        // Placement sees the panel itself, wherever its shadow reaches.
        EXPECT_EQ(panel.panelSize(), QSize(550, 400));
        panel.movePanelTo(QPoint(100, 80));
        EXPECT_EQ(panel.panelPosition(), QPoint(100, 80));
        const auto* background = panel.findChild<TranslucentBackground*>();
        ASSERT_NE(background, nullptr);
        EXPECT_EQ(QRect(background->mapToGlobal(QPoint(0, 0)), background->size()), QRect(100, 80, 550, 400));
        EXPECT_EQ(background->isTranslucent(), compositing);

        const QRect area = background->geometry();
        if (compositing) {
            EXPECT_TRUE(panel.mask().isEmpty());
            // Darker below the panel than above it, as from a light above; none at the window's edge.
            const QImage image = rendered(panel);
            const int middle = area.center().x();
            // These pixels lie four pixels outside the background's top and bottom edges, on its
            // vertical centre line.
            EXPECT_GT(qAlpha(image.pixel(middle, area.bottom() + 4)), qAlpha(image.pixel(middle, area.top() - 4)));
            EXPECT_GT(qAlpha(image.pixel(middle, area.top() - 4)), 0);
            // The shadow has faded to nothing by the window's last row and its left column.
            EXPECT_EQ(qAlpha(image.pixel(middle, panel.height() - 1)), 0);
            EXPECT_EQ(qAlpha(image.pixel(0, panel.height() / 2)), 0);
        } else {
            EXPECT_EQ(panel.size(), QSize(550, 400));
            const QRegion mask = panel.mask();
            // The mask drops the corner pixels of the 550 by 400 window but keeps its centre.
            EXPECT_FALSE(mask.contains(QPoint(0, 0)));
            EXPECT_FALSE(mask.contains(QPoint(549, 399)));
            EXPECT_TRUE(mask.contains(QPoint(275, 200)));
        }
    }
}

}  // namespace
}  // namespace quorvel
