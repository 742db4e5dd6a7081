/*
 * Tests the window controller that builds, shows, hides, replaces and places the palette panel
 * through the fake window layer. Each test builds a panel from a fresh view model, calls
 * showPalette and hidePalette, and advances the fake loop to run the fade timers. It then checks
 * visibility, alpha, scale, recorded animation durations and the controller's animation state. The
 * recording delegate counts the move notices and hide requests the controller sends back, and the
 * stored position preference links a drag to later placement.
 */
#include "palette/WindowController.h"

#include "PaletteFixture.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;
using Animation = WindowController::Animation;

// Counts each callback so tests can check how often the controller calls back.
class RecordingWindowDelegate final : public WindowControllerDelegate {
public:
    void windowControllerDidMovePalette() override { ++moves; }
    void windowControllerShouldHidePalette() override { ++hideRequests; }
    int moves = 0;
    int hideRequests = 0;
};

class WindowControllerTest : public PaletteFixture {
protected:
    // Each call builds a new panel with a new view model and returns the panel the fake layer now
    // reports.
    FakePalettePanel& createPanel() {
        windowController.createPaletteWindow(makeModel(), settings);
        return windows.panel();
    }

    FakePaletteWindows windows;
    RecordingWindowDelegate delegate;
    // Declared after windows and delegate, because members are built in declaration order and the
    // controller takes both at construction.
    WindowController windowController{&delegate, windows, env.preferences, env.loop};
};

// With no panel, neither call builds one, but hiding still writes its log line.
TEST_F(WindowControllerTest, ShowingOrHidingWithoutAPanelDoesNothing) {
    windowController.showPalette(settings);
    windowController.hidePalette(true);
    EXPECT_TRUE(windows.panels.empty());
    EXPECT_EQ(env.logEntriesContaining("Hiding palette").size(), 1u);
}

// A new panel starts invisible at alpha 0 and sized for the font setting.
TEST_F(WindowControllerTest, APanelIsBuiltHiddenAndTransparentWithTheSettingsSizeAndTheme) {
    settings.fontSizeString.set("Extra Large");
    settings.themeMode.set("Dark");
    FakePalettePanel& panel = createPanel();
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(panel.alpha(), 0);
    EXPECT_EQ(panel.size(), (Size{687.5, 500}));
    EXPECT_EQ(windows.styles.back().theme, ThemeMode::dark);

    // Unknown font and theme strings fall back to the medium 550x400 size and the automatic theme.
    settings.fontSizeString.set("Gigantic");
    settings.themeMode.set("Sepia");
    EXPECT_EQ(createPanel().size(), (Size{550, 400}));
    EXPECT_EQ(windows.styles.back().theme, ThemeMode::automatic);
    EXPECT_EQ(env.logEntriesContaining("Palette window created").size(), 2u);
}

// Show sets alpha to 1 over kShowDuration, and the showing state lasts until the 150 ms advance.
// Hide shrinks to kHiddenScale over kHiddenDuration and orders the panel out only at 100 ms.
TEST_F(WindowControllerTest, ShowFadesInOverAFrameAndHideFadesOutThenOrdersOut) {
    FakePalettePanel& panel = createPanel();
    windowController.showPalette(settings);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(panel.isKey());
    EXPECT_EQ(panel.position(), (Point{685, 360}));
    EXPECT_EQ(panel.alpha(), 1);
    EXPECT_EQ(panel.animations.back(), WindowController::kShowDuration);
    EXPECT_EQ(windowController.currentAnimation(), Animation::showing);
    env.loop.advance(150ms);
    EXPECT_EQ(windowController.currentAnimation(), Animation::none);

    windowController.hidePalette(true);
    EXPECT_EQ(panel.animations.back(), WindowController::kHideDuration);
    EXPECT_EQ(panel.scale(), WindowController::kHiddenScale);
    EXPECT_TRUE(panel.isVisible());
    env.loop.advance(99ms);
    EXPECT_TRUE(panel.isVisible());
    env.loop.advance(1ms);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(windowController.currentAnimation(), Animation::none);
}

// The hidden panel's release waits until the new panel's show duration has fully elapsed.
TEST_F(WindowControllerTest, AReplacedPanelGoesOnlyOnceTheNewOneHasFadedIn) {
    createPanel();
    windowController.showPalette(settings);
    windowController.hidePalette(false);
    createPanel();
    windowController.showPalette(settings);
    env.loop.advance(WindowController::kShowDuration - 1ms);
    EXPECT_EQ(windows.destroyedPanels(), 0);
    env.loop.advance(1ms);
    EXPECT_EQ(windows.destroyedPanels(), 1);
    EXPECT_TRUE(windows.panel().isVisible());
}

// The first create's panel is replaced and still waiting to be released; destroying the controller
// releases both panels.
TEST_F(WindowControllerTest, AReplacedPanelStillWaitingGoesWithTheController) {
    auto controller = std::make_unique<WindowController>(&delegate, windows, env.preferences, env.loop);
    controller->createPaletteWindow(makeModel(), settings);
    controller->createPaletteWindow(makeModel(), settings);
    controller.reset();
    EXPECT_EQ(windows.destroyedPanels(), 2);
    // Checks that the release scheduled for the replaced panel no longer runs.
    env.loop.advance(1s);  // the release that was due runs no more
}

TEST_F(WindowControllerTest, AReplacedPanelStillWaitingNoLongerFollowsTheSearch) {
    addPrompt("Alpha");
    createPanel();
    windowController.showPalette(settings);
    windowController.hidePalette(false);
    createPanel();
    windowController.showPalette(settings);
    // Exactly one search event shows that only the new view reacts to the shared search, not the
    // one waiting to be released.
    windowController.paletteView()->setSearchText("al");
    EXPECT_EQ(windows.destroyedPanels(), 0);
    EXPECT_EQ(env.capturedAnalyticsEvents("search_performed").size(), 1u);
}

// With a compositor, hide fades and the panel stays visible for now; without one it is ordered out
// at once. In both cases a show 50 ms later cancels the pending order-out, so the panel is still
// visible at alpha 1 after a second.
TEST_F(WindowControllerTest, AShowDuringAHideCancelsThePendingOrderOut) {
    for (const bool compositing : {true, false}) {
        windows.compositing = compositing;
        FakePalettePanel& panel = createPanel();
        windowController.showPalette(settings);
        env.loop.advance(200ms);
        windowController.hidePalette(true);
        EXPECT_EQ(panel.isVisible(), compositing) << "an opaque window goes at once";
        env.loop.advance(50ms);
        windowController.showPalette(settings);
        env.loop.advance(1s);
        EXPECT_TRUE(panel.isVisible()) << compositing;
        EXPECT_EQ(panel.alpha(), 1);
    }
}

// Alpha jumps with a 0 ms animation, yet the showing state still lasts 150 ms and the hiding state
// 100 ms.
TEST_F(WindowControllerTest, WithoutACompositorShowAndHideAreImmediateButTheStatesStillRun) {
    windows.compositing = false;
    FakePalettePanel& panel = createPanel();
    windowController.showPalette(settings);
    EXPECT_EQ(panel.alpha(), 1);
    EXPECT_EQ(panel.animations.back(), 0ms);
    EXPECT_EQ(windowController.currentAnimation(), Animation::showing);
    env.loop.advance(150ms);

    windowController.hidePalette(true);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(panel.animations.back(), 0ms);
    EXPECT_EQ(windowController.currentAnimation(), Animation::hiding);
    env.loop.advance(100ms);
    EXPECT_EQ(windowController.currentAnimation(), Animation::none);
}

// With animations off, alpha and scale are 1 at once and no animation state is entered. Hiding
// leaves alpha at 0.
TEST_F(WindowControllerTest, WithAnimationsOffThePanelShowsAndGoesAtOnce) {
    settings.enableAnimations.set(false);
    FakePalettePanel& panel = createPanel();
    windowController.showPalette(settings);
    EXPECT_EQ(panel.alpha(), 1);
    EXPECT_EQ(panel.scale(), 1);
    EXPECT_EQ(windowController.currentAnimation(), Animation::none);
    windowController.hidePalette(false);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(panel.alpha(), 0);
    EXPECT_EQ(windowController.currentAnimation(), Animation::none);
}

// Showing an already visible panel keeps its dragged place and makes it key again. It does not
// appear again, so focusSearchField stays silent.
TEST_F(WindowControllerTest, AVisiblePanelShownAgainKeepsItsPlaceAndDoesNotAppearAgain) {
    FakePalettePanel& panel = createPanel();
    windowController.showPalette(settings);
    env.loop.advance(1s);
    panel.dragTo({10, 20});
    panel.loseFocus();
    int appearances = 0;
    Connection counting = windowController.paletteView()->focusSearchField.connect([&] { ++appearances; });
    windowController.showPalette(settings);
    EXPECT_EQ(panel.position(), (Point{10, 20}));
    EXPECT_TRUE(panel.isKey());
    EXPECT_EQ(appearances, 0);
}

// A drag writes "{300, 200}" under the position preference, notifies the delegate once and logs
// it. The next show ignores that point while the mode is centre, and uses it once the mode is
// Remember Last Position.
TEST_F(WindowControllerTest, DraggingStoresThePositionWhichTheRememberSettingUsesNextTime) {
    createPanel();
    windowController.showPalette(settings);
    windows.panel().dragTo({300, 200});
    EXPECT_EQ(env.preferences.string("PaletteWindowPosition"), "{300, 200}");
    EXPECT_EQ(delegate.moves, 1);
    EXPECT_EQ(env.logEntriesContaining("Saved window position: {300, 200}").size(), 1u);
    windowController.hidePalette(false);

    createPanel();
    windowController.showPalette(settings);
    EXPECT_EQ(windows.panel().position(), (Point{685, 360})) << "the setting still says centre";
    windowController.hidePalette(false);

    settings.defaultPosition.set("Remember Last Position");
    createPanel();
    windowController.showPalette(settings);
    EXPECT_EQ(windows.panel().position(), (Point{300, 200}));
}

// {1800, 900} is moved onto the screen at {1370, 680}, but the stored text stays unchanged until a
// real drag overwrites it.
TEST_F(WindowControllerTest, APanelMovedOntoTheScreenLeavesTheRememberedPlaceUntilTheUserMovesIt) {
    settings.defaultPosition.set("Remember Last Position");
    env.preferences.set(AppSettings::paletteWindowPositionKey, std::string("{1800, 900}"));
    FakePalettePanel& panel = createPanel();
    windowController.showPalette(settings);
    EXPECT_EQ(panel.position(), (Point{1370, 680}));
    EXPECT_EQ(env.preferences.string(AppSettings::paletteWindowPositionKey), "{1800, 900}");
    panel.dragTo({1000, 600});
    EXPECT_EQ(env.preferences.string(AppSettings::paletteWindowPositionKey), "{1000, 600}");
}

TEST_F(WindowControllerTest, LosingTheFocusAsksToHideOnlyWhileHideOnClickOutsideIsOn) {
    FakePalettePanel& panel = createPanel();
    windowController.showPalette(settings);
    settings.hideOnClickOutside.set(false);
    panel.loseFocus();
    EXPECT_EQ(delegate.hideRequests, 0);

    settings.hideOnClickOutside.set(true);
    windowController.showPalette(settings);
    panel.loseFocus();
    EXPECT_EQ(delegate.hideRequests, 1);
    EXPECT_EQ(env.logEntriesContaining("Palette window resigned key, hiding due to hideOnClickOutside setting").size(),
              1u);

    // The focus leaving a palette that is going away is no click outside.
    windowController.showPalette(settings);
    // Focus lost during the hide fade, and again after the panel is gone, sends no further
    // request.
    windowController.hidePalette(true);
    panel.loseFocus();
    env.loop.advance(1s);
    panel.loseFocus();
    EXPECT_EQ(delegate.hideRequests, 1);
}

}  // namespace
}  // namespace quorvel
