#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace quorvel {

// In-process notification names of the shortcut area.
inline constexpr char kShortcutsChangedNotification[] = "shortcutsChanged";
inline constexpr char kTestShowPaletteNotification[] = "TestShowPalette";
inline constexpr char kTestHidePaletteNotification[] = "TestHidePalette";

// Modifier bits as key events report them (macOS modifier-flag mask).
inline constexpr std::uint64_t kShiftModifier = 0x20000;
inline constexpr std::uint64_t kControlModifier = 0x40000;
inline constexpr std::uint64_t kOptionModifier = 0x80000;
inline constexpr std::uint64_t kCommandModifier = 0x100000;
// Control, Option or Command: a modifier other than Shift.
inline constexpr std::uint64_t kNonShiftModifiers = kControlModifier | kOptionModifier | kCommandModifier;

// The actions a key combination can be bound to, in their fixed order.
enum class ShortcutAction {
    showPalette,
    navigateUp,
    navigateDown,
    closePalette,
    insertPrompt,
    newPrompt,
    quickSlot1,
    quickSlot2,
    quickSlot3,
    quickSlot4,
    quickSlot5,
    quickSlot6,
    quickSlot7,
    quickSlot8,
    quickSlot9,
};

// The quick slots are numbered from 1, one for each quick-slot action.
inline constexpr int kQuickSlotCount =
    static_cast<int>(ShortcutAction::quickSlot9) - static_cast<int>(ShortcutAction::quickSlot1) + 1;
// A prompt's record takes any number; only these name a slot.
constexpr bool isQuickSlot(std::int64_t number) { return number >= 1 && number <= kQuickSlotCount; }
// The action of quick slot `slot` (1 to kQuickSlotCount).
constexpr ShortcutAction quickSlotAction(int slot) {
    return static_cast<ShortcutAction>(static_cast<int>(ShortcutAction::quickSlot1) + slot - 1);
}

inline constexpr std::array<ShortcutAction, 15> kAllShortcutActions = {
    ShortcutAction::showPalette,  ShortcutAction::navigateUp,   ShortcutAction::navigateDown,
    ShortcutAction::closePalette, ShortcutAction::insertPrompt, ShortcutAction::newPrompt,
    ShortcutAction::quickSlot1,   ShortcutAction::quickSlot2,   ShortcutAction::quickSlot3,
    ShortcutAction::quickSlot4,   ShortcutAction::quickSlot5,   ShortcutAction::quickSlot6,
    ShortcutAction::quickSlot7,   ShortcutAction::quickSlot8,   ShortcutAction::quickSlot9,
};

// "show_palette", "quick_slot_1", ...: the stored and analytics form.
std::string_view rawValue(ShortcutAction action);
// "showPalette", "quickSlot1", ...: the name used in log messages.
std::string_view caseName(ShortcutAction action);
std::optional<ShortcutAction> shortcutActionFromRawValue(std::string_view raw);

// One key combination: a macOS virtual key code and modifier mask. Every value built,
// including every decoded one, gets a new id, and equality includes the id: code that
// asks whether two shortcuts are the same combination compares keyCode and modifierFlags.
class KeyboardShortcut {
public:
    KeyboardShortcut(std::uint16_t keyCode, std::uint64_t modifierFlags);

    const std::string& id() const { return id_; }
    std::uint16_t keyCode() const { return keyCode_; }
    std::uint64_t modifierFlags() const { return modifierFlags_; }
    // The same key and modifiers, whatever the ids.
    bool isSameCombination(const KeyboardShortcut& other) const {
        return keyCode_ == other.keyCode_ && modifierFlags_ == other.modifierFlags_;
    }

    // Modifier symbols (⌃⌥⇧⌘, in that order) followed by the key's name.
    std::string displayString() const;

    // The display name of a key code; codes outside the table read "Key" + the code.
    static std::string keyName(std::uint16_t keyCode);
    // The default binding of every action, built once; the same ids for the whole run.
    static const std::map<ShortcutAction, KeyboardShortcut>& defaultShortcuts();

    bool operator==(const KeyboardShortcut&) const = default;

private:
    std::string id_;
    std::uint16_t keyCode_;
    std::uint64_t modifierFlags_;
};

using ShortcutMap = std::map<ShortcutAction, KeyboardShortcut>;

// The stored form of a binding table: a flat JSON array alternating an action's raw value
// and an object {"keyCode": ..., "modifierFlags": ...}; unbound actions have no pair.
std::string encodeShortcuts(const ShortcutMap& shortcuts);
// The same, followed by a pair of action and null for every action without a binding, so
// that a reader can tell an action the user unbound from one the table never knew.
std::string encodeShortcutsWithUnbound(const ShortcutMap& shortcuts);
// Reads the stored form, accepting pairs in any order (a later pair for the same action
// wins). An action paired with null has no binding and is added to `unbound` (when given).
// Anything else fails as a whole: no table, and `error` (when given) says why.
std::optional<ShortcutMap> decodeShortcuts(std::string_view json, std::string* error = nullptr,
                                           std::set<ShortcutAction>* unbound = nullptr);

}  // namespace quorvel
