/*
 * Checks that QtAppWindows builds the settings window and the floating editor panel from the
 * parameters given, keeps a single editor in the panel, and deletes the panel's widget once its
 * handle is dropped. The fixture gives QtAppWindows two factories. One makes a page named
 * "settings-view". The other makes a fixed-size line edit named "editor", whose unsaved-changes
 * answer reads the fixture's `changed` flag. Tests flush deferred deletes before counting children
 * or checking deletion, so that objects queued for deletion are gone.
 */
#include "shell/QtAppWindows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QWindow>

#include "fakes/FakeUuidSource.h"

namespace quorvel {
namespace {

class AppWindowsTest : public ::testing::Test {
protected:
    // Wraps a prompt titled `title`, with a fresh id from the fake source, into an editor request
    // at medium font size; the editor factory below reads only the title.
    PromptEditorRequest request(const std::string& title) {
        Prompt prompt(uuids, uuids.newUuid(), title, "text", {}, std::nullopt,
                      Enhancement::standard(PlacementMode::cursor), false, false, std::nullopt, Date{}, Date{}, 0, {}, 0);
        return PromptEditorRequest{prompt, {}, FontSize::medium, nullptr, nullptr};
    }

    FakeUuidSource uuids;
    bool changed = false;
    // Declared after `uuids` and `changed`, so both exist when it is built. The editor factory
    // captures `this` and reads `changed` on every call, so a test can flip the answer after the
    // editor is shown.
    QtAppWindows windows{[] {
                             auto page = std::make_unique<QWidget>();
                             page->setObjectName("settings-view");
                             return page;
                         },
                         [this](PromptEditorRequest shown) {
                             auto editor = std::make_unique<QLineEdit>(QString::fromStdString(shown.prompt.title));
                             editor->setObjectName("editor");
                             editor->setFixedSize(500, 640);  // taller than the panel was made
                             return QtAppWindows::Editor{std::move(editor), [this] { return changed; }};
                         }};
};

TEST_F(AppWindowsTest, TheSettingsWindowHasItsTitleAFixedSizeAndTheSettingsView) {
    // Minimum and maximum size both equal the 900 by 650 given, so the window cannot be resized.
    auto window = windows.createSettingsWindow(WindowParameters{"Quorvel Settings", {900, 650}, false, false});
    QWidget& widget = *windows.settingsWindow();
    EXPECT_EQ(widget.windowTitle(), "Quorvel Settings");
    EXPECT_EQ(widget.minimumSize(), QSize(900, 650));
    EXPECT_EQ(widget.maximumSize(), QSize(900, 650));
    EXPECT_NE(widget.findChild<QWidget*>("settings-view"), nullptr);

    // Showing the window and then closing it from the widget must hide it, while QtAppWindows
    // still hands it out.
    window->bringToFront();
    EXPECT_TRUE(window->isVisible());
    widget.close();  // the title-bar button
    EXPECT_FALSE(window->isVisible());
    EXPECT_NE(windows.settingsWindow(), nullptr) << "closing only hides it";
}

TEST_F(AppWindowsTest, TheEditorPanelFloatsHoldsOneEditorAndIsDeletedWhenDropped) {
    auto panel = windows.createEditorPanel(WindowParameters{"Edit Prompt", {550, 605}, true, true});
    // A QPointer lets the test see the widget's deletion after the panel handle is reset.
    QPointer<QWidget> widget = windows.editorPanel();
    EXPECT_EQ(widget->size(), QSize(550, 605));
    EXPECT_TRUE(widget->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    panel->showEditor(request("First"));
    panel->showEditor(request("Second"));
    // Deferred deletes run before counting, so only the editor still in the panel is found: the
    // second request replaced the first.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto editors = widget->findChildren<QLineEdit*>("editor");
    ASSERT_EQ(editors.size(), 1);
    EXPECT_EQ(editors[0]->text(), "Second");
    // The editor is fixed at 640 high but the panel was made 605, so the panel must have grown to
    // fit it.
    EXPECT_GE(widget->height(), 640) << "the panel fits the editor";
    EXPECT_FALSE(panel->hasUnsavedChanges());
    changed = true;
    EXPECT_TRUE(panel->hasUnsavedChanges());

    panel->bringToFront();
    // Dropping the handle hides the panel at once; the widget itself goes only when deferred
    // deletes run.
    panel.reset();
    EXPECT_FALSE(widget->isVisible());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(widget.isNull());
}

// The window of a shown panel stays on screen while a new editor replaces the old one: one
// that went away for a moment would lose the activation asked for meanwhile.
TEST_F(AppWindowsTest, AShownPanelStaysOnScreenWhileItsEditorIsReplaced) {
    auto panel = windows.createEditorPanel(WindowParameters{"Edit Prompt", {550, 605}, true, true});
    panel->showEditor(request("First"));
    panel->bringToFront();
    QWidget& widget = *windows.editorPanel();
    ASSERT_TRUE(widget.windowHandle()->isVisible());
    int hidden = 0;
    // Counts each time the native window turns invisible; replacing the editor must not hide it
    // even once.
    QObject::connect(widget.windowHandle(), &QWindow::visibleChanged, &widget, [&](bool visible) {
        if (!visible) ++hidden;
    });

    panel->showEditor(request("Second"));
    EXPECT_EQ(hidden, 0);
    EXPECT_GE(widget.height(), 640) << "the panel fits the new editor at once";
}

}  // namespace
}  // namespace quorvel
