/*
 * Connects the General settings tab to AppSettings, Preferences and the software update service;
 * it keeps no values of its own. The constructor subscribes to thirteen change signals, ten from
 * the settings and three from the update service. Each one re-emits changed, and the connections
 * are kept in observations_ for the model's lifetime. Enum choices are stored as their raw text
 * through writeChoice. Reading turns that text back into a value, so text that names no choice
 * reads as nothing or as a default. Update results are read from a variant, and the release they
 * name is the one installAvailableUpdate opens.
 */
#include "settings/GeneralSettingsModel.h"

#include "common/NotificationCenter.h"
#include "foundation/AppSettings.h"
#include "platform/Alerts.h"
#include "platform/Preferences.h"
#include "shell/OpeningLocations.h"

namespace quorvel {

namespace {

constexpr char kUnknown[] = "Unknown";

// Writes a choice unless it is the one stored already: choosing again sends nothing.
template <typename Choice>
void writeChoice(Property<std::string>& setting, Choice choice) {
    // Comparing before setting means choosing the current value sends no change signal and causes
    // no write.
    const std::string raw(rawValue(choice));
    if (setting.get() != raw) setting.set(raw);
}

}  // namespace

GeneralSettingsModel::GeneralSettingsModel(AppSettings& settings, Preferences& preferences, Alerts& alerts,
                                           SoftwareUpdateService& updateService)
    : settings_(settings), preferences_(preferences), alerts_(alerts), updateService_(updateService) {
    // A generic lambda, so it fits every property's signal; the inner handler ignores the new
    // value and only emits changed.
    const auto observe = [this](auto& signal) {
        observations_.push_back(signal.connect([this](const auto&) { changed.emit(); }));
    };
    observe(settings_.themeMode.changed);
    observe(settings_.defaultPosition.changed);
    observe(settings_.savedWindowPosition.changed);
    observe(settings_.hideOnClickOutside.changed);
    observe(settings_.enableAnimations.changed);
    observe(settings_.showMenuBarIcon.changed);
    observe(settings_.menuBarIcon.changed);
    observe(settings_.fontSizeString.changed);
    observe(settings_.launchCount.changed);
    observe(settings_.shortcuts.changed);
    observe(updateService_.isCheckingForUpdates.changed);
    observe(updateService_.updateCheckResult.changed);
    observe(updateService_.lastCheckDate.changed);
}

std::optional<KeyboardShortcut> GeneralSettingsModel::paletteShortcut() const {
    const ShortcutMap& table = settings_.shortcuts.get();
    const auto found = table.find(ShortcutAction::showPalette);
    // No entry for the palette means no shortcut is bound.
    if (found == table.end()) return std::nullopt;
    return found->second;
}

void GeneralSettingsModel::writePaletteShortcut(const std::optional<KeyboardShortcut>& shortcut) {
    // The notification is posted after every call, including when the shortcut is cleared with an
    // empty value.
    settings_.setShortcut(ShortcutAction::showPalette, shortcut);
    NotificationCenter::defaultCenter().post(kShortcutsChangedNotification);
}

// Through setShortcut rather than resetShortcut: a quick slot that took the default
// combination meanwhile gives it up, instead of both answering the same keys.
void GeneralSettingsModel::restoreDefaultShortcut() {
    writePaletteShortcut(KeyboardShortcut::defaultShortcuts().at(ShortcutAction::showPalette));
}

std::optional<DefaultPosition> GeneralSettingsModel::position() const {
    // Text that names no position gives nothing, so no position is shown as selected.
    return defaultPositionFromRawValue(settings_.defaultPosition.get());
}

void GeneralSettingsModel::choosePosition(DefaultPosition position) {
    writeChoice(settings_.defaultPosition, position);
}

bool GeneralSettingsModel::hasSavedPosition() const { return settings_.savedWindowPosition.get().has_value(); }

void GeneralSettingsModel::askToClearSavedPosition() {
    const Alert alert{AlertStyle::warning,
                      "Clear Saved Position",
                      "The palette will return to the default position next time it opens.",
                      {"Clear", "Cancel"},
                      0};
    // Only the first button, "Clear", forgets the position.
    if (alerts_.runModal(alert) == 0) clearSavedPosition();
}

void GeneralSettingsModel::clearSavedPosition() {
    // Both the live property and the stored preference key are cleared, so the next start has no
    // saved position either.
    settings_.savedWindowPosition.set(std::nullopt);
    preferences_.remove(AppSettings::paletteWindowPositionKey);
}

std::optional<ThemeMode> GeneralSettingsModel::theme() const {
    return themeModeFromRawValue(settings_.themeMode.get());
}

void GeneralSettingsModel::chooseTheme(ThemeMode theme) { writeChoice(settings_.themeMode, theme); }

MenuBarIcon GeneralSettingsModel::menuBarIcon() const {
    // Unknown or empty text shows the speech bubble, but the stored text stays as it is until the
    // user chooses.
    return menuBarIconFromRawValue(settings_.menuBarIcon.get()).value_or(MenuBarIcon::textBubble);
}

void GeneralSettingsModel::chooseMenuBarIcon(MenuBarIcon icon) { writeChoice(settings_.menuBarIcon, icon); }

const char* GeneralSettingsModel::menuBarIconLabel(MenuBarIcon icon) {
    switch (icon) {
        case MenuBarIcon::textQuote: return "Quote Marks";
        case MenuBarIcon::command: return "Command Key";
        case MenuBarIcon::docText: return "Document";
        case MenuBarIcon::textBubble: return "Speech Bubble";
        case MenuBarIcon::searchText: return "Search Text";
    }
    // Reached only for a value outside the listed icons, which then gets an empty label.
    return "";
}

FontSize GeneralSettingsModel::fontSize() const { return settings_.fontSize(); }

void GeneralSettingsModel::chooseFontSize(FontSize size) { writeChoice(settings_.fontSizeString, size); }

// The update service gives nothing when the build has no version, and the tab then shows
// "Unknown".
std::string GeneralSettingsModel::version() const { return updateService_.currentVersion().value_or(kUnknown); }

std::string GeneralSettingsModel::build() const { return updateService_.buildNumber().value_or(kUnknown); }

std::string GeneralSettingsModel::launchCount() const { return std::to_string(settings_.launchCount.get()); }

std::optional<UpdateResultLine> GeneralSettingsModel::updateResultLine() const {
    const std::optional<UpdateCheckResult>& result = updateService_.updateCheckResult.get();
    if (!result) return std::nullopt;
    // An available update is checked first, then an error. Any other result reads as up to date.
    if (const auto* available = std::get_if<UpdateAvailable>(&*result)) {
        return UpdateResultLine{"arrow.down.circle", DesignTokens::blueColor,
                                "Update available: " + available->item.displayVersion};
    }
    if (const auto* error = std::get_if<UpdateCheckError>(&*result)) {
        return UpdateResultLine{"exclamationmark.triangle", DesignTokens::orangeColor,
                                "Check failed: " + error->message};
    }
    return UpdateResultLine{"checkmark.circle", DesignTokens::successColor, "You're running the latest version"};
}

const UpdateItem* GeneralSettingsModel::availableUpdate() const {
    const std::optional<UpdateCheckResult>& result = updateService_.updateCheckResult.get();
    if (!result) return nullptr;
    const auto* available = std::get_if<UpdateAvailable>(&*result);
    // Null when no check has run or the last result is not an available update.
    return available ? &available->item : nullptr;
}

void GeneralSettingsModel::installAvailableUpdate() {
    const UpdateItem* update = availableUpdate();
    // With no update nothing happens; an alert with the release page's address appears only when
    // installUpdate reports failure.
    if (update && !updateService_.installUpdate(*update)) {
        showUnopenedLocation(alerts_, "Could Not Open the Release Page", update->releasePageUrl);
    }
}

std::string GeneralSettingsModel::lastCheckedText() const {
    return "Last checked: " + updateService_.lastCheckDescription();
}

}  // namespace quorvel
