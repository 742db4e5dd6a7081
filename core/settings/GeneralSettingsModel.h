#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/Signal.h"
#include "design/DesignTokens.h"
#include "foundation/DefaultPosition.h"
#include "foundation/FontSize.h"
#include "foundation/KeyboardShortcut.h"
#include "foundation/MenuBarIcon.h"
#include "foundation/ThemeMode.h"
#include "shell/SoftwareUpdateService.h"

namespace quorvel {

class Alerts;
class AppSettings;
class Preferences;

// The line the Updates box shows for the outcome of the last check.
struct UpdateResultLine {
    const char* symbol;
    DesignTokens::DynamicColor color;
    std::string text;
};

// What the General settings tab shows and does: the palette shortcut, the palette
// window, theme, effects, font size, the program's version and the update checks.
// Choosing writes the setting at once and runs its change handling; choosing the value
// already selected writes nothing. Texts stored by another version that name no choice
// select nothing (position, theme) or the default (icon, font size) and stay stored as
// they are until the user chooses. Main thread only.
class GeneralSettingsModel {
public:
    GeneralSettingsModel(AppSettings& settings, Preferences& preferences, Alerts& alerts,
                         SoftwareUpdateService& updateService);

    // Any value the tab shows changed, here or elsewhere.
    Signal<> changed;

    // Keyboard Shortcut box. Every write is followed by "shortcutsChanged", also when the
    // settings refused the combination (one without Ctrl, Alt or Super).
    std::optional<KeyboardShortcut> paletteShortcut() const;
    void writePaletteShortcut(const std::optional<KeyboardShortcut>& shortcut);
    // Binds the default combination again, taking it from any other action that holds it.
    void restoreDefaultShortcut();

    // Palette Window box.
    std::optional<DefaultPosition> position() const;
    void choosePosition(DefaultPosition position);
    // A custom position is kept; "Clear" asks before forgetting it.
    bool hasSavedPosition() const;
    void askToClearSavedPosition();

    // Theme box.
    std::optional<ThemeMode> theme() const;
    void chooseTheme(ThemeMode theme);

    // Visual Effects box.
    MenuBarIcon menuBarIcon() const;
    void chooseMenuBarIcon(MenuBarIcon icon);
    static const char* menuBarIconLabel(MenuBarIcon icon);

    // Accessibility box.
    FontSize fontSize() const;
    void chooseFontSize(FontSize size);

    // App Information box: "Unknown" when the build does not say.
    std::string version() const;
    std::string build() const;
    std::string launchCount() const;

    // Updates box.
    SoftwareUpdateService& updates() { return updateService_; }
    std::optional<UpdateResultLine> updateResultLine() const;
    // The release an "Install Update" button offers, while there is one.
    const UpdateItem* availableUpdate() const;
    // Opens its release page; an alert gives the address when nothing could open it.
    void installAvailableUpdate();
    std::string lastCheckedText() const;

private:
    void clearSavedPosition();

    AppSettings& settings_;
    Preferences& preferences_;
    Alerts& alerts_;
    SoftwareUpdateService& updateService_;
    std::vector<Connection> observations_;
};

}  // namespace quorvel
