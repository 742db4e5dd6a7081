/*
 * Keeps the user's settings as observable properties backed by preferences. store() wires each
 * property once: it loads the stored value or a default, writes every later change back, runs that
 * setting's handling with the previous value and registers a reader so readAgain can reload keys
 * another program changed. Shortcuts form a separate table, decoded from and encoded into the
 * keyboardShortcutsData setting, with defaults filled in and modifier-less quick slots repaired.
 * setShortcut moves itself to the main thread before changing the table.
 */
#include "foundation/AppSettings.h"

#include <set>
#include <utility>

#include "foundation/AnalyticsService.h"
#include "foundation/LogService.h"
#include "foundation/ThemeMode.h"

namespace quorvel {

namespace {

// Typed access to one stored value; a key holding another type reads as absent.
std::optional<std::string> readStored(const Preferences& preferences, const char* key, const std::string*) {
    // The unused pointer argument only chooses the overload for T; store passes a null pointer of
    // type const T*.
    return preferences.string(key);
}
std::optional<bool> readStored(const Preferences& preferences, const char* key, const bool*) {
    return preferences.boolean(key);
}
std::optional<std::int64_t> readStored(const Preferences& preferences, const char* key, const std::int64_t*) {
    return preferences.integer(key);
}
std::optional<Bytes> readStored(const Preferences& preferences, const char* key, const Bytes*) {
    return preferences.data(key);
}
std::optional<std::optional<std::string>> readStored(const Preferences& preferences, const char* key,
                                                     const std::optional<std::string>*) {
    // A stored text becomes an engaged inner optional. Without one the outer optional is empty, so
    // store falls back to its default of no position.
    if (auto text = preferences.string(key)) return std::optional<std::string>(std::move(*text));
    return std::nullopt;
}

template <typename T>
void writeStored(Preferences& preferences, const char* key, const T& value) {
    preferences.set(key, value);
}
// An absent text removes the key instead of storing anything, so reading it back gives the default
// again.
void writeStored(Preferences& preferences, const char* key, const std::optional<std::string>& value) {
    if (value) {
        preferences.set(key, *value);
    } else {
        preferences.remove(key);
    }
}

bool sameCombination(const std::optional<KeyboardShortcut>& a, const std::optional<KeyboardShortcut>& b) {
    // Two absent shortcuts count as equal, one absent and one present do not; otherwise only key
    // code and modifiers are compared.
    if (!a || !b) return !a && !b;
    return a->keyCode() == b->keyCode() && a->modifierFlags() == b->modifierFlags();
}

void track(AnalyticsEvent event, AnalyticsProperties properties = {}) {
    AnalyticsService::shared().track(event, properties);
}

// Handling for settings that only need storing.
constexpr auto noChangeHandling = [](const auto&, const auto&) {};

const char* const kDefaultThemeMode = "Auto";
const char* const kDefaultPosition = "Center of Screen";
const char* const kDefaultMenuBarIcon = "text.bubble";
const char* const kDefaultFontSize = "Medium";
constexpr std::int64_t kDefaultMenuBarQuickSlotCount = 5;

}  // namespace

template <typename T, typename OnChange>
void AppSettings::store(Property<T>& setting, const char* key, T defaultValue, OnChange onChange) {
    const auto stored = [this, key, defaultValue] {
        // Reads the preferences each time it is called, so the handler below gets the value stored
        // before its own write.
        return readStored(preferences_, key, static_cast<const T*>(nullptr)).value_or(defaultValue);
    };
    // Nothing observes the setting yet, so this takes the stored value without writing it back.
    setting.set(stored());
    storage_.push_back(setting.changed.connect([this, key, stored, onChange](const T& value) {
        // A setting read again after another program changed it is no change made here: its
        // handling is given no other previous value, so it sends no usage event. (Nor is
        // it written: the preferences drop writes to the keys they read again.)
        const T previous = preferences_.isReadingAgain() ? value : stored();
        // The previous value must be read before this write; in the other order, previous would
        // always equal the new value and no usage event would be sent.
        writeStored(preferences_, key, value);
        onChange(previous, value);
    }));
    // Keyed by the preference key for readAgain; it holds the property by reference and sets it
    // from the freshly stored value.
    readers_.emplace(key, [&setting, stored] { setting.set(stored()); });
}

AppSettings::AppSettings(Preferences& preferences, MainLoop& loop, Appearance& appearance)
    : preferences_(preferences), loop_(loop), appearance_(appearance) {
    store(themeMode, themeModeKey, std::string(kDefaultThemeMode),
          [this](const std::string& previous, const std::string& value) {
              if (previous != value) {
                  track(AnalyticsEvent::themeChanged, {{"old_theme", previous}, {"new_theme", value}});
              }
              // applyTheme runs whether or not the text differed from the previous one.
              applyTheme();
          });
    store(defaultPosition, defaultPositionKey, std::string(kDefaultPosition), noChangeHandling);
    store(savedWindowPosition, savedWindowPositionKey, std::optional<std::string>(), noChangeHandling);
    store(hideOnClickOutside, hideOnClickOutsideKey, true, noChangeHandling);
    store(keyboardShortcutsData, keyboardShortcutsDataKey, Bytes(), noChangeHandling);
    store(hasCompletedOnboarding, hasCompletedOnboardingKey, false, noChangeHandling);
    store(onboardingVersion, onboardingVersionKey, std::int64_t{0}, noChangeHandling);
    store(launchCount, launchCountKey, std::int64_t{0}, noChangeHandling);
    store(enableAnimations, enableAnimationsKey, true, [](bool previous, bool value) {
        if (previous != value) track(AnalyticsEvent::animationsToggled, {{"enabled", value}});
    });
    store(showMenuBarIcon, showMenuBarIconKey, true, [](bool previous, bool value) {
        if (previous != value) track(AnalyticsEvent::menuBarIconToggled, {{"enabled", value}});
    });
    store(showQuickSlotsInMenuBar, showQuickSlotsInMenuBarKey, true, noChangeHandling);
    store(menuBarQuickSlotCount, menuBarQuickSlotCountKey, kDefaultMenuBarQuickSlotCount, noChangeHandling);
    store(menuBarIcon, menuBarIconKey, std::string(kDefaultMenuBarIcon), noChangeHandling);
    store(fontSizeString, fontSizeKey, std::string(kDefaultFontSize),
          [](const std::string& previous, const std::string& value) {
              if (previous == value) return;
              track(AnalyticsEvent::settingChanged,
                    {{"setting", std::string("fontSize")}, {"old_value", previous}, {"new_value", value}});
          });
    store(debugMode, debugModeKey, false, [](bool previous, bool value) {
        if (previous != value) track(AnalyticsEvent::debugModeToggled, {{"enabled", value}});
    });
    store(showTechnicalInfo, showTechnicalInfoKey, false, noChangeHandling);

    storage_.push_back(shortcuts.changed.connect([this](const ShortcutMap& table) { saveShortcuts(table); }));
    loadShortcuts();
    // Connected last, so no reload can arrive before every reader is registered.
    changesElsewhere_ =
        preferences_.changedElsewhere.connect([this](const std::set<std::string>& keys) { readAgain(keys); });
}

void AppSettings::readAgain(const std::set<std::string>& keys) {
    for (const std::string& key : keys) {
        const auto reader = readers_.find(key);
        if (reader == readers_.end()) continue;
        reader->second();
        // The shortcut table is rebuilt from the reloaded blob; keys without a reader are skipped.
        if (key == keyboardShortcutsDataKey) loadShortcuts();
    }
}

// An unknown font size text falls back to medium.
FontSize AppSettings::fontSize() const { return fontSizeFromRawValue(fontSizeString.get()).value_or(FontSize::medium); }

void AppSettings::applyTheme() {
    switch (themeModeFromRawValue(themeMode.get()).value_or(ThemeMode::automatic)) {
        case ThemeMode::light: appearance_.setStyle(Appearance::Style::light); break;
        case ThemeMode::dark: appearance_.setStyle(Appearance::Style::dark); break;
        case ThemeMode::automatic: appearance_.setStyle(Appearance::Style::system); break;
    }
}

void AppSettings::loadShortcuts() {
    const ShortcutMap& defaults = KeyboardShortcut::defaultShortcuts();
    const Bytes& stored = keyboardShortcutsData.get();
    // An empty blob means no table was stored, so the defaults are used as they are.
    if (stored.empty()) {
        shortcuts.set(defaults);
        return;
    }

    std::string error;
    std::set<ShortcutAction> unbound;
    std::optional<ShortcutMap> decoded = decodeShortcuts(std::string(stored.begin(), stored.end()), &error, &unbound);
    if (!decoded) {
        logError("Failed to decode shortcuts: " + error, LogCategory::settings);
        shortcuts.set(defaults);
        return;
    }

    // Actions the stored table never knew get their defaults; stored entries, and actions
    // stored as unbound, stay as they are.
    ShortcutMap table = std::move(*decoded);
    for (const auto& [action, shortcut] : defaults) {
        // A table stored before some action existed gets that action's default, while an action
        // stored as unbound stays absent.
        if (!unbound.contains(action)) table.try_emplace(action, shortcut);
    }

    // A quick slot without any modifier would fire on a plain key press everywhere.
    for (int number = 1; number <= kQuickSlotCount; ++number) {
        const ShortcutAction slot = quickSlotAction(number);
        const auto entry = table.find(slot);
        // Slots with no entry, or with any modifier, are left alone; only a modifier-less slot is
        // reset to its default.
        if (entry == table.end() || entry->second.modifierFlags() != 0) continue;
        logWarning("Fixing corrupted shortcut for " + std::string(caseName(slot)) + ": restoring default",
                   LogCategory::settings);
        table.insert_or_assign(slot, defaults.at(slot));
    }
    shortcuts.set(std::move(table));
}

void AppSettings::saveShortcuts(const ShortcutMap& table) {
    // The unbound actions are encoded too, so loadShortcuts does not fill them with defaults on
    // the next launch.
    const std::string encoded = encodeShortcutsWithUnbound(table);
    keyboardShortcutsData.set(Bytes(encoded.begin(), encoded.end()));
}

void AppSettings::resetShortcut(ShortcutAction action) {
    const ShortcutMap& defaults = KeyboardShortcut::defaultShortcuts();
    const auto found = defaults.find(action);
    // An action without a default is cleared. Conflicts are not removed here, unlike in
    // setShortcut.
    assignEntry(action, found == defaults.end() ? std::nullopt : std::optional<KeyboardShortcut>(found->second));
}

void AppSettings::setShortcut(ShortcutAction action, std::optional<KeyboardShortcut> shortcut) {
    if (!loop_.isMainThread()) {
        // Called from another thread, the method reposts itself to the main loop, wrapped by
        // lifetime_.guard, and returns.
        loop_.post(lifetime_.guard([this, action, shortcut] { setShortcut(action, shortcut); }));
        return;
    }

    const auto current = shortcuts.get().find(action);
    const std::optional<KeyboardShortcut> previous =
        current == shortcuts.get().end() ? std::nullopt : std::optional<KeyboardShortcut>(current->second);

    if (shortcut) {
        // These two actions refuse a shortcut without a non-shift modifier: Shift with a letter
        // alone is ignored, and nothing is changed or tracked.
        const bool needsModifier = action == ShortcutAction::showPalette || action == ShortcutAction::newPrompt;
        if (needsModifier && (shortcut->modifierFlags() & kNonShiftModifiers) == 0) return;
        // Any other action holding the same key and modifiers loses its entry, so one combination
        // triggers at most one action.
        removeConflicts(*shortcut, action);
    }
    assignEntry(action, shortcut);

    // Setting the same combination again sends no event, though the entry is still written.
    if (sameCombination(previous, shortcut)) return;
    track(AnalyticsEvent::shortcutChanged,
          {{"action", std::string(rawValue(action))}, {"has_shortcut", shortcut.has_value()}});
}

void AppSettings::removeConflicts(const KeyboardShortcut& shortcut, ShortcutAction action) {
    // Collected first, because assignEntry replaces the table being iterated.
    std::vector<ShortcutAction> holders;
    for (const auto& [other, bound] : shortcuts.get()) {
        if (other != action && bound.keyCode() == shortcut.keyCode() &&
            bound.modifierFlags() == shortcut.modifierFlags()) {
            holders.push_back(other);
        }
    }
    for (const ShortcutAction holder : holders) assignEntry(holder, std::nullopt);
}

void AppSettings::assignEntry(ShortcutAction action, std::optional<KeyboardShortcut> shortcut) {
    // Works on a copy and sets it whole, so observers see one change per assignment.
    ShortcutMap table = shortcuts.get();
    if (shortcut) {
        table.insert_or_assign(action, std::move(*shortcut));
    } else {
        table.erase(action);
    }
    shortcuts.set(std::move(table));
}

void AppSettings::resetToDefaults() {
    // Each set goes through the handling wired in store, so a setting that really changes still
    // sends its usage event.
    themeMode.set(kDefaultThemeMode);
    defaultPosition.set(kDefaultPosition);
    savedWindowPosition.set(std::nullopt);
    hideOnClickOutside.set(true);
    enableAnimations.set(true);
    showMenuBarIcon.set(true);
    showQuickSlotsInMenuBar.set(true);
    menuBarQuickSlotCount.set(kDefaultMenuBarQuickSlotCount);
    fontSizeString.set(kDefaultFontSize);
    debugMode.set(false);
    showTechnicalInfo.set(false);
    // Onboarding state, launch count, the menu bar icon and saved shortcut data are not reset
    // here; the palette window position has no property, so its key is removed directly.
    track(AnalyticsEvent::shortcutsReset);
    shortcuts.set(KeyboardShortcut::defaultShortcuts());
    preferences_.remove(paletteWindowPositionKey);
}

}  // namespace quorvel
