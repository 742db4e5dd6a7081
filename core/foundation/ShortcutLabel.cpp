#include "foundation/ShortcutLabel.h"

namespace quorvel {

std::string shortcutLabel(std::uint16_t keyCode, std::uint64_t modifierFlags) {
    struct Modifier {
        std::uint64_t flag;
        const char* name;
    };
    // Ctrl stands for Command, Alt for Option and Super for Control, as the key monitors map them.
    static constexpr Modifier kModifiers[] = {
        {kCommandModifier, "Ctrl"}, {kOptionModifier, "Alt"}, {kShiftModifier, "Shift"}, {kControlModifier, "Super"}};
    std::string label;
    for (const Modifier& modifier : kModifiers) {
        if (modifierFlags & modifier.flag) {
            label += modifier.name;
            label += '+';
        }
    }
    return label + KeyboardShortcut::keyName(keyCode);
}

std::string shortcutLabel(const KeyboardShortcut& shortcut) {
    return shortcutLabel(shortcut.keyCode(), shortcut.modifierFlags());
}

std::string shortcutLabel(const ShortcutMap& table, ShortcutAction action) {
    const auto found = table.find(action);
    if (found != table.end()) return shortcutLabel(found->second);
    const ShortcutMap& defaults = KeyboardShortcut::defaultShortcuts();
    const auto fallback = defaults.find(action);
    return fallback != defaults.end() ? shortcutLabel(fallback->second) : std::string();
}

}  // namespace quorvel
