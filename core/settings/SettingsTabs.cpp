/*
 * Finds a tab's entry by using its enum value as the index into `kSettingsTabs`, which relies on
 * that array listing the tabs in enum order. It also builds each tab's screen-reader label and
 * hint from the title.
 */
#include "settings/SettingsTabs.h"

#include "common/UnicodeText.h"

namespace quorvel {

const SettingsTabInfo& settingsTabInfo(SettingsTab tab) { return kSettingsTabs[static_cast<std::size_t>(tab)]; }

std::string settingsTabAccessibilityLabel(const SettingsTabInfo& info) { return std::string(info.title) + " settings"; }

std::string settingsTabAccessibilityHint(const SettingsTabInfo& info) {
    return "Switch to " + lowercased(info.title) + " settings tab";
}

}  // namespace quorvel
