/*
 * Checks WelcomePage, which offers three preset palette shortcuts and a recorded custom one,
 * against an OnboardingTestbed's shortcut settings and notification center. appear() marks
 * whichever choice matches the stored palette shortcut, or installs the first preset when none is
 * stored. selectPreset and writeCustomShortcut write the settings and post
 * kShortcutsChangedNotification; a combination the settings refuse leaves the stored shortcut and
 * sets refusal(). The fixture counts those posts in posts, which each test resets before the step
 * it measures.
 */
#include "onboarding/WelcomePage.h"

#include <gtest/gtest.h>

#include "fakes/OnboardingTestbed.h"

namespace quorvel {
namespace {

// Key codes passed straight to KeyboardShortcut; the preset test pins them to the presets' own
// codes.
constexpr std::uint16_t kPeriod = 47;
constexpr std::uint16_t kP = 35;
constexpr std::uint16_t kK = 40;
// A flag bit outside the four modifiers; OR-ing it into a preset's mask must stop that preset from
// matching.
constexpr std::uint64_t kCapsLock = 0x10000;

class WelcomePageTest : public ::testing::Test {
protected:
    WelcomePageTest() {
        // Runs after bed and page are built, and every post of the shortcuts notification bumps
        // posts whatever its payload. posted is declared last, so it is destroyed before page and
        // bed.
        posted = bed.notifications.addObserver(kShortcutsChangedNotification, [this](const Notification&) { ++posts; });
    }

    // Reads the palette entry from the settings table itself, nullopt when there is no showPalette
    // key, so tests see what was written rather than what the page shows.
    std::optional<KeyboardShortcut> stored() const {
        const auto found = bed.settings.shortcuts.get().find(ShortcutAction::showPalette);
        if (found == bed.settings.shortcuts.get().end()) return std::nullopt;
        return found->second;
    }

    OnboardingTestbed bed;
    WelcomePage page{bed.settings, bed.notifications};
    int posts = 0;
    Connection posted;
};

TEST_F(WelcomePageTest, PresetsKeepTheirCombinationsAndReadTheLinuxWay) {
    ASSERT_EQ(page.presets().size(), 3u);
    // In the labels Command reads as Ctrl, Control as Super and Option as Alt, and Shift comes
    // after Ctrl and Alt but before Super.
    const std::pair<std::uint16_t, std::uint64_t> combinations[] = {{kPeriod, kCommandModifier | kShiftModifier},
                                                                    {kP, kControlModifier | kShiftModifier},
                                                                    {kP, kOptionModifier | kCommandModifier}};
    const char* labels[] = {"Ctrl+Shift+.", "Shift+Super+P", "Ctrl+Alt+P"};
    for (std::size_t index = 0; index < 3; ++index) {
        EXPECT_EQ(page.presets()[index].shortcut.keyCode(), combinations[index].first);
        EXPECT_EQ(page.presets()[index].shortcut.modifierFlags(), combinations[index].second);
        EXPECT_EQ(page.presets()[index].label, labels[index]);
    }
}

TEST_F(WelcomePageTest, ShowingThePageMarksTheStoredShortcutOrInstallsTheFirstPreset) {
    struct Case {
        const char* name;
        std::optional<KeyboardShortcut> stored;  // none: the table has no palette shortcut
        bool useDefaultTable;
        int expectedPreset;
        bool expectedCustom;
        int expectedPosts;
    };
    // Only the exact Option-Command-P mask matches a preset here. Command-Shift-P shares the key
    // of presets 1 and 2 but neither mask, and the extra bit breaks preset 0's match.
    const Case cases[] = {
        {"default table", std::nullopt, true, 0, false, 0},
        {"no palette shortcut", std::nullopt, false, 0, false, 1},
        {"Control-Option-K", KeyboardShortcut(kK, kControlModifier | kOptionModifier), false, -1, true, 0},
        {"Command-Shift-P", KeyboardShortcut(kP, kCommandModifier | kShiftModifier), false, -1, true, 0},
        {"Option-Command-P", KeyboardShortcut(kP, kOptionModifier | kCommandModifier), false, 2, false, 0},
        {"an extra mask bit", KeyboardShortcut(kPeriod, kCommandModifier | kShiftModifier | kCapsLock), false, -1, true,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the default table; a null stored value then removes the palette
        // entry.
        bed.settings.resetShortcut(ShortcutAction::showPalette);
        if (!c.useDefaultTable) bed.settings.setShortcut(ShortcutAction::showPalette, c.stored);
        const std::optional<KeyboardShortcut> before = stored();
        posts = 0;
        // A fresh page per case, so selection and refusal from the previous case cannot carry
        // over.
        WelcomePage shown(bed.settings, bed.notifications);

        shown.appear();

        EXPECT_EQ(shown.selectedPreset(), c.expectedPreset);
        EXPECT_EQ(shown.customShortcut().has_value(), c.expectedCustom);
        if (c.expectedCustom) {
            EXPECT_TRUE(shown.customShortcut()->isSameCombination(*c.stored));
        }
        EXPECT_EQ(posts, c.expectedPosts);
        ASSERT_TRUE(stored().has_value());
        // If a shortcut was stored, an unchanged id shows appear() did not rewrite it; otherwise
        // it must have installed the first preset.
        if (before) {
            EXPECT_EQ(stored()->id(), before->id()) << "nothing is written";
        } else {
            EXPECT_TRUE(stored()->isSameCombination(page.presets()[0].shortcut));
        }
    }
}

TEST_F(WelcomePageTest, APresetIsWrittenAndAnnouncedEvenWhenAlreadyChosen) {
    page.appear();
    // Choosing preset 1 twice in a row must still write and post each time.
    for (const int index : {1, 1, 0}) {
        posts = 0;
        page.selectPreset(index);
        EXPECT_EQ(page.selectedPreset(), index);
        EXPECT_FALSE(page.customShortcut().has_value());
        EXPECT_TRUE(stored()->isSameCombination(page.presets()[index].shortcut));
        EXPECT_EQ(posts, 1);
    }
}

TEST_F(WelcomePageTest, ARecordedPresetCombinationSelectsThePresetAndEmptiesTheField) {
    page.appear();
    page.writeCustomShortcut(KeyboardShortcut(kP, kOptionModifier | kCommandModifier));
    EXPECT_EQ(page.selectedPreset(), 2);
    EXPECT_FALSE(page.customShortcut().has_value());
    EXPECT_TRUE(page.refusal().empty());
}

TEST_F(WelcomePageTest, ARecordedCombinationBecomesTheCustomChoice) {
    page.appear();
    const KeyboardShortcut recorded(kK, kControlModifier | kOptionModifier);
    page.writeCustomShortcut(recorded);
    EXPECT_EQ(page.selectedPreset(), WelcomePage::kCustomChoice);
    ASSERT_TRUE(page.customShortcut().has_value());
    EXPECT_TRUE(page.customShortcut()->isSameCombination(recorded));
    EXPECT_TRUE(stored()->isSameCombination(recorded));
    EXPECT_EQ(posts, 1);
}

TEST_F(WelcomePageTest, ACombinationTheSettingsRefuseIsNotShownAsChosenAndTheRefusalSaysWhy) {
    page.appear();
    page.selectPreset(1);
    posts = 0;

    // Shift alone lacks the Ctrl, Alt or Super modifier the settings require, so this write is
    // refused.
    page.writeCustomShortcut(KeyboardShortcut(kK, kShiftModifier));

    EXPECT_TRUE(stored()->isSameCombination(page.presets()[1].shortcut)) << "the stored shortcut stays";
    EXPECT_EQ(page.selectedPreset(), 1) << "the page shows what is stored";
    EXPECT_FALSE(page.customShortcut().has_value());
    EXPECT_NE(page.refusal().find("Shift+K"), std::string::npos) << page.refusal();
    EXPECT_NE(page.refusal().find("Ctrl, Alt or Super"), std::string::npos) << page.refusal();
    // One post is expected even though the stored shortcut is unchanged.
    EXPECT_EQ(posts, 1);

    page.selectPreset(0);
    EXPECT_TRUE(page.refusal().empty()) << "a kept choice clears the refusal";
}

}  // namespace
}  // namespace quorvel
