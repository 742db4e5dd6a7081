#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/Signal.h"
#include "foundation/KeyboardShortcut.h"

namespace quorvel {

class AppSettings;
class NotificationCenter;

// The first step of the onboarding: choosing the palette shortcut among three presets or
// recording one. Every choice is written to the settings at once, and the page then says
// so with "shortcutsChanged". What the page shows is read back from the stored table after
// every write, so a combination the settings refuse is never shown as chosen.
// Main thread only.
class WelcomePage {
public:
    struct Preset {
        KeyboardShortcut shortcut;
        std::string label;  // the Linux way: "Ctrl+Shift+."
    };
    static constexpr int kCustomChoice = -1;

    WelcomePage(AppSettings& settings, NotificationCenter& notifications);
    WelcomePage(const WelcomePage&) = delete;
    WelcomePage& operator=(const WelcomePage&) = delete;

    // When the page is shown: installs the first preset when there is no palette shortcut,
    // and marks the choice that matches the stored one.
    void appear();

    const std::vector<Preset>& presets() const { return presets_; }
    // The preset drawn as chosen, or kCustomChoice.
    int selectedPreset() const { return selectedPreset_; }
    // What the recorder field shows: the custom shortcut while no preset is chosen.
    std::optional<KeyboardShortcut> customShortcut() const;
    // Why the last recorded combination was not kept; empty when it was.
    const std::string& refusal() const { return refusal_; }

    void selectPreset(int index);
    // The recorder field hands over a combination (none clears the palette shortcut).
    void writeCustomShortcut(std::optional<KeyboardShortcut> shortcut);

    Signal<> changed;

private:
    std::optional<KeyboardShortcut> storedShortcut() const;
    // Stores the combination, shows what the table now holds and announces the change.
    void write(const std::optional<KeyboardShortcut>& shortcut);
    // Marks the preset matching the stored shortcut, else shows it as the custom choice.
    void showStoredShortcut();

    AppSettings& settings_;
    NotificationCenter& notifications_;
    std::vector<Preset> presets_;
    int selectedPreset_ = 0;
    std::optional<KeyboardShortcut> customShortcut_;
    std::string refusal_;
};

}  // namespace quorvel
