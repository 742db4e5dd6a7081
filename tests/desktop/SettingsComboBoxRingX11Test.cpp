// The settings window as the program opens it, on a real X server under a window manager,
// its combo boxes worked with keys the X server delivers: the drop-down list is a window of
// its own there, which takes the keyboard and gives it back as it closes.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFocusFrame>
#include <QScreen>
#include <QTest>
#include <vector>

#include "QtAppearance.h"
#include "Screenshot.h"
#include "e2e/E2eHarness.h"
#include "settings/SettingsView.h"
#include "shell/QtAppWindows.h"
#include "shell/WindowManagementService.h"
#include "support/QtPolling.h"
#include "ui/settings/SettingsUiTestbed.h"

namespace quorvel {
namespace {

using e2e::xdotool;
using namespace std::chrono_literals;
using Style = Appearance::Style;

constexpr auto kKeyHandledWithin = 5s;
// Far more than the stops of any settings tab.
constexpr int kMostTabPresses = 60;

class SettingsComboBoxRingX11Test : public testing::Test {
protected:
    ~SettingsComboBoxRingX11Test() override { appearance.setStyle(Style::system); }

    QWidget& settingsWindow() const { return *appWindows.settingsWindow(); }
    template <typename Control>
    Control* control(const char* name) const {
        return settingsWindow().findChild<Control*>(name);
    }

    // Presses Tab until `target` has the keyboard focus; false when it never came.
    bool tabTo(QWidget& target) const {
        for (int press = 0; press < kMostTabPresses && QApplication::focusWidget() != &target; ++press) {
            QWidget* before = QApplication::focusWidget();
            xdotool({"key", "Tab"});
            if (!waitUntil([&] { return QApplication::focusWidget() != before; }, kKeyHandledWithin)) return false;
        }
        return QApplication::focusWidget() == &target;
    }

    // Whether the window, as the X server holds it, has the ring just left of `control`.
    bool ringedOnScreen(const QWidget& control, const QString& screenshot) const {
        const QImage image = settingsWindow().screen()->grabWindow(settingsWindow().winId()).toImage();
        image.save(screenshotPath(screenshot));
        const QPoint leftEdge = control.mapTo(&settingsWindow(), QPoint(0, control.height() / 2));
        return image.pixelColor(leftEdge - QPoint(1, 0)) == focusRingColor(QApplication::palette());
    }

    QtAppearance appearance;
    SettingsUiTestbed bed;
    QtAppWindows appWindows{[this] { return std::make_unique<SettingsView>(bed.environment()); },
                            [](PromptEditorRequest) { return QtAppWindows::Editor{}; }};
    WindowManagementService windows{appWindows, bed.settings};
};

// Space opens the list, an arrow key moves in it, and Return chooses (or Escape closes it): the combo
// box keeps the keyboard and its ring, in each appearance.
TEST_F(SettingsComboBoxRingX11Test, AComboBoxKeepsItsRingAfterAChoiceInItsListByKeyboard) {
    const struct {
        const char* what;
        const char* tab;
        const char* comboBox;
        const char* closingKey;
    } cases[] = {
        {"menu-bar-icon-chosen", "general-settings-tab", "menu-bar-icon-picker", "Return"},
        {"menu-bar-icon-list-closed", "general-settings-tab", "menu-bar-icon-picker", "Escape"},
        {"sort-order-chosen", "organization-settings-tab", "sort-order-picker", "Return"},
    };
    windows.showSettingsWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&settingsWindow()));
    for (const Style style : {Style::light, Style::dark}) {
        const QString appearanceName = style == Style::light ? "light" : "dark";
        appearance.setStyle(style);
        for (const auto& each : cases) {
            SCOPED_TRACE(each.what + (" in " + appearanceName).toStdString());
            // A tab is built as it is first shown.
            QTest::mouseClick(control<QAbstractButton>(each.tab), Qt::LeftButton);
            auto* comboBox = control<QComboBox>(each.comboBox);
            ASSERT_NE(comboBox, nullptr);
            ASSERT_TRUE(tabTo(*comboBox));
            const int chosenBefore = comboBox->currentIndex();

            xdotool({"key", "space"});
            ASSERT_TRUE(waitUntil([] { return QApplication::activePopupWidget() != nullptr; }, kKeyHandledWithin));
            const char* toAnother = chosenBefore + 1 < comboBox->count() ? "Down" : "Up";
            xdotool({"key", "--delay", "100", toAnother, each.closingKey});
            // The window has the X server's focus back from the list's window.
            ASSERT_TRUE(waitUntil(
                [&] {
                    return !QApplication::activePopupWidget() &&
                           QGuiApplication::focusWindow() == settingsWindow().windowHandle();
                },
                kKeyHandledWithin));
            EXPECT_EQ(comboBox->currentIndex() != chosenBefore, each.closingKey == std::string("Return"));

            EXPECT_EQ(QApplication::focusWidget(), comboBox);
            const auto* ring = settingsWindow().findChild<QFocusFrame*>();
            EXPECT_TRUE(ring && ring->widget() == comboBox && ring->isVisible()) << "no ring around the combo box";
            EXPECT_TRUE(
                ringedOnScreen(*comboBox, QString("settings-combo-box-ring-%1-%2").arg(each.what, appearanceName)))
                << "the ring is not drawn";
        }
    }
}

}  // namespace
}  // namespace quorvel
