/*
 * Drives the General settings tab on the testbed's fakes. It checks what each control writes to
 * preferences, what the tab shows after settings change elsewhere, palette shortcut recording, the
 * saved-position row, and the update check with its timeout. The fixture builds one tab per test,
 * shown off screen at the settings window's width, and counts every shortcuts-changed notification
 * posted after the tab is built. Helpers find widgets by object name, click SegmentedPicker
 * segments at the centre of their rects, and read label text or visibility relative to the tab.
 */
#include "settings/GeneralSettingsTab.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <functional>

#include "Screenshot.h"
#include "common/NotificationCenter.h"
#include "settings/SegmentedPicker.h"
#include "settings/SettingsUiTestbed.h"
#include "settings/SettingsView.h"
#include "settings/ShortcutFieldView.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;

// These are raw key codes for the fake key capture. The tests expect Command, Option and P to be
// shown as "Ctrl", "Alt" and "P".
constexpr std::uint16_t kKeyP = 35, kCommand = 55, kOption = 58;

// The table cases drive the tab through these helpers.
class GeneralSettingsTabTest : public testing::Test {
public:
    GeneralSettingsTabTest() {
        tab.setAttribute(Qt::WA_DontShowOnScreen);
        tab.resize(SettingsView::kWidth, 600);
        tab.show();
    }

    template <typename Widget = QWidget>
    Widget& find(const char* identifier) {
        auto* widget = tab.findChild<Widget*>(identifier);
        if (!widget) throw std::logic_error(std::string("no ") + identifier);
        return *widget;
    }
    void choose(const char* picker, int segment) {
        auto& control = find<SegmentedPicker>(picker);
        // The click lands at the centre of the segment, so the picker's own mouse handling makes
        // the choice rather than a setter.
        QTest::mouseClick(&control, Qt::LeftButton, {}, control.segmentRect(segment).center());
    }
    QString text(const char* identifier) { return find<QLabel>(identifier).text(); }
    // isVisibleTo(&tab) judges visibility relative to the tab, so hidden rows read as hidden even
    // though the tab itself is never on screen.
    bool shown(const char* identifier) { return find(identifier).isVisibleTo(&tab); }

    // Members initialize in declaration order. The bed exists before the tab is built from its
    // environment, and the observer connects only after the tab is constructed. Any post made
    // while the tab is being built is therefore not counted.
    SettingsUiTestbed bed;
    GeneralSettingsTab tab{bed.environment()};
    int shortcutsChangedPosts = 0;
    Connection postObserver = NotificationCenter::defaultCenter().addObserver(
        kShortcutsChangedNotification, [this](const Notification&) { ++shortcutsChangedPosts; });
};

TEST_F(GeneralSettingsTabTest, EachControlWritesItsSettingAtOnce) {
    struct Case {
        const char* identifier;
        std::function<void(GeneralSettingsTabTest&)> use;
        const char* key;
        PreferenceValue stored;
    };
    // All cases run in order on one tab, and each builds on the state left by the ones before it.
    // The menu-bar-icon-picker case must come before the toggle case that hides that picker. Theme
    // segment 1 stores "Dark" and font-size segment 3 stores "Extra Large". Key_Down moves each
    // combo box one entry from its starting row.
    const Case cases[] = {
        {"theme-picker", [](GeneralSettingsTabTest& t) { t.choose("theme-picker", 1); }, AppSettings::themeModeKey,
         std::string("Dark")},
        {"font-size-picker", [](GeneralSettingsTabTest& t) { t.choose("font-size-picker", 3); },
         AppSettings::fontSizeKey, std::string("Extra Large")},
        {"position-picker",
         [](GeneralSettingsTabTest& t) { QTest::keyClick(&t.find<QComboBox>("position-picker"), Qt::Key_Down); },
         AppSettings::defaultPositionKey, std::string("Top Center")},
        {"menu-bar-icon-picker",
         [](GeneralSettingsTabTest& t) { QTest::keyClick(&t.find<QComboBox>("menu-bar-icon-picker"), Qt::Key_Down); },
         AppSettings::menuBarIconKey, std::string("rectangle.and.text.magnifyingglass")},
        {"hide-on-click-outside-toggle",
         [](GeneralSettingsTabTest& t) { t.find<QCheckBox>("hide-on-click-outside-toggle").click(); },
         AppSettings::hideOnClickOutsideKey, false},
        {"animations-toggle", [](GeneralSettingsTabTest& t) { t.find<QCheckBox>("animations-toggle").click(); },
         AppSettings::enableAnimationsKey, false},
        {"menu-bar-icon-toggle", [](GeneralSettingsTabTest& t) { t.find<QCheckBox>("menu-bar-icon-toggle").click(); },
         AppSettings::showMenuBarIconKey, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier);
        c.use(*this);
        // Each value is read right after its action, without running the loop, so every write has
        // to happen synchronously.
        EXPECT_EQ(bed.env.preferences.value(c.key), c.stored);
    }
    // Choosing Dark also reaches the appearance, and the last style it applied must be dark.
    EXPECT_EQ(bed.appearance.applied.back(), Appearance::Style::dark);
    // Across all seven changes exactly one theme_changed event and exactly one setting_changed
    // event are captured.
    EXPECT_EQ(bed.env.capturedAnalyticsEvents("theme_changed").size(), 1u);
    EXPECT_EQ(bed.env.capturedAnalyticsEvents("setting_changed").size(), 1u);
    // The icon's picker goes with the icon.
    EXPECT_FALSE(shown("menu-bar-icon-picker"));
    // None of these controls touches shortcuts, so no shortcuts-changed notification may be
    // posted.
    EXPECT_EQ(shortcutsChangedPosts, 0);
}

TEST_F(GeneralSettingsTabTest, RefreshingFromAChangeMadeElsewhereWritesNothingBack) {
    std::vector<std::string> writes;
    // Every preferences change signal appends a record here. The list is cleared after setup, so
    // only writes caused by the tab's refresh remain.
    Connection watching = bed.env.preferences.changed.connect([&] { writes.emplace_back("preferences"); });
    bed.settings.themeMode.set("Light");
    bed.settings.fontSizeString.set("Small");
    bed.settings.defaultPosition.set("Remember Last Position");
    bed.settings.showMenuBarIcon.set(false);
    bed.settings.hideOnClickOutside.set(false);
    bed.settings.setShortcut(ShortcutAction::showPalette, KeyboardShortcut(kKeyP, kCommandModifier | kOptionModifier));
    // The setup changes themselves produce writes and analytics events. Running the loop and
    // waiting out the hand-over delay flushes them before eventsSent is taken as the baseline.
    bed.env.loop.runUntilIdle();
    bed.env.loop.advance(AnalyticsService::handOverDelay);
    const std::size_t eventsSent = bed.env.analyticsClient.captured.size();
    writes.clear();

    // The tab shows every change ...
    EXPECT_EQ(find<SegmentedPicker>("theme-picker").selected(), 0);
    EXPECT_EQ(find<SegmentedPicker>("font-size-picker").selected(), 0);
    // "Remember Last Position" is the third entry, index 2, of the position picker.
    EXPECT_EQ(find<QComboBox>("position-picker").currentIndex(), 2);
    EXPECT_FALSE(find<QCheckBox>("menu-bar-icon-toggle").isChecked());
    EXPECT_FALSE(find<QCheckBox>("hide-on-click-outside-toggle").isChecked());
    EXPECT_FALSE(shown("menu-bar-icon-picker"));
    // The Command modifier is displayed as "Ctrl" and the Option modifier as "Alt".
    EXPECT_EQ(find<ShortcutFieldView>("palette-shortcut-field").displayedText(), "Ctrl+Alt+P");

    // ... and writes none of it back, sends no event and posts nothing.
    bed.env.loop.runUntilIdle();
    EXPECT_TRUE(writes.empty());
    bed.env.loop.advance(AnalyticsService::handOverDelay);
    EXPECT_EQ(bed.env.analyticsClient.captured.size(), eventsSent);
    EXPECT_EQ(shortcutsChangedPosts, 0);
}

TEST_F(GeneralSettingsTabTest, StoredTextsThatNameNoChoiceSelectNothingOrTheDefault) {
    bed.settings.themeMode.set("Sepia");
    bed.settings.defaultPosition.set("Bottom");
    bed.settings.menuBarIcon.set("star");
    bed.settings.fontSizeString.set("Huge");

    // A theme or position text that names no choice selects nothing, giving -1. An unknown icon
    // falls back to "Speech Bubble", and an unknown font size falls back to segment 1.
    EXPECT_EQ(find<SegmentedPicker>("theme-picker").selected(), -1);
    EXPECT_EQ(find<QComboBox>("position-picker").currentIndex(), -1);
    EXPECT_EQ(find<QComboBox>("menu-bar-icon-picker").currentText(), "Speech Bubble");
    EXPECT_EQ(find<SegmentedPicker>("font-size-picker").selected(), 1);
}

TEST_F(GeneralSettingsTabTest, TheShortcutFieldRecordsThePaletteShortcutAndRestoreDefaultPutsItBack) {
    auto& field = find<ShortcutFieldView>("palette-shortcut-field");
    // This is the palette shortcut shown before anything is recorded.
    EXPECT_EQ(field.displayedText(), "Ctrl+Shift+.");
    QTest::mouseClick(&field, Qt::LeftButton);
    // Command and Option are pressed first and stay down. The recording is taken when P is
    // released.
    for (const std::uint16_t key : {kCommand, kOption, kKeyP}) bed.keyCapture.press(key);
    bed.keyCapture.release(kKeyP);

    EXPECT_EQ(field.displayedText(), "Ctrl+Alt+P");
    EXPECT_EQ(bed.settings.shortcuts.get().at(ShortcutAction::showPalette).keyCode(), kKeyP);
    // Each finished recording posts once. This one also stores P as the palette shortcut's key.
    EXPECT_EQ(shortcutsChangedPosts, 1);

    // A combination without Ctrl, Alt or Super is refused: the field shows the stored one again.
    QTest::mouseClick(&field, Qt::LeftButton);
    bed.keyCapture.press(kKeyP);
    bed.keyCapture.release(kKeyP);
    EXPECT_EQ(field.displayedText(), "Ctrl+Alt+P");
    // The refused attempt changes nothing that is stored, yet it still posts, which brings the
    // count to 2.
    EXPECT_EQ(shortcutsChangedPosts, 2);

    find<QAbstractButton>("restore-default-shortcut-button").click();
    EXPECT_EQ(field.displayedText(), "Ctrl+Shift+.");
    // Restoring the default posts a third time.
    EXPECT_EQ(shortcutsChangedPosts, 3);
}

TEST_F(GeneralSettingsTabTest, TheSavedPositionRowShowsOnlyWithASavedPositionAndClearAsksFirst) {
    EXPECT_FALSE(shown("clear-position-button"));
    bed.settings.savedWindowPosition.set("{10, 20}");
    ASSERT_TRUE(shown("clear-position-button"));

    // The fake alert answers with button index 0, which the tab treats as confirming the clear.
    bed.alerts.answer = 0;
    find<QAbstractButton>("clear-position-button").click();

    EXPECT_EQ(bed.alerts.shown.size(), 1u);
    // Confirming removes the preference key itself, not just its value, and hides the row again.
    EXPECT_FALSE(bed.env.preferences.contains(AppSettings::savedWindowPositionKey));
    EXPECT_FALSE(shown("clear-position-button"));
}

TEST_F(GeneralSettingsTabTest, CheckForUpdatesAlwaysEndsWithAnAnswer) {
    auto& check = find<QAbstractButton>("check-updates-button");
    EXPECT_FALSE(shown("update-result"));
    EXPECT_EQ(text("last-checked-label"), "Last checked: Never");

    check.click();
    // The button is disabled while the check runs.
    EXPECT_FALSE(check.isEnabled());
    // The updater never answers.
    bed.env.loop.advance(30s);

    EXPECT_TRUE(check.isEnabled());
    EXPECT_TRUE(shown("update-result"));
    EXPECT_EQ(text("update-result"), "Check failed: The update check did not finish within 30 seconds");
    // A failed check offers no Install button.
    EXPECT_FALSE(shown("install-update-button"));

    check.click();
    // The fake updater answers with four values: version, a build string, and two URLs. The third
    // value is the page that Install opens.
    bed.updater.findUpdate({"1.5.0", "57", "https://quorvel.test/1.5.0", "https://quorvel.test/notes"});
    bed.env.loop.runUntilIdle();
    EXPECT_EQ(text("update-result"), "Update available: 1.5.0");
    find<QAbstractButton>("install-update-button").click();
    EXPECT_EQ(bed.workspace.openedUrls, std::vector<std::string>{"https://quorvel.test/1.5.0"});
    // A completed check updates "Last checked". Because loop time has not moved since the answer,
    // it reads "relative 0s".
    EXPECT_EQ(text("last-checked-label"), "Last checked: relative 0s");
}

TEST_F(GeneralSettingsTabTest, TheAutomaticCheckSwitchIsStored) {
    auto& automatic = find<QCheckBox>("auto-updates-toggle");
    EXPECT_FALSE(automatic.isChecked());
    automatic.click();
    // The switch writes under the update service's own preferences key.
    EXPECT_EQ(bed.env.preferences.boolean(SoftwareUpdateService::automaticChecksKey), true);
    EXPECT_TRUE(automatic.isChecked());
}

TEST(GeneralSettingsTabScreenshot, LightAndDarkAndTheFieldRecording) {
    SettingsUiTestbed bed;
    // A saved position makes the saved-position row appear in the screenshots.
    bed.settings.savedWindowPosition.set("{10, 20}");
    saveScreenshots("settings-general", [&] { return std::make_unique<SettingsView>(bed.environment()); });
    // The whole tab at once, after a check that found nothing.
    bed.updateService.checkForUpdates();
    bed.updater.findNothing();
    bed.env.loop.runUntilIdle();
    saveScreenshots("settings-general-all", [&] {
        auto tab = std::make_unique<GeneralSettingsTab>(bed.environment());
        // A height of 1300 px lets the whole tab fit without scrolling.
        tab->setFixedSize(SettingsView::kWidth, 1300);
        return tab;
    });
    saveScreenshots("shortcut-field-recording", [&] {
        auto field = std::make_unique<ShortcutFieldView>(
            ShortcutRecorder::Ports{bed.keyCapture, bed.env.loop, bed.matchingPause}, nullptr);
        field->setFixedSize(140, 22);
        field->setValues(std::nullopt, true, "\u2013");
        // The click starts recording, so this screenshot shows the recording state.
        QTest::mouseClick(field.get(), Qt::LeftButton);
        return field;
    });
}

}  // namespace
}  // namespace quorvel
