/*
 * Tests the settings view hosted as the shell hosts it: SettingsWindow lays one SettingsView flush
 * inside a plain window and finds tab buttons by their identifiers from kSettingsTabs. The tests
 * check the bar's sizes, order, labels and centring, that a click or key selects a tab and
 * replaces its page with a newly built one, and that tab and page survive closing and reopening.
 */
#include "settings/SettingsView.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include "settings/SettingsUiTestbed.h"

namespace quorvel {
namespace {

// The settings window as the shell hosts it: one window around one SettingsView.
struct SettingsWindow {
    // Declared before view, so the testbed whose environment the view points into is built first
    // and destroyed last.
    SettingsUiTestbed bed;
    QWidget window;
    // The window is the view's Qt parent and deletes it; nothing else frees it.
    SettingsView* view = new SettingsView(bed.environment(), &window);

    SettingsWindow() {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        // Lets the window be shown, so widgets lay out and report visible, without appearing on
        // screen.
        window.setAttribute(Qt::WA_DontShowOnScreen);
        window.show();
    }

    QAbstractButton& button(const char* identifier) {
        auto* found = view->findChild<QAbstractButton*>(identifier);
        if (!found) throw std::logic_error(std::string("no ") + identifier);
        return *found;
    }
    std::vector<std::string> checkedButtons() {
        std::vector<std::string> checked;
        // Walks the tabs in kSettingsTabs order, so the result lists checked identifiers in bar
        // order; the tests expect exactly one.
        for (const SettingsTabInfo& info : kSettingsTabs) {
            if (button(info.identifier).isChecked()) checked.emplace_back(info.identifier);
        }
        return checked;
    }
};

TEST(SettingsViewTest, FourTabButtonsInOrderWithGeneralSelected) {
    SettingsWindow settings;
    EXPECT_EQ(settings.view->size(), QSize(900, 650));
    // Starts at -1 so the first button passes at x 0; each later button must start past the
    // previous one's right edge.
    int previousRight = -1;
    for (const SettingsTabInfo& info : kSettingsTabs) {
        SCOPED_TRACE(info.identifier);
        QAbstractButton& button = settings.button(info.identifier);
        EXPECT_EQ(button.size(), QSize(80, 50));
        EXPECT_EQ(button.text(), info.title);
        EXPECT_EQ(button.accessibleName().toStdString(), settingsTabAccessibilityLabel(info));
        EXPECT_GT(button.x(), previousRight);
        previousRight = button.geometry().right();
    }
    // The buttons sit in the middle of the bar.
    const int left = settings.button("general-settings-tab").x();
    // geometry().right() is x + width - 1, so the right gap is 899 minus the last right edge; an
    // edge at 619 gives 280, putting the first button at x 280, within 1.
    EXPECT_NEAR(left, 900 - 1 - previousRight, 1);
    EXPECT_EQ(settings.view->selectedTab(), SettingsTab::general);
    EXPECT_EQ(settings.checkedButtons(), std::vector<std::string>{"general-settings-tab"});
}

TEST(SettingsViewTest, AClickAnywhereInAButtonBuildsItsTabAfreshAndDropsTheOneLeft) {
    SettingsWindow settings;
    // QPointer turns null once its widget is deleted, which is how the test sees the old page
    // destroyed.
    QPointer<QWidget> generalPage = settings.view->currentPage();

    // The corner of the frame, away from the symbol and the title.
    QTest::mouseClick(&settings.button("debug-settings-tab"), Qt::LeftButton, {}, QPoint(2, 47));
    QApplication::processEvents();
    EXPECT_EQ(settings.view->selectedTab(), SettingsTab::debug);
    EXPECT_EQ(settings.checkedButtons(), std::vector<std::string>{"debug-settings-tab"});
    EXPECT_TRUE(generalPage.isNull());
    QPointer<QWidget> debugPage = settings.view->currentPage();
    ASSERT_FALSE(debugPage.isNull());
    EXPECT_TRUE(debugPage->isVisible());

    // The tab shown: nothing changes.
    QTest::mouseClick(&settings.button("debug-settings-tab"), Qt::LeftButton);
    EXPECT_EQ(settings.view->currentPage(), debugPage.data());
    EXPECT_EQ(settings.checkedButtons(), std::vector<std::string>{"debug-settings-tab"});

    QTest::mouseClick(&settings.button("general-settings-tab"), Qt::LeftButton);
    EXPECT_TRUE(debugPage.isNull());
    EXPECT_NE(settings.view->currentPage(), nullptr);
    EXPECT_EQ(settings.view->selectedTab(), SettingsTab::general);
}

TEST(SettingsViewTest, TheArrowKeysMoveAlongTheTabButtonsChoosingEachTab) {
    SettingsWindow settings;
    // Shown for real (offscreen), so that it can become the active window.
    settings.window.hide();
    settings.window.setAttribute(Qt::WA_DontShowOnScreen, false);
    settings.window.show();
    settings.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&settings.window));
    // Selection starts from general, so two Right presses land on quickSlots, with organization
    // between.
    settings.button("general-settings-tab").setFocus(Qt::TabFocusReason);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(settings.view->selectedTab(), SettingsTab::quickSlots);
    // Focus follows the chosen button, so each keyClick sent to focusWidget reaches the newly
    // selected one.
    EXPECT_EQ(QApplication::focusWidget(), &settings.button("quickslots-settings-tab"));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    EXPECT_EQ(settings.view->selectedTab(), SettingsTab::organization);
    EXPECT_EQ(settings.checkedButtons(), std::vector<std::string>{"organization-settings-tab"});
}

// A button of the bar can have the focus without being chosen: held down with the
// pointer, then let go outside it.
TEST(SettingsViewTest, ReturnOrEnterOnAFocusedTabButtonChoosesItsTab) {
    // A fresh window for each key, so the second key is not tested against a tab the first already
    // chose.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        SettingsWindow settings;
        settings.button("debug-settings-tab").setFocus(Qt::MouseFocusReason);
        QTest::keyClick(&settings.button("debug-settings-tab"), key);
        EXPECT_EQ(settings.view->selectedTab(), SettingsTab::debug) << (key == Qt::Key_Return ? "Return" : "Enter");
    }
}

TEST(SettingsViewTest, TheWindowKeepsItsTabAfterCloseAndReopen) {
    SettingsWindow settings;
    QTest::mouseClick(&settings.button("quickslots-settings-tab"), Qt::LeftButton);
    QWidget* page = settings.view->currentPage();

    settings.window.close();
    // close only hides this widget, so show brings back the same view and page.
    settings.window.show();

    EXPECT_EQ(settings.view->selectedTab(), SettingsTab::quickSlots);
    EXPECT_EQ(settings.checkedButtons(), std::vector<std::string>{"quickslots-settings-tab"});
    EXPECT_EQ(settings.view->currentPage(), page);
    EXPECT_TRUE(page->isVisible());
}

}  // namespace
}  // namespace quorvel
