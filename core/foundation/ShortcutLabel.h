#pragma once

#include <cstdint>
#include <string>

#include "foundation/KeyboardShortcut.h"

namespace quorvel {

// The label a user reads for a key combination, the way Linux desktops write it:
// "Ctrl+Shift+.", "Ctrl+N", "Escape". Modifiers come first, in the order Ctrl, Alt, Shift,
// Super (the stored Command, Option, Shift and Control bits), then the key's name from
// KeyboardShortcut::keyName. The log keeps KeyboardShortcut::displayString.
std::string shortcutLabel(std::uint16_t keyCode, std::uint64_t modifierFlags);
std::string shortcutLabel(const KeyboardShortcut& shortcut);
// The first modifier's name in a label ("Ctrl" of "Ctrl+Shift+."); empty without modifiers.
std::string firstModifierName(std::uint64_t modifierFlags);
// The label of the action's combination in `table`, or of its default one when the table
// binds none (a text that names the key the action is usually on).
std::string shortcutLabel(const ShortcutMap& table, ShortcutAction action);
// The first modifier's name of the action's combination in `table`, or of its default one.
std::string firstModifierName(const ShortcutMap& table, ShortcutAction action);

}  // namespace quorvel
