/*
 * Tests GeneralSettingsModel over a SettingsTestbed, covering shortcut writes, font-size choices
 * with their analytics event, stored texts that name no choice, the saved-position confirmation,
 * and the update box. The fixture holds a NotificationCenter observer as a member and counts
 * shortcuts-changed posts, so each case can assert exactly one post per action. bound() turns the
 * stored shortcut map into display strings so tests compare what the UI would show, with nullopt
 * for an unbound action.
 */
#include "settings/GeneralSettingsModel.h"

#include <gtest/gtest.h>

#include "common/NotificationCenter.h"
#include "fakes/SettingsTestbed.h"
#include "fakes/UnopenedLocationAlert.h"

namespace quorvel {
namespace {

// Raw key codes used only as opaque values; tests compare display strings built from them, never
// the codes' meaning.
constexpr std::uint16_t kKey1 = 18, kKeyK = 40, kPeriod = 47;
// Both modifier bits OR-ed into one mask.
const std::uint64_t kCommandShift = kCommandModifier | kShiftModifier;

class GeneralSettingsModelTest : public testing::Test {
protected:
    std::optional<std::string> bound(ShortcutAction action) const {
        const ShortcutMap& table = bed.settings.shortcuts.get();
        const auto found = table.find(action);
        // An action missing from the map counts as unbound.
        if (found == table.end()) return std::nullopt;
        return found->second.displayString();
    }

    SettingsTestbed bed;
    // Declared after bed, so the references it takes point to members that already exist.
    GeneralSettingsModel model{bed.settings, bed.env.preferences, bed.alerts, bed.updateService};
    int shortcutsChangedPosts = 0;
    // Kept as a member so observation lasts for the whole test; each post adds one to
    // shortcutsChangedPosts.
    Connection postObserver = NotificationCenter::defaultCenter().addObserver(
        kShortcutsChangedNotification, [this](const Notification&) { ++shortcutsChangedPosts; });
};

TEST_F(GeneralSettingsModelTest, PaletteShortcutWritesAlwaysPostOnceAndNeverLeaveAComboOnTwoActions) {
    const std::string paletteDefault = KeyboardShortcut(kPeriod, kCommandShift).displayString();
    const std::string commandShift1 = KeyboardShortcut(kKey1, kCommandShift).displayString();
    struct Case {
        const char* name;
        std::function<void(GeneralSettingsModel&, AppSettings&)> act;
        std::optional<std::string> palette;
        std::optional<std::string> quickSlot1;
        std::optional<std::string> quickSlot2;
    };
    // The first case moves key1 from quick slot 1 to the palette and leaves quick slot 2 on its
    // own default. The second refuses Shift plus a letter and keeps every default, yet still
    // expects one post. The third puts the palette default on quick slot 2, then Restore Default
    // takes it back and unbinds that slot.
    const Case cases[] = {
        {"a combination held by a quick slot moves to the palette",
         [](GeneralSettingsModel& m, AppSettings&) { m.writePaletteShortcut(KeyboardShortcut(kKey1, kCommandShift)); },
         commandShift1, std::nullopt, KeyboardShortcut(19, kCommandShift).displayString()},
        {"Shift and a letter is refused",
         [](GeneralSettingsModel& m, AppSettings&) { m.writePaletteShortcut(KeyboardShortcut(kKeyK, kShiftModifier)); },
         paletteDefault, commandShift1, KeyboardShortcut(19, kCommandShift).displayString()},
        {"Restore Default takes the default back from the quick slot holding it",
         [](GeneralSettingsModel& m, AppSettings& s) {
             s.setShortcut(ShortcutAction::quickSlot2, KeyboardShortcut(kPeriod, kCommandShift));
             m.restoreDefaultShortcut();
         },
         paletteDefault, commandShift1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from defaults with the post count at zero, so the single expected post
        // covers the whole act, including any setShortcut inside it.
        bed.settings.resetToDefaults();
        shortcutsChangedPosts = 0;

        c.act(model, bed.settings);

        EXPECT_EQ(shortcutsChangedPosts, 1);
        EXPECT_EQ(bound(ShortcutAction::showPalette), c.palette);
        EXPECT_EQ(bound(ShortcutAction::quickSlot1), c.quickSlot1);
        EXPECT_EQ(bound(ShortcutAction::quickSlot2), c.quickSlot2);
    }
}

TEST_F(GeneralSettingsModelTest, ChoosingTheFontSizeSelectedSendsNothingAnotherSendsOneEvent) {
    // Medium is the current selection, so choosing it sends no event.
    model.chooseFontSize(FontSize::medium);
    EXPECT_TRUE(bed.env.capturedAnalyticsEvents("setting_changed").empty());

    model.chooseFontSize(FontSize::large);
    EXPECT_EQ(bed.env.capturedAnalyticsEvents("setting_changed").size(), 1u);
    EXPECT_EQ(bed.env.preferences.string(AppSettings::fontSizeKey), "Large");
    EXPECT_EQ(model.fontSize(), FontSize::large);
}

TEST_F(GeneralSettingsModelTest, StoredTextsThatNameNoChoiceSelectNothingOrTheDefaultAndStay) {
    // None of these texts names a choice.
    bed.settings.defaultPosition.set("Bottom Left");
    bed.settings.themeMode.set("Sepia");
    bed.settings.menuBarIcon.set("star");
    bed.settings.fontSizeString.set("Huge");

    // Position and theme select nothing, while menu-bar icon and font size show their defaults.
    // Reading does not rewrite the stored "Huge".
    EXPECT_EQ(model.position(), std::nullopt);
    EXPECT_EQ(model.theme(), std::nullopt);
    EXPECT_EQ(model.menuBarIcon(), MenuBarIcon::textBubble);
    EXPECT_EQ(model.fontSize(), FontSize::medium);
    EXPECT_EQ(bed.env.preferences.string(AppSettings::fontSizeKey), "Huge");

    // Choosing what is shown as selected writes it: the stored text named nothing.
    model.chooseFontSize(FontSize::medium);
    model.chooseMenuBarIcon(MenuBarIcon::textBubble);
    EXPECT_EQ(bed.env.preferences.string(AppSettings::fontSizeKey), "Medium");
    EXPECT_EQ(bed.env.preferences.string(AppSettings::menuBarIconKey), "text.bubble");
}

TEST_F(GeneralSettingsModelTest, ClearingTheSavedPositionAsksFirst) {
    EXPECT_FALSE(model.hasSavedPosition());
    bed.settings.savedWindowPosition.set("{120, 340}");
    bed.env.preferences.set(AppSettings::paletteWindowPositionKey, "{120, 340}");
    ASSERT_TRUE(model.hasSavedPosition());

    struct Answer {
        const char* name;
        std::optional<std::size_t> button;
        bool cleared;
    };
    // nullopt stands for a dismissed alert. Only button 0, "Clear", removes both the setting and
    // the preferences key. Each answer shows the same alert, so three are recorded.
    for (const Answer& answer :
         {Answer{"dismissed", std::nullopt, false}, Answer{"Cancel", 1, false}, Answer{"Clear", 0, true}}) {
        SCOPED_TRACE(answer.name);
        bed.alerts.answer = answer.button;
        model.askToClearSavedPosition();
        EXPECT_EQ(model.hasSavedPosition(), !answer.cleared);
        EXPECT_EQ(bed.env.preferences.contains(AppSettings::paletteWindowPositionKey), !answer.cleared);
    }
    ASSERT_EQ(bed.alerts.shown.size(), 3u);
    const Alert& alert = bed.alerts.shown.front();
    EXPECT_EQ(alert.messageText, "Clear Saved Position");
    EXPECT_EQ(alert.informativeText, "The palette will return to the default position next time it opens.");
    EXPECT_EQ(alert.buttonTitles, (std::vector<std::string>{"Clear", "Cancel"}));
}

TEST_F(GeneralSettingsModelTest, TheUpdatesBoxFollowsTheServiceAndTheTabHearsOfEveryChange) {
    int changes = 0;
    Connection observing = model.changed.connect([&] { ++changes; });
    // Before any check there is no result line and the last check reads "Never".
    EXPECT_EQ(model.updateResultLine(), std::nullopt);
    EXPECT_EQ(model.lastCheckedText(), "Last checked: Never");

    const UpdateItem release{"1.5.0", "57", "https://quorvel.test/1.5.0", "https://quorvel.test/notes"};
    struct Case {
        const char* name;
        std::function<void(FakeUpdater&)> answer;
        const char* symbol;
        std::string text;
        bool installable;
    };
    const Case cases[] = {
        {"update found", [&](FakeUpdater& u) { u.findUpdate(release); }, "arrow.down.circle", "Update available: 1.5.0",
         true},
        {"nothing found", [](FakeUpdater& u) { u.findNothing(); }, "checkmark.circle",
         "You're running the latest version", false},
        {"failed", [](FakeUpdater& u) { u.fail("The network is down"); }, "exclamationmark.triangle",
         "Check failed: The network is down", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting a check clears the previous case's result line.
        model.updates().checkForUpdates();
        EXPECT_EQ(model.updateResultLine(), std::nullopt);
        changes = 0;
        // The updater answers, and running the loop delivers that answer to the model.
        c.answer(bed.updater);
        bed.env.loop.runUntilIdle();

        EXPECT_GT(changes, 0);
        const std::optional<UpdateResultLine> line = model.updateResultLine();
        ASSERT_TRUE(line);
        EXPECT_STREQ(line->symbol, c.symbol);
        EXPECT_EQ(line->text, c.text);
        EXPECT_EQ(model.availableUpdate() != nullptr, c.installable);
        // The virtual clock has not moved, so the elapsed time is 0s.
        EXPECT_EQ(model.lastCheckedText(), "Last checked: relative 0s");
    }

    changes = 0;
    // A settings reset must also notify the tab.
    bed.settings.resetToDefaults();
    EXPECT_GT(changes, 0);
}

TEST_F(GeneralSettingsModelTest, InstallingOpensTheReleasePageOrGivesItsAddressInAnAlert) {
    // Without a found update, install opens nothing.
    model.installAvailableUpdate();
    EXPECT_TRUE(bed.workspace.openedUrls.empty()) << "no update found yet";

    model.updates().checkForUpdates();
    bed.updater.findUpdate({"1.5.0", "57", "https://quorvel.test/1.5.0", "https://quorvel.test/notes"});
    bed.env.loop.runUntilIdle();
    model.installAvailableUpdate();
    EXPECT_EQ(bed.workspace.openedUrls, std::vector<std::string>{"https://quorvel.test/1.5.0"});
    EXPECT_TRUE(bed.alerts.shown.empty());

    // When the page cannot open, its address is given in an alert instead.
    bed.workspace.opensUrls = false;
    model.installAvailableUpdate();
    EXPECT_EQ(bed.alerts.shown, std::vector<Alert>{unopenedLocationAlert("Could Not Open the Release Page",
                                                                         "https://quorvel.test/1.5.0")});
}

}  // namespace
}  // namespace quorvel
