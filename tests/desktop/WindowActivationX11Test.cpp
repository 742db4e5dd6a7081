#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QRect>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "X11Display.h"
#include "X11Windows.h"
#include "e2e/E2eHarness.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include "X11Ewmh.h"

namespace quorvel {
namespace {

using e2e::TargetEditor;
using namespace std::chrono_literals;

// A panel with a text field, as the palette is built.
struct Panel {
    QWidget window;
    QLineEdit* field = new QLineEdit(&window);

    Panel() {
        field->setObjectName("search-field");
        (new QVBoxLayout(&window))->addWidget(field);
        window.resize(300, 80);
        makeFloatingPanel(window);
    }
};

// The time of the user's last key press in `window`, as its toolkit recorded it.
unsigned long lastUserTimeOf(const X11Display& display, unsigned long window) {
    const auto holder = ewmh::cardinalProperty(display.get(), window, "_NET_WM_USER_TIME_WINDOW", XA_WINDOW);
    const unsigned long timeWindow = holder.empty() ? window : holder.front();
    const auto time = ewmh::cardinalProperty(display.get(), timeWindow, "_NET_WM_USER_TIME", XA_CARDINAL);
    return time.empty() ? 0 : time.front();
}

std::vector<std::string> statesOf(const X11Display& display, unsigned long window) {
    std::vector<std::string> names;
    for (const unsigned long atom : ewmh::cardinalProperty(display.get(), window, "_NET_WM_STATE", XA_ATOM)) {
        char* name = XGetAtomName(display.get(), atom);
        names.emplace_back(name);
        XFree(name);
    }
    return names;
}

bool hasPanelStates(const X11Display& display, unsigned long window) {
    const std::vector<std::string> states = statesOf(display, window);
    const auto has = [&](const char* state) { return std::ranges::count(states, state) == 1; };
    // On every desktop: a sticky state, or the desktop 0xFFFFFFFF (openbox has no sticky state).
    const auto desktop = ewmh::cardinalProperty(display.get(), window, "_NET_WM_DESKTOP", XA_CARDINAL);
    const bool everyDesktop =
        has("_NET_WM_STATE_STICKY") || (!desktop.empty() && static_cast<std::uint32_t>(desktop.front()) == 0xFFFFFFFF);
    return everyDesktop && has("_NET_WM_STATE_ABOVE") && has("_NET_WM_STATE_SKIP_TASKBAR") &&
           has("_NET_WM_STATE_SKIP_PAGER");
}

class WindowActivationX11Test : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(editor.start()); }

    // Brings the editor to the front and types into it; answers the time of that key press.
    unsigned long keyPressInEditor() {
        const unsigned long before = lastUserTimeOf(display, editor.windowId());
        EXPECT_TRUE(editor.focus());
        e2e::xdotool({"type", "--window", QString::number(editor.windowId()), "x"});
        EXPECT_TRUE(waitUntil([&] { return lastUserTimeOf(display, editor.windowId()) != before; }, 5s));
        return lastUserTimeOf(display, editor.windowId());
    }

    bool panelHasTheFocus(const Panel& panel) {
        return waitUntil(
            [&] {
                return e2e::activeWindow() == panel.window.winId() && QApplication::focusWidget() == panel.field &&
                       panel.window.isActiveWindow();
            },
            5s);
    }

    X11Display display;
    TargetEditor editor;
};

TEST_F(WindowActivationX11Test, APanelShownForAKeyPressTakesTheFocusWithoutAClick) {
    Panel panel;
    const unsigned long keyTime = keyPressInEditor();
    showAndActivate(panel.window, keyTime);

    ASSERT_TRUE(panelHasTheFocus(panel));
    // What a window manager stricter than openbox weighs against the user's last input elsewhere.
    EXPECT_EQ(lastUserTimeOf(display, panel.window.winId()), keyTime);
    e2e::xdotool({"type", "abc"});
    EXPECT_TRUE(waitUntil([&] { return panel.field->text() == "abc"; }, 5s));
}

TEST_F(WindowActivationX11Test, WithoutAKnownKeyTimeQtActivatesTheWindow) {
    Panel panel;
    ASSERT_TRUE(editor.focus());
    showAndActivate(panel.window, 0);
    EXPECT_TRUE(panelHasTheFocus(panel));
}

TEST_F(WindowActivationX11Test, APanelStaysAboveOnEveryDesktopOutOfTaskbarAndPagerAtEveryShow) {
    Panel panel;
    showAndActivate(panel.window, keyPressInEditor());
    ASSERT_TRUE(panelHasTheFocus(panel));
    EXPECT_TRUE(waitUntil([&] { return hasPanelStates(display, panel.window.winId()); }, 5s))
        << testing::PrintToString(statesOf(display, panel.window.winId()));
    EXPECT_TRUE(panel.window.windowFlags().testFlag(Qt::FramelessWindowHint));

    // Shown again, the same window keeps its hints. Whether openbox also gives it the focus
    // again is not asserted: it refuses that second activation under our test server, and the
    // palette builds a new panel for every opening.
    panel.window.hide();
    showAndActivate(panel.window, keyPressInEditor());
    ASSERT_TRUE(waitUntil([&] { return panel.window.isVisible(); }, 5s));
    EXPECT_TRUE(waitUntil([&] { return hasPanelStates(display, panel.window.winId()); }, 5s))
        << testing::PrintToString(statesOf(display, panel.window.winId()));
}

TEST(InputAreaX11Test, PointerInputIsTakenOnlyInsideTheInputArea) {
    QWidget window;
    window.resize(200, 100);
    window.show();
    setInputArea(window, QRect(20, 10, 160, 70));
    X11Display display;
    int count = 0;
    int ordering = 0;
    XRectangle* input = XShapeGetRectangles(display.get(), window.winId(), ShapeInput, &count, &ordering);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(QRect(input->x, input->y, input->width, input->height), QRect(20, 10, 160, 70));
    XFree(input);
}

TEST(CompositorX11Test, ACompositorIsTheOwnerOfTheCompositingSelection) {
    EXPECT_FALSE(compositorRunning());  // the test server runs openbox, which does not composite

    // Play a compositing manager: own _NET_WM_CM_S<screen> from a connection of our own.
    X11Display compositor;
    Display* x = compositor.get();
    const Window owner = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
    const std::string selection = "_NET_WM_CM_S" + std::to_string(DefaultScreen(x));
    ASSERT_TRUE(compositor.checked(
        [&] { XSetSelectionOwner(x, XInternAtom(x, selection.c_str(), False), owner, CurrentTime); }));
    EXPECT_TRUE(compositorRunning());

    ASSERT_TRUE(compositor.checked([&] { XDestroyWindow(x, owner); }));
    EXPECT_FALSE(compositorRunning());
}

}  // namespace
}  // namespace quorvel
