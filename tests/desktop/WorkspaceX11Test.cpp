#include <gtest/gtest.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <QWidget>
#include <memory>

#include "X11Display.h"
#include "X11Workspace.h"
#include "e2e/E2eHarness.h"

#include <X11/Xlib.h>

namespace quorvel {
namespace {

using e2e::TargetEditor;
using namespace std::chrono_literals;

// The editor's window as the workspace names it.
RunningApplication windowOf(const TargetEditor& editor, int window = 1) {
    RunningApplication application;
    application.window = editor.windowId(window);
    application.pid = editor.pid();
    return application;
}

class WorkspaceX11Test : public testing::Test {
protected:
    X11Workspace workspace;
};

TEST_F(WorkspaceX11Test, TheFrontApplicationOwnsTheActiveWindow) {
    TargetEditor editor;
    ASSERT_TRUE(editor.start());
    ASSERT_TRUE(editor.focus());

    const std::optional<RunningApplication> front = workspace.frontmostApplication();
    ASSERT_TRUE(front);
    EXPECT_EQ(front->window, editor.windowId());
    EXPECT_EQ(front->pid, editor.pid());
    EXPECT_EQ(front->identifier, "target_editor");
    EXPECT_EQ(front->name, "target_editor");
    EXPECT_TRUE(workspace.isActive(windowOf(editor)));
}

// Nothing on the desktop opens it: false, and no word from Qt on standard error (the
// test fails on any Qt warning) - the caller's alert says where the file is.
TEST_F(WorkspaceX11Test, AFileNothingCanOpenIsRefusedQuietly) {
    const QByteArray path = qgetenv("PATH");
    const QTemporaryDir emptyFolder;
    qputenv("PATH", emptyFolder.path().toLocal8Bit());
    EXPECT_FALSE(workspace.openUrl("file:///tmp/quorvel-nothing-opens-this.txt"));
    qputenv("PATH", path);
}

TEST_F(WorkspaceX11Test, ActivationBringsAnApplicationToTheFront) {
    TargetEditor first;
    TargetEditor second;
    ASSERT_TRUE(first.start());
    ASSERT_TRUE(second.start());
    ASSERT_TRUE(second.focus());
    ASSERT_FALSE(workspace.isActive(windowOf(first)));

    EXPECT_TRUE(workspace.activate(windowOf(first)));

    EXPECT_TRUE(waitUntil([&] { return workspace.isActive(windowOf(first)); }, 5s));
    EXPECT_EQ(e2e::activeWindow(), first.windowId());
}

TEST_F(WorkspaceX11Test, OfTwoWindowsOfOneApplicationTheOneThatWasActiveGetsTheFocusBack) {
    TargetEditor twoWindows;
    ASSERT_TRUE(twoWindows.start(2));
    ASSERT_TRUE(twoWindows.focus(2));
    const std::optional<RunningApplication> wasActive = workspace.frontmostApplication();
    ASSERT_TRUE(wasActive);
    ASSERT_EQ(wasActive->window, twoWindows.windowId(2));
    // The other window of the same application goes on top, then another application takes the focus.
    ASSERT_TRUE(twoWindows.focus(1));
    TargetEditor other;
    ASSERT_TRUE(other.start());
    ASSERT_TRUE(other.focus());
    EXPECT_FALSE(workspace.isActive(*wasActive)) << "another window of an application in front is not in front";

    EXPECT_TRUE(workspace.activate(*wasActive));

    EXPECT_TRUE(waitUntil([&] { return e2e::activeWindow() == twoWindows.windowId(2); }, 5s));
    EXPECT_TRUE(workspace.isActive(*wasActive));
    EXPECT_FALSE(workspace.isActive(windowOf(twoWindows, 1)));
}

// A query about a window that closed in the meantime fails on another connection
// (another adapter's); the next activation still goes through the window manager,
// which alone brings a minimised window back.
TEST_F(WorkspaceX11Test, AWindowThatVanishedMidQueryDoesNotHideTheWindowManager) {
    TargetEditor editor;
    ASSERT_TRUE(editor.start());
    ASSERT_TRUE(editor.focus());
    e2e::xdotool({"windowminimize", "--sync", QString::number(editor.windowId())});

    const X11Display otherConnection;
    ASSERT_TRUE(otherConnection);
    const Window vanished = e2e::closedWindow(otherConnection);
    XWindowAttributes attributes;
    EXPECT_FALSE(XGetWindowAttributes(otherConnection.get(), vanished, &attributes));

    EXPECT_TRUE(workspace.activate(windowOf(editor)));
    EXPECT_TRUE(waitUntil([&] { return workspace.isActive(windowOf(editor)); }, 5s));
}

TEST_F(WorkspaceX11Test, AnApplicationHasFinishedLaunchingWhileItRunsWithAWindow) {
    TargetEditor editor;
    ASSERT_TRUE(editor.start());
    ASSERT_TRUE(editor.focus());  // the window manager has taken the window on
    const RunningApplication application = windowOf(editor);
    EXPECT_TRUE(workspace.hasFinishedLaunching(application));

    editor.quit();
    // The server closes the window of a client that has gone as soon as it notices.
    EXPECT_TRUE(waitUntil([&] { return !workspace.hasFinishedLaunching(application); }, 5s));
    EXPECT_FALSE(workspace.activate(application));

    RunningApplication windowless;  // this test process shows no window
    windowless.pid = getpid();
    EXPECT_FALSE(workspace.hasFinishedLaunching(windowless));
    EXPECT_FALSE(workspace.activate(windowless));
}

TEST_F(WorkspaceX11Test, OurOwnWindowsReportOurIdentifierAndActivationComesAndGoes) {
    int activations = 0;
    int resignations = 0;
    const Connection activated = workspace.didBecomeActive.connect([&] { ++activations; });
    const Connection resigned = workspace.didResignActive.connect([&] { ++resignations; });

    QWidget window;
    window.show();
    const unsigned long ourWindow = window.winId();
    e2e::xdotool({"windowactivate", "--sync", QString::number(ourWindow)});
    ASSERT_TRUE(waitUntil([&] { return activations == 1; }, 5s));

    const std::optional<RunningApplication> front = workspace.frontmostApplication();
    ASSERT_TRUE(front);
    EXPECT_EQ(front->pid, getpid());
    EXPECT_EQ(front->identifier, workspace.ownIdentifier());

    TargetEditor editor;
    ASSERT_TRUE(editor.start());
    ASSERT_TRUE(editor.focus());
    EXPECT_TRUE(waitUntil([&] { return resignations == 1; }, 5s));
    EXPECT_EQ(activations, 1);
}

TEST_F(WorkspaceX11Test, NoFrontApplicationOnceTheActiveWindowIsGone) {
    TargetEditor editor;
    ASSERT_TRUE(editor.start());
    ASSERT_TRUE(editor.focus());
    ASSERT_TRUE(workspace.frontmostApplication());

    // The window manager may leave the vanished window named as the active one.
    editor.quit();

    EXPECT_TRUE(waitUntil([&] { return !workspace.frontmostApplication(); }, 5s));
}

// On a server without a window manager the focus tells the front application, and
// activation sets the focus itself.
class WorkspaceWithoutWindowManagerX11Test : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start());
        workspace = std::make_unique<X11Workspace>();
    }

    e2e::PrivateXServer server;
    std::unique_ptr<X11Workspace> workspace;
};

TEST_F(WorkspaceWithoutWindowManagerX11Test, TheFrontApplicationHoldsTheFocusAndActivationMovesIt) {
    TargetEditor first;
    ASSERT_TRUE(first.start());
    ASSERT_TRUE(waitUntil([&] { return workspace->isActive(windowOf(first)); }, 5s));
    EXPECT_EQ(workspace->frontmostApplication()->identifier, "target_editor");

    TargetEditor second;
    ASSERT_TRUE(second.start());
    ASSERT_TRUE(waitUntil([&] { return workspace->isActive(windowOf(second)); }, 5s));
    EXPECT_TRUE(workspace->hasFinishedLaunching(windowOf(first)));

    EXPECT_TRUE(workspace->activate(windowOf(first)));

    EXPECT_TRUE(waitUntil([&] { return workspace->isActive(windowOf(first)); }, 5s));
}

TEST_F(WorkspaceWithoutWindowManagerX11Test, AnApplicationThatQuitIsNeitherFrontNorActivatable) {
    TargetEditor editor;
    ASSERT_TRUE(editor.start());
    ASSERT_TRUE(waitUntil([&] { return workspace->isActive(windowOf(editor)); }, 5s));
    const RunningApplication application = windowOf(editor);

    editor.quit();

    EXPECT_TRUE(waitUntil([&] { return !workspace->frontmostApplication(); }, 5s));
    EXPECT_FALSE(workspace->hasFinishedLaunching(application));
    EXPECT_FALSE(workspace->activate(application));
}

}  // namespace
}  // namespace quorvel
