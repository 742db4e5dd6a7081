/*
 * Lets the first onboarding page pick the palette shortcut, writing every pick straight into the
 * settings. After each write, the page rebuilds its view of the choice from what the settings
 * actually hold. `write` is the single path for both presets and recorded combinations. It stores
 * the shortcut, compares the stored value with the request to set refusal_, reselects through
 * showStoredShortcut, posts the shortcuts-changed notification and emits changed.
 */
#include "onboarding/WelcomePage.h"

#include "common/NotificationCenter.h"
#include "foundation/AppSettings.h"
#include "foundation/ShortcutLabel.h"

namespace quorvel {
namespace {

// Three fixed presets, each labelled once here at construction; the key codes and modifier masks
// are passed through as given.
std::vector<WelcomePage::Preset> makePresets() {
    std::vector<WelcomePage::Preset> presets;
    for (const KeyboardShortcut& shortcut : {KeyboardShortcut(47, kCommandModifier | kShiftModifier),
                                             KeyboardShortcut(35, kControlModifier | kShiftModifier),
                                             KeyboardShortcut(35, kOptionModifier | kCommandModifier)}) {
        presets.push_back({shortcut, shortcutLabel(shortcut)});
    }
    return presets;
}

}  // namespace

WelcomePage::WelcomePage(AppSettings& settings, NotificationCenter& notifications)
    : settings_(settings), notifications_(notifications), presets_(makePresets()) {}

void WelcomePage::appear() {
    // With no stored palette shortcut the first preset is written. `write` emits changed itself,
    // so the early return avoids a second emit.
    if (!storedShortcut()) {
        selectedPreset_ = 0;
        write(presets_[0].shortcut);
        return;
    }
    showStoredShortcut();
    changed.emit();
}

std::optional<KeyboardShortcut> WelcomePage::customShortcut() const {
    if (selectedPreset_ != kCustomChoice) return std::nullopt;
    return customShortcut_;
}

void WelcomePage::selectPreset(int index) {
    // Out-of-range indexes, kCustomChoice (-1) among them, are ignored without writing anything.
    if (index < 0 || index >= static_cast<int>(presets_.size())) return;
    write(presets_[index].shortcut);
}

void WelcomePage::writeCustomShortcut(std::optional<KeyboardShortcut> shortcut) { write(shortcut); }

std::optional<KeyboardShortcut> WelcomePage::storedShortcut() const {
    const auto found = settings_.shortcuts.get().find(ShortcutAction::showPalette);
    if (found == settings_.shortcuts.get().end()) return std::nullopt;
    return found->second;
}

void WelcomePage::write(const std::optional<KeyboardShortcut>& shortcut) {
    settings_.setShortcut(ShortcutAction::showPalette, shortcut);
    const std::optional<KeyboardShortcut> stored = storedShortcut();
    // Cleared first so that a successful write erases the message left by an earlier refused one.
    refusal_.clear();
    // A refusal is reported only when a combination was asked for and the table now holds none or
    // a different one. Clearing with nullopt never produces a refusal.
    if (shortcut && !(stored && stored->isSameCombination(*shortcut))) {
        refusal_ = shortcutLabel(*shortcut) + " cannot open the palette: use Ctrl, Alt or Super in the shortcut";
    }
    showStoredShortcut();
    notifications_.post(kShortcutsChangedNotification);
    changed.emit();
}

void WelcomePage::showStoredShortcut() {
    const std::optional<KeyboardShortcut> stored = storedShortcut();
    // Custom with no value is assumed before the search. So an empty table shows the custom choice
    // with nothing recorded, and a stored preset leaves customShortcut_ empty.
    customShortcut_.reset();
    selectedPreset_ = kCustomChoice;
    if (!stored) return;
    for (std::size_t index = 0; index < presets_.size(); ++index) {
        if (presets_[index].shortcut.isSameCombination(*stored)) {
            selectedPreset_ = static_cast<int>(index);
            return;
        }
    }
    customShortcut_ = stored;
}

}  // namespace quorvel
