/*
 * Tests the ready page: its shortcut texts and slot 1 description follow the library and settings,
 * it redraws on changes to either, and its contact link opens the contact page or, when the
 * workspace cannot open it, shows the address in an alert.
 */
#include "onboarding/ReadyPage.h"

#include <gtest/gtest.h>

#include "fakes/OnboardingTestbed.h"
#include "fakes/UnopenedLocationAlert.h"

namespace quorvel {
namespace {

class ReadyPageTest : public ::testing::Test {
public:
    // Gives slot 1 to prompts by library position and writes their archived flag, so the default
    // false also unarchives them.
    void setSlotOne(std::initializer_list<std::size_t> positions, bool archived = false) {
        bed.store.prompts.modify([&](std::vector<Prompt>& prompts) {
            for (const std::size_t position : positions) {
                prompts[position].quickSlot = 1;
                prompts[position].isArchived = archived;
            }
        });
    }

    OnboardingTestbed bed;
    // Built once for the whole fixture, so in the table test it must follow each reset of the
    // store and settings rather than values read at construction.
    ReadyPage page{bed.store, bed.settings, bed.workspace, bed.alerts};
};

TEST_F(ReadyPageTest, TheCardsShowTheShortcutsAndSlotOnesPrompt) {
    struct Case {
        const char* name;
        std::function<void(ReadyPageTest&)> prepare;
        const char* palette;
        const char* paletteModifier;
        const char* quickSlot;
        const char* description;
    };
    // The rows show that with two holders the later one in library order is named, and that an
    // archived holder is still named. A palette shortcut built from kControlModifier and
    // kShiftModifier reads Shift+Super+P, with Shift as its modifier text. With no palette
    // shortcut, the default palette text is shown.
    const Case cases[] = {
        {"defaults, slot 1 empty", [](ReadyPageTest&) {}, "Ctrl+Shift+.", "Ctrl", "Ctrl+Shift+1",
         "Instant prompt access"},
        {"Chain of Thought in slot 1", [](ReadyPageTest& t) { t.setSlotOne({1}); }, "Ctrl+Shift+.", "Ctrl",
         "Ctrl+Shift+1", "Instantly insert 'Chain of Thought'"},
        {"two holders: the later one",
         [](ReadyPageTest& t) {
             t.setSlotOne({1, 2});
         },
         "Ctrl+Shift+.", "Ctrl", "Ctrl+Shift+1", "Instantly insert 'Step-by-Step'"},
        {"an archived holder", [](ReadyPageTest& t) { t.setSlotOne({0}, true); }, "Ctrl+Shift+.", "Ctrl",
         "Ctrl+Shift+1", "Instantly insert 'Ultrathink'"},
        {"the welcome page's Control-Shift-P",
         [](ReadyPageTest& t) {
             t.bed.settings.setShortcut(ShortcutAction::showPalette,
                                        KeyboardShortcut(35, kControlModifier | kShiftModifier));
         },
         "Shift+Super+P", "Shift", "Ctrl+Shift+1", "Instant prompt access"},
        {"no palette shortcut, slot 1 moved to Alt+1",
         [](ReadyPageTest& t) {
             t.bed.settings.setShortcut(ShortcutAction::showPalette, std::nullopt);
             t.bed.settings.setShortcut(ShortcutAction::quickSlot1, KeyboardShortcut(18, kOptionModifier));
         },
         "Ctrl+Shift+.", "Ctrl", "Alt+1", "Instant prompt access"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bed.store.resetToDefaultPrompts();
        // Both are reset on every pass because the page and the testbed live across all cases.
        bed.settings.resetToDefaults();
        c.prepare(*this);
        EXPECT_EQ(page.paletteShortcutText(), c.palette);
        EXPECT_EQ(page.paletteModifierText(), c.paletteModifier);
        EXPECT_EQ(page.quickSlotShortcutText(), c.quickSlot);
        EXPECT_EQ(page.quickSlotDescription(), c.description);
    }
}

TEST_F(ReadyPageTest, ChangesOfTheLibraryAndTheShortcutsRedrawThePage) {
    int changes = 0;
    // One redraw per change: the library edit and the shortcut change give two.
    Connection observer = page.changed.connect([&changes] { ++changes; });
    setSlotOne({1});
    bed.settings.setShortcut(ShortcutAction::showPalette, KeyboardShortcut(35, kOptionModifier | kCommandModifier));
    EXPECT_EQ(changes, 2);
}

TEST_F(ReadyPageTest, TheContactLinkOpensTheContactPageOrGivesItsAddressInAnAlert) {
    // While the workspace opens URLs, the address opens once and no alert appears; once it cannot,
    // the alert built by unopenedLocationAlert shows the address instead.
    page.openDeveloperContact();
    EXPECT_EQ(bed.workspace.openedUrls, (std::vector<std::string>{kContactAddress}));
    EXPECT_TRUE(bed.alerts.shown.empty());

    bed.workspace.opensUrls = false;
    page.openDeveloperContact();
    EXPECT_EQ(bed.alerts.shown,
              std::vector<Alert>{unopenedLocationAlert("Could Not Open the Contact Page", kContactAddress)});
}

}  // namespace
}  // namespace quorvel
