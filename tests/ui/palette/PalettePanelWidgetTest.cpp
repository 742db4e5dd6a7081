#include "palette/PalettePanelWidget.h"

#include <gtest/gtest.h>

#include "TranslucentBackground.h"
#include "fakes/PaletteTestbed.h"

namespace quorvel {
namespace {

TEST(PalettePanelWidgetTest, IsTranslucentWithACompositorAndOtherwiseOpaqueWithRoundedCorners) {
    PaletteTestbed testbed;
    const auto model =
        testbed.makeModel({[](const Prompt&) {}, [] {}, [] {}}, [](const KeyboardShortcut&) { return std::string(); });
    for (const bool compositing : {false, true}) {
        PalettePanelWidget panel(*model, QSize(550, 400), false, compositing);
        panel.setAttribute(Qt::WA_DontShowOnScreen);
        panel.show();
        const auto* background = panel.findChild<TranslucentBackground*>();
        ASSERT_NE(background, nullptr);
        EXPECT_EQ(background->geometry(), panel.rect());
        EXPECT_EQ(background->isTranslucent(), compositing);
        const QRegion mask = panel.mask();
        if (compositing) {
            EXPECT_TRUE(mask.isEmpty());
        } else {
            EXPECT_FALSE(mask.contains(QPoint(0, 0)));
            EXPECT_FALSE(mask.contains(QPoint(549, 399)));
            EXPECT_TRUE(mask.contains(QPoint(275, 200)));
        }
    }
}

}  // namespace
}  // namespace quorvel
