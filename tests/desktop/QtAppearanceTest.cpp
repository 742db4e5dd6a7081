/*
 * Tests how QtAppearance maps the light, dark and system styles onto the application palette. On
 * whichever side the desktop already is, light or dark, that style and system both keep the
 * desktop's own colours, and only the opposite style swaps in a palette of the adapter's own. Dark
 * and light are judged by the lightness of the window, text and base colours, and the fixture
 * restores the starting palette after each test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>

#include "QtAppearance.h"

namespace quorvel {
namespace {

// QColor lightness runs from 0 to 255, so 128 splits dark from light; all three roles must agree.
bool looksDark(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() < 128 && palette.color(QPalette::Text).lightness() > 128 &&
           palette.color(QPalette::Base).lightness() < 128;
}

bool looksLight(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() > 128 && palette.color(QPalette::Text).lightness() < 128 &&
           palette.color(QPalette::Base).lightness() > 128;
}

// Every colour of the desktop's palette but the selection's, which the adapter always makes
// white on the accent fill.
bool hasDesktopColours(const QPalette& palette, const QPalette& desktop) {
    // Checks every role in all three colour groups, so a change to any group, even disabled, fails
    // the match.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto each = static_cast<QPalette::ColorRole>(role);
            if (each == QPalette::Highlight || each == QPalette::HighlightedText) continue;
            if (palette.color(group, each) != desktop.color(group, each)) return false;
        }
    }
    return true;
}

class QtAppearanceTest : public testing::Test {
protected:
    // Captured when the fixture is built, before any test has changed the application palette.
    const QPalette original = QApplication::palette();
    // Restores the palette so one test's style changes never leak into the next.
    ~QtAppearanceTest() override { QApplication::setPalette(original); }
};

TEST_F(QtAppearanceTest, OnALightDesktopDarkIsOursAndLightAndSystemAreTheDesktops) {
    // This test depends on the environment starting with a light palette.
    ASSERT_TRUE(looksLight(original));
    QtAppearance appearance;
    EXPECT_FALSE(appearance.desktopIsDark());

    appearance.setStyle(Appearance::Style::dark);
    EXPECT_TRUE(looksDark(QApplication::palette()));
    appearance.setStyle(Appearance::Style::light);
    EXPECT_TRUE(hasDesktopColours(QApplication::palette(), original));
    // Switching to dark first makes the later system check prove the desktop colours come back
    // rather than merely stay.
    appearance.setStyle(Appearance::Style::dark);
    appearance.setStyle(Appearance::Style::system);
    EXPECT_TRUE(hasDesktopColours(QApplication::palette(), original));
}

TEST_F(QtAppearanceTest, OnADarkDesktopLightIsOursAndDarkAndSystemAreTheDesktops) {
    // A palette built from one dark colour; the assert checks that Qt's derived roles really look
    // dark before relying on them.
    QPalette desktop(QColor(40, 40, 40));
    ASSERT_TRUE(looksDark(desktop));
    QApplication::setPalette(desktop);
    // Compared against the palette the application holds after setPalette, not against the one
    // built above.
    const QPalette darkDesktop = QApplication::palette();
    QtAppearance appearance;
    EXPECT_TRUE(appearance.desktopIsDark());

    appearance.setStyle(Appearance::Style::light);
    EXPECT_TRUE(looksLight(QApplication::palette()));
    appearance.setStyle(Appearance::Style::dark);
    EXPECT_TRUE(hasDesktopColours(QApplication::palette(), darkDesktop));
    appearance.setStyle(Appearance::Style::light);
    appearance.setStyle(Appearance::Style::system);
    EXPECT_TRUE(hasDesktopColours(QApplication::palette(), darkDesktop));
}

}  // namespace
}  // namespace quorvel
