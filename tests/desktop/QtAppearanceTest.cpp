#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>

#include "QtAppearance.h"

namespace quorvel {
namespace {

bool looksDark(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() < 128 && palette.color(QPalette::Text).lightness() > 128 &&
           palette.color(QPalette::Base).lightness() < 128;
}

bool looksLight(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() > 128 && palette.color(QPalette::Text).lightness() < 128 &&
           palette.color(QPalette::Base).lightness() > 128;
}

class QtAppearanceTest : public testing::Test {
protected:
    const QPalette original = QApplication::palette();
    ~QtAppearanceTest() override { QApplication::setPalette(original); }
};

TEST_F(QtAppearanceTest, OnALightDesktopDarkIsOursAndLightAndSystemAreTheDesktops) {
    ASSERT_TRUE(looksLight(original));
    QtAppearance appearance;
    EXPECT_FALSE(appearance.desktopIsDark());

    appearance.setStyle(Appearance::Style::dark);
    EXPECT_TRUE(looksDark(QApplication::palette()));
    appearance.setStyle(Appearance::Style::light);
    EXPECT_EQ(QApplication::palette(), original);
    appearance.setStyle(Appearance::Style::dark);
    appearance.setStyle(Appearance::Style::system);
    EXPECT_EQ(QApplication::palette(), original);
}

TEST_F(QtAppearanceTest, OnADarkDesktopLightIsOursAndDarkAndSystemAreTheDesktops) {
    QPalette desktop(QColor(40, 40, 40));
    ASSERT_TRUE(looksDark(desktop));
    QApplication::setPalette(desktop);
    const QPalette darkDesktop = QApplication::palette();
    QtAppearance appearance;
    EXPECT_TRUE(appearance.desktopIsDark());

    appearance.setStyle(Appearance::Style::light);
    EXPECT_TRUE(looksLight(QApplication::palette()));
    appearance.setStyle(Appearance::Style::dark);
    EXPECT_EQ(QApplication::palette(), darkDesktop);
    appearance.setStyle(Appearance::Style::light);
    appearance.setStyle(Appearance::Style::system);
    EXPECT_EQ(QApplication::palette(), darkDesktop);
}

}  // namespace
}  // namespace quorvel
