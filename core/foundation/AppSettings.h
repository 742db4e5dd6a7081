#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/LifetimeGuard.h"
#include "common/Signal.h"
#include "foundation/FontSize.h"
#include "foundation/KeyboardShortcut.h"
#include "platform/Appearance.h"
#include "platform/MainLoop.h"
#include "platform/Preferences.h"

namespace quorvel {

// The program's settings: sixteen values kept in the preferences under plain keys, and
// the table of keyboard shortcuts. Each setting is an observable Property: set() stores
// the value at once and runs the setting's change handling before other observers hear
// of it; a key that was never written reads as the setting's default. Every assignment
// of `shortcuts` stores the table under "keyboardShortcutsData". A setting another
// program changed in the preferences is read again, as at start, and set without being
// written back: its change handling and observers run as for a change made here (the
// table of shortcuts too), but no usage event is sent. Main thread only, except setShortcut().
class AppSettings {
public:
    static constexpr const char* themeModeKey = "themeMode";
    static constexpr const char* defaultPositionKey = "defaultPosition";
    static constexpr const char* savedWindowPositionKey = "savedWindowPosition";
    static constexpr const char* hideOnClickOutsideKey = "hideOnClickOutside";
    static constexpr const char* keyboardShortcutsDataKey = "keyboardShortcutsData";
    static constexpr const char* hasCompletedOnboardingKey = "hasCompletedOnboarding";
    static constexpr const char* onboardingVersionKey = "onboardingVersion";
    static constexpr const char* launchCountKey = "launchCount";
    static constexpr const char* enableAnimationsKey = "enableAnimations";
    static constexpr const char* showMenuBarIconKey = "showMenuBarIcon";
    static constexpr const char* showQuickSlotsInMenuBarKey = "showQuickSlotsInMenuBar";
    static constexpr const char* menuBarQuickSlotCountKey = "menuBarQuickSlotCount";
    static constexpr const char* menuBarIconKey = "menuBarIcon";
    static constexpr const char* fontSizeKey = "fontSize";
    static constexpr const char* debugModeKey = "debugMode";
    static constexpr const char* showTechnicalInfoKey = "showTechnicalInfo";
    // The palette's remembered origin, owned by the palette window; reset here.
    static constexpr const char* paletteWindowPositionKey = "PaletteWindowPosition";

    // Reads the settings and loads the shortcut table (storing it).
    AppSettings(Preferences& preferences, MainLoop& loop, Appearance& appearance);
    AppSettings(const AppSettings&) = delete;
    AppSettings& operator=(const AppSettings&) = delete;

    Property<std::string> themeMode;        // ThemeMode raw value
    Property<std::string> defaultPosition;  // DefaultPosition raw value
    Property<std::optional<std::string>> savedWindowPosition;
    Property<bool> hideOnClickOutside;
    Property<Bytes> keyboardShortcutsData;
    Property<bool> hasCompletedOnboarding;
    Property<std::int64_t> onboardingVersion;
    Property<std::int64_t> launchCount;
    Property<bool> enableAnimations;
    Property<bool> showMenuBarIcon;
    Property<bool> showQuickSlotsInMenuBar;
    Property<std::int64_t> menuBarQuickSlotCount;
    Property<std::string> menuBarIcon;     // MenuBarIcon raw value
    Property<std::string> fontSizeString;  // FontSize raw value, stored under "fontSize"
    Property<bool> debugMode;
    Property<bool> showTechnicalInfo;

    // Action -> combination; an action without a binding has no entry.
    Property<ShortcutMap> shortcuts;

    // The font-size setting as a case; a stored text that names none counts as medium.
    FontSize fontSize() const;

    // Sets the application's look from themeMode: "Light", "Dark", anything else the desktop's.
    void applyTheme();
    // Binds the action's default combination again, leaving other actions as they are.
    void resetShortcut(ShortcutAction action);
    // Binds (or with no value, unbinds) the action. Refuses a palette or new-prompt
    // combination without Command, Control or Option; takes the combination away from
    // any other action that holds it. From another thread the call is queued on the
    // main loop and takes effect there.
    void setShortcut(ShortcutAction action, std::optional<KeyboardShortcut> shortcut);
    // Puts the user-facing settings and the shortcut table back to their defaults; keeps
    // the menu-bar icon, the onboarding state and the launch count.
    void resetToDefaults();

private:
    void loadShortcuts();
    void saveShortcuts(const ShortcutMap& table);
    void removeConflicts(const KeyboardShortcut& shortcut, ShortcutAction action);
    void assignEntry(ShortcutAction action, std::optional<KeyboardShortcut> shortcut);

    template <typename T, typename OnChange>
    void store(Property<T>& setting, const char* key, T defaultValue, OnChange onChange);
    // Sets the settings of these keys (another program changed them) from the preferences again.
    void readAgain(const std::set<std::string>& keys);

    Preferences& preferences_;
    MainLoop& loop_;
    Appearance& appearance_;
    // The stored-value handling of each setting, connected before any other observer.
    std::vector<Connection> storage_;
    // What sets each setting from its stored value again, by key.
    std::map<std::string, std::function<void()>, std::less<>> readers_;
    Connection changesElsewhere_;
    LifetimeGuard lifetime_;
};

}  // namespace quorvel
