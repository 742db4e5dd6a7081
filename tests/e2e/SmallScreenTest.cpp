// The windows of the real program on a screen smaller than they are: a 1024x600 Xvfb of
// its own with openbox, in Dark at Extra Large. Each window keeps its size and opens with
// the top-left corner of its frame, the title bar, on the screen: centred across, at the
// top, moved in no further than needed.
#include <gtest/gtest.h>

#include <QJsonObject>
#include <QRect>
#include <cstdlib>

#include "E2eHarness.h"

// After Qt's headers, which the X11 macros would break.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "X11Ewmh.h"

namespace quorvel::e2e {
namespace {

constexpr auto kShownWithin = 10s;
constexpr int kPressAttempts = 8;

// The visible window of that exact title; 0 while there is none.
unsigned long windowTitled(const QString& title) {
    const CommandResult found = runCommand("xdotool", {"search", "--onlyvisible", "--name", "^" + title + "$"});
    return found.output.trimmed().split('\n').first().toULong();
}

// The part of the screen that windows may use, as the window manager publishes it.
QRect availableArea() {
    const X11Display display;
    Display* x = display.get();
    const std::vector<unsigned long> area =
        ewmh::cardinalProperty(x, DefaultRootWindow(x), "_NET_WORKAREA", XA_CARDINAL);
    if (area.size() < 4) return {};
    return QRect(int(area[0]), int(area[1]), int(area[2]), int(area[3]));
}

struct Placement {
    QRect client;  // the window's own area
    QRect frame;   // with the window manager's title bar and borders
};

// Where the window manager put `window` and its frame.
Placement placementOf(unsigned long window) {
    const X11Display display;
    Display* x = display.get();
    XWindowAttributes attributes{};
    int rootX = 0, rootY = 0;
    Window child = None;
    const bool read = display.checked([&] {
        XGetWindowAttributes(x, window, &attributes);
        XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, &rootX, &rootY, &child);
    });
    if (!read) return {};
    std::vector<unsigned long> extents = ewmh::cardinalProperty(x, window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    extents.resize(4);  // left, right, top, bottom: none without a frame
    const QRect client(rootX, rootY, attributes.width, attributes.height);
    return {client, client.adjusted(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]))};
}

class SmallScreenTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(server.startWindowManager());
        // The work area is a root window property of its own, apart from the desktop that
        // startWindowManager waits for.
        ASSERT_TRUE(waitUntil([] { return availableArea() == kArea; }, kShownWithin));
    }

    // Starts the program in Dark at Extra Large, onboarding done unless `firstLaunch`.
    void startQuorvel(bool firstLaunch = false) {
        if (!firstLaunch) quorvel.seedPreferences("[]");
        quorvel.seedSettings({{"themeMode", "Dark"}, {"fontSize", "Extra Large"}});
        ASSERT_TRUE(quorvel.start());
    }

    // Opens the settings window as a second launch does.
    void openSettings() {
        ASSERT_TRUE(quorvel.waitUntilRunning());
        QuorvelProcess second;
        second.shareConfigurationWith(quorvel);
        ASSERT_TRUE(second.start());
        ASSERT_EQ(second.waitForExit(), 0);
        ASSERT_TRUE(
            waitUntil([] { return settingsWindow() != 0 && activeWindow() == settingsWindow(); }, kShownWithin));
    }

    // Waits for the window titled `title`, then checks that it has `size` and that its frame,
    // taller than the screen, opened at the top with its left edge on the screen; answers
    // the frame.
    static QRect expectOpenedAtTheTop(const QString& title, QSize size) {
        unsigned long window = 0;
        EXPECT_TRUE(waitUntil([&] { return (window = windowTitled(title)) != 0 && isViewable(window); }, kShownWithin))
            << title.toStdString();
        const Placement placement = placementOf(window);
        EXPECT_EQ(placement.client.size(), size);
        EXPECT_GT(placement.frame.height(), kArea.height());
        EXPECT_EQ(placement.frame.top(), kArea.top()) << "frame " << placement.frame.y();
        EXPECT_GE(placement.frame.left(), kArea.left()) << "frame " << placement.frame.x();
        return placement.frame;
    }

    // As far from the left edge of the screen as from the right, give or take a pixel.
    static void expectCentredAcross(const QRect& frame) {
        const int left = frame.left() - kArea.left(), right = kArea.right() - frame.right();
        EXPECT_LE(std::abs(left - right), 1) << "frame " << frame.x() << " wide " << frame.width();
    }

    // The whole screen: no panel takes a part.
    static constexpr QRect kArea{0, 0, 1024, 600};
    PrivateXServer server{"1024x600x24"};
    QuorvelProcess quorvel;
};

TEST_F(SmallScreenTest, TheOnboardingOpensAtTheTopOfTheScreen) {
    startQuorvel(true);
    expectCentredAcross(expectOpenedAtTheTop("Welcome to Quorvel", {920, 740}));
}

TEST_F(SmallScreenTest, TheSettingsWindowOpensWithItsTitleBarOnTheScreen) {
    startQuorvel();
    openSettings();
    expectCentredAcross(expectOpenedAtTheTop("Quorvel Settings", {900, 650}));
}

TEST_F(SmallScreenTest, TheLogViewerOpensWithItsTitleBarOnTheScreen) {
    startQuorvel();
    openSettings();
    // The Debug tab, then its View Logs button.
    clickSettingsTab(3);
    xdotool({"key", "--delay", "40", "Tab", "Tab", "Tab", "Tab", "space"});
    // A dialog of the settings window, which Qt keeps on the screen itself.
    expectOpenedAtTheTop("Debug Logs", {800, 600});
}

TEST_F(SmallScreenTest, ThePromptEditorOpensWithItsTitleBarOnTheScreen) {
    startQuorvel();
    ASSERT_TRUE(quorvel.waitUntilRunning());
    // New Prompt in the palette; until the program has installed its key monitors a press of
    // the palette's shortcut goes unnoticed.
    for (int attempt = 0; attempt < kPressAttempts && windowName(activeWindow()) != kPaletteTitle; ++attempt) {
        xdotool({"key", "ctrl+shift+period"});
        waitUntil([] { return windowName(activeWindow()) == kPaletteTitle; }, 3s);
    }
    ASSERT_EQ(windowName(activeWindow()), kPaletteTitle);
    xdotool({"key", "ctrl+n"});
    expectCentredAcross(expectOpenedAtTheTop("Edit Prompt", {625, 688}));
}

}  // namespace
}  // namespace quorvel::e2e
