#pragma once

#include <array>
#include <string>

namespace quorvel {

// The tabs of the settings window, in tab-bar order.
enum class SettingsTab { general, organization, quickSlots, debug };

struct SettingsTabInfo {
    SettingsTab tab;
    const char* title;
    const char* symbol;
    const char* identifier;  // accessibility identifier of its tab-bar button
};

inline constexpr std::array<SettingsTabInfo, 4> kSettingsTabs = {{
    {SettingsTab::general, "General", "gearshape", "general-settings-tab"},
    {SettingsTab::organization, "Organization", "folder", "organization-settings-tab"},
    {SettingsTab::quickSlots, "Quick Slots", "rectangle.grid.3x3", "quickslots-settings-tab"},
    {SettingsTab::debug, "Debug", "hammer", "debug-settings-tab"},
}};

const SettingsTabInfo& settingsTabInfo(SettingsTab tab);
// What a screen reader says of a tab's button: "General settings".
std::string settingsTabAccessibilityLabel(const SettingsTabInfo& info);
// "Switch to quick slots settings tab".
std::string settingsTabAccessibilityHint(const SettingsTabInfo& info);

}  // namespace quorvel
