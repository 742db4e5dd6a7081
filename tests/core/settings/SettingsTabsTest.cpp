/*
 * Checks, tab by tab, the settings-tab table: that settingsTabInfo returns the record for the
 * asked tab, the identifier the UI looks the tab up by, and the label and hint screen readers
 * announce. The hint uses the tab's name in lowercase.
 */
#include "settings/SettingsTabs.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(SettingsTabsTest, EachTabIsFoundByItsCaseAndNamedForScreenReaders) {
    struct Case {
        SettingsTab tab;
        const char* identifier;
        const char* label;
        const char* hint;
    };
    const Case cases[] = {
        {SettingsTab::general, "general-settings-tab", "General settings", "Switch to general settings tab"},
        {SettingsTab::organization, "organization-settings-tab", "Organization settings",
         "Switch to organization settings tab"},
        {SettingsTab::quickSlots, "quickslots-settings-tab", "Quick Slots settings",
         "Switch to quick slots settings tab"},
        {SettingsTab::debug, "debug-settings-tab", "Debug settings", "Switch to debug settings tab"},
    };
    // SCOPED_TRACE tags any failure with the tab's identifier, so one failing row names itself.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier);
        const SettingsTabInfo& info = settingsTabInfo(c.tab);
        EXPECT_EQ(info.tab, c.tab);
        EXPECT_STREQ(info.identifier, c.identifier);
        EXPECT_EQ(settingsTabAccessibilityLabel(info), c.label);
        EXPECT_EQ(settingsTabAccessibilityHint(info), c.hint);
    }
}

}  // namespace
}  // namespace quorvel
