// Controls of the settings window keep room around their content: buttons beside their
// titles, drop-downs of one row at one height, the log viewer's controls apart.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "QtAppearance.h"
#include "SettingsUiTestbed.h"
#include "foundation/LogService.h"
#include "settings/DebugSettingsTab.h"
#include "settings/GeneralSettingsTab.h"
#include "settings/RealLogViewer.h"
#include "settings/SettingsView.h"

namespace quorvel {
namespace {

// The fixture supplies the testbed's environment() and settings. Each test builds its tabs in the
// test body, after the fixture's members exist, so every tab is laid out under the installed
// style.
class ControlRoomTest : public testing::Test, protected SettingsUiTestbed {
protected:
    // Installs the application's style, as the program does at start.
    QtAppearance appearance;

    template <typename Widget = QWidget>
    static Widget& find(const QWidget& root, const char* identifier) {
        // findChild searches all descendants by object name. A missing widget throws logic_error
        // naming the identifier, rather than letting the test dereference null.
        auto* widget = root.findChild<Widget*>(identifier);
        if (!widget) throw std::logic_error(std::string("no ") + identifier);
        return *widget;
    }
    static void show(QWidget& widget) {
        // WA_DontShowOnScreen gives the widget real geometry and layout without an on-screen
        // window. It is resized to the settings window's width so the sizes match what that window
        // gives.
        widget.setAttribute(Qt::WA_DontShowOnScreen);
        widget.resize(SettingsView::kWidth, 600);
        widget.show();
    }
    // The gap from `left`'s trailing edge to `right`'s leading edge, in their parent.
    static int gap(const QWidget& left, const QWidget& right) {
        // Both points are mapped into the window's coordinates, so widgets in different nested
        // layouts can be compared. For example, left at x 20 with width 16 ends at 36; right
        // starting at 44 gives a gap of 8. A negative result means the two overlap.
        return right.mapTo(right.window(), QPoint()).x() - left.mapTo(left.window(), QPoint(left.width(), 0)).x();
    }
};

TEST_F(ControlRoomTest, ButtonsKeepRoomBesideTheirTitlesAndIcons) {
    GeneralSettingsTab general(environment());
    DebugSettingsTab debug(environment());
    // findChildren collects every push button in the debug tab, at any depth. The General tab's
    // restore button is then added by name.
    QList<QPushButton*> buttons = debug.findChildren<QPushButton*>();
    buttons << &find<QPushButton>(general, "restore-default-shortcut-button");
    // This guard makes sure the search really found the debug tab's buttons, so the loop cannot
    // pass with nothing to check.
    ASSERT_GT(buttons.size(), 10);
    for (QPushButton* button : buttons) {
        // Buttons without a title have no text to measure room against, so they are skipped.
        if (button->text().isEmpty()) continue;
        int content = button->fontMetrics().horizontalAdvance(button->text());
        // The icon's width plus 4 px between icon and text counts as content.
        if (!button->icon().isNull()) content += button->iconSize().width() + 4;
        // Half of the surplus is the room on each side. For example, a hint of 120 and content of
        // 90 gives 15, which passes the minimum of 10.
        EXPECT_GE((button->sizeHint().width() - content) / 2, 10) << button->objectName().toStdString();
    }
}

TEST_F(ControlRoomTest, TheMenuBarIconPickerIsAsHighAsThePositionPicker) {
    // The icon picker shows only while the menu bar icon is on, so the setting is turned on before
    // the tab is built.
    settings.showMenuBarIcon.set(true);
    GeneralSettingsTab general(environment());
    show(general);
    const auto& position = find<QComboBox>(general, "position-picker");
    const auto& icons = find<QComboBox>(general, "menu-bar-icon-picker");
    // The icon picker keeps its own hinted height and is neither stretched nor squeezed by the
    // layout.
    EXPECT_EQ(icons.height(), icons.sizeHint().height());
    EXPECT_GE(icons.height(), position.height());
}

TEST_F(ControlRoomTest, TheLogViewersControlsStandApart) {
    RealLogViewer viewer(LogService::shared());
    // Showing the viewer lays it out, so mapTo in gap() works on final geometry.
    viewer.show();
    // Each pair is passed in left-to-right order, as gap() expects, and must keep at least 6 px
    // apart.
    EXPECT_GE(gap(find(viewer, "log-search-symbol"), find(viewer, "log-search-field")), 6)
        << "magnifier and search field";
    EXPECT_GE(gap(find(viewer, "log-level-picker"), find(viewer, "log-clear-button")), 6) << "level and Clear";
    EXPECT_GE(gap(find(viewer, "log-clear-button"), find(viewer, "log-done-button")), 6) << "Clear and Done";
}

}  // namespace
}  // namespace quorvel
