/*
 * Builds the user-facing text of key combinations from modifier bits and a key code. An action's
 * combination is looked up first in a given table and then in the default shortcuts. The order of
 * kModifiers fixes the order of modifiers in every label.
 */
#include "foundation/ShortcutLabel.h"

namespace quorvel {

namespace {

struct Modifier {
    std::uint64_t flag;
    const char* name;
};
// Ctrl stands for Command, Alt for Option and Super for Control, as the key monitors map them.
constexpr Modifier kModifiers[] = {
    {kCommandModifier, "Ctrl"}, {kOptionModifier, "Alt"}, {kShiftModifier, "Shift"}, {kControlModifier, "Super"}};

// The action's combination in `table`, or its default one when the table binds none.
const KeyboardShortcut* boundOrDefault(const ShortcutMap& table, ShortcutAction action) {
    // The table wins, and the defaults are searched only when it has no binding. Null comes back
    // when neither one binds the action.
    for (const ShortcutMap* each : {&table, &KeyboardShortcut::defaultShortcuts()}) {
        const auto found = each->find(action);
        if (found != each->end()) return &found->second;
    }
    return nullptr;
}

}  // namespace

// Each set modifier adds its name and a '+'. Command and Shift with a key named "." give
// "Ctrl+Shift+.", and no modifiers give the key's name alone.
std::string shortcutLabel(std::uint16_t keyCode, std::uint64_t modifierFlags) {
    std::string label;
    for (const Modifier& modifier : kModifiers) {
        if (modifierFlags & modifier.flag) {
            label += modifier.name;
            label += '+';
        }
    }
    return label + KeyboardShortcut::keyName(keyCode);
}

// Picks the first modifier in kModifiers order, not the one pressed first: Option together with
// Control gives "Alt".
std::string firstModifierName(std::uint64_t modifierFlags) {
    for (const Modifier& modifier : kModifiers) {
        if (modifierFlags & modifier.flag) return modifier.name;
    }
    return {};
}

std::string shortcutLabel(const KeyboardShortcut& shortcut) {
    return shortcutLabel(shortcut.keyCode(), shortcut.modifierFlags());
}

std::string shortcutLabel(const ShortcutMap& table, ShortcutAction action) {
    const KeyboardShortcut* shortcut = boundOrDefault(table, action);
    return shortcut ? shortcutLabel(*shortcut) : std::string();
}

std::string firstModifierName(const ShortcutMap& table, ShortcutAction action) {
    const KeyboardShortcut* shortcut = boundOrDefault(table, action);
    return shortcut ? firstModifierName(shortcut->modifierFlags()) : std::string();
}

}  // namespace quorvel
