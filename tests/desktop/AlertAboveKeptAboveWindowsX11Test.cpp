// The settings window's alerts and sheets on a real X server under a window manager, while
// the editor panel, which floats above other windows, lies over the settings window and the
// settings window has the keyboard. Each opens over the settings window and above the panel.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "QtAlerts.h"
#include "core/library/LibraryTestSupport.h"
#include "e2e/E2eHarness.h"
#include "editor/PromptEditorView.h"
#include "settings/SettingsView.h"
#include "shell/QtAppWindows.h"
#include "support/QtPolling.h"
#include "ui/settings/SettingsUiTestbed.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;

// Upper bound for each wait on the window manager or on a dialog.
constexpr auto kShownWithin = 5s;

// How a dialog lay once it had the keyboard.
struct Seen {
    // Top-level window of the dialog's parent, which should be the settings window.
    QWidget* window = nullptr;
    // Whether the dialog was last in the X stacking order, that is, above every other window
    // including the floating panel.
    bool onTop = false;
};

class AlertAboveKeptAboveWindowsX11Test : public testing::Test {
protected:
    // Sets up the stacking the test needs. The two windows are moved so they overlap. The panel is
    // raised first and must be exposed. The settings window is raised next and must take the
    // keyboard, so it is active while the floating panel still lies over it.
    AlertAboveKeptAboveWindowsX11Test() {
        environment.alerts = &alerts;
        panel = windows.createEditorPanel(WindowParameters{"Edit Prompt", {550, 605}, true, true});
        panel->showEditor(PromptEditorRequest{makePrompt(bed.env, "Panel", "text"),
                                              {},
                                              FontSize::medium,
                                              [](const Prompt&) { return std::nullopt; },
                                              [] {}});
        settings = windows.createSettingsWindow(WindowParameters{"Quorvel Settings", {600, 700}, false, false});
        windows.settingsWindow()->move(100, 40);
        windows.editorPanel()->move(150, 100);
        panel->bringToFront();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(windows.editorPanel()));
        settings->bringToFront();
        EXPECT_TRUE(QTest::qWaitForWindowActive(windows.settingsWindow()));
    }

    // Clicks the named button in the settings window, then drains the app loop and Qt's events so
    // that whatever the click started has happened; a missing button fails the test and returns
    // from this helper.
    void click(const char* name) {
        auto* button = windows.settingsWindow()->findChild<QAbstractButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        bed.env.loop.runUntilIdle();
        QApplication::processEvents();
    }

    // Once a dialog has the keyboard, notes how the window manager stacked it, and closes it.
    void closeTheDialogOnceShown() {
        // Polls every 10 ms until the active window is a dialog, rescheduling itself each time;
        // the timer is tied to the settings window, so it does not fire once that window is gone.
        QTimer::singleShot(10, windows.settingsWindow(), [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeWindow());
            if (!dialog) return closeTheDialogOnceShown();
            const unsigned long id = dialog->winId();
            // Waits until the window manager has placed the dialog in the stacking order exactly
            // once before reading where it lies.
            waitUntil([&] { return std::ranges::count(e2e::stackingOrder(), id) == 1; }, kShownWithin);
            seen = Seen{dialog->parentWidget()->window(), e2e::stackingOrder().back() == id};
            // Rejecting closes the dialog, so the next case starts with only the two windows.
            dialog->reject();
        });
    }

    SettingsUiTestbed bed;
    SettingsEnvironment environment = bed.environment();
    QtAlerts alerts;
    // Two factories: one makes the settings content, the other makes the editor widget for a
    // request, paired with a callback that always returns false.
    QtAppWindows windows{[this] { return std::make_unique<SettingsView>(environment); },
                         [this](PromptEditorRequest request) {
                             auto* editor = new PromptEditorView(request.prompt, {}, request.fontSize, bed.env.uuids,
                                                                 request.onSave, request.onCancel);
                             return QtAppWindows::Editor{std::unique_ptr<QWidget>(editor), [] { return false; }};
                         }};
    std::unique_ptr<EditorPanel> panel;
    std::unique_ptr<HostedWindow> settings;
    std::optional<Seen> seen;
};

TEST_F(AlertAboveKeptAboveWindowsX11Test, EachOpensOverTheSettingsWindowAboveTheFloatingPanel) {
    const struct {
        const char* dialog;
        const char* tab;
        std::vector<const char*> clicks;
    } cases[] = {
        {"Delete Category", "organization-settings-tab", {"category-entry-Work", "delete-category-button"}},
        {"Add Category", "organization-settings-tab", {"add-category-button"}},
        {"Keyboard Shortcut Status", "debug-settings-tab", {"shortcut-status-button"}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.dialog);
        seen.reset();
        click(each.tab);
        for (const char* name : each.clicks) {
            // The watcher is armed just before the last click, the one that opens the dialog, so
            // it is already polling while that dialog is shown; the pointers compare equal because
            // name is copied from the list.
            if (name == each.clicks.back()) closeTheDialogOnceShown();
            click(name);
        }
        // Fails the case if no dialog was seen within the bound.
        ASSERT_TRUE(waitUntil([&] { return seen.has_value(); }, kShownWithin));
        EXPECT_EQ(seen->window, windows.settingsWindow()) << "belongs to the settings window";
        EXPECT_TRUE(seen->onTop) << "above the floating panel";
        // Lets the rejection settle, then waits for the settings window to take the keyboard back,
        // the state the next case starts from.
        bed.env.loop.runUntilIdle();
        ASSERT_TRUE(QTest::qWaitForWindowActive(windows.settingsWindow()));
    }
}

}  // namespace
}  // namespace quorvel
