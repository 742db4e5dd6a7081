/*
 * Tests the Linux-style text label for a shortcut, which joins modifier names with "+" in the
 * order Ctrl, Alt, Shift, Super and then adds the key name. It also tests firstModifierName, which
 * gives the first of those names, or an empty string when no modifier is set.
 */
#include <gtest/gtest.h>

#include "foundation/ShortcutLabel.h"

namespace quorvel {
namespace {

TEST(ShortcutLabelTest, ModifiersInLinuxOrderThenTheKeyName) {
    struct Case {
        std::uint16_t keyCode;
        std::uint64_t modifiers;
        const char* label;
        const char* firstModifier;
    };
    // The constants do not map to the labels that share their names: Command shows as Ctrl,
    // Control as Super and Option as Alt. That is why Control|Shift gives "Shift+Super+P".
    const Case cases[] = {
        {47, kCommandModifier | kShiftModifier, "Ctrl+Shift+.", "Ctrl"},  // the palette's default
        {45, kCommandModifier, "Ctrl+N", "Ctrl"},
        {18, kCommandModifier | kShiftModifier, "Ctrl+Shift+1", "Ctrl"},
        {53, 0, "Escape", ""},
        {36, 0, "Return", ""},
        {126, 0, "\u2191", ""},
        {125, 0, "\u2193", ""},
        {0, kControlModifier | kOptionModifier | kShiftModifier | kCommandModifier, "Ctrl+Alt+Shift+Super+A", "Ctrl"},
        {35, kControlModifier | kShiftModifier, "Shift+Super+P", "Shift"},
        {35, kOptionModifier | kCommandModifier, "Ctrl+Alt+P", "Ctrl"},
        {49, kOptionModifier, "Alt+Space", "Alt"},
        {105, kCommandModifier, "Ctrl+Key105", "Ctrl"},
        // Bits other than the four modifiers (Caps Lock, the keypad, Fn) are not shown.
        {113, 0x10000 | 0x200000 | 0x800000, "F15", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shortcutLabel(c.keyCode, c.modifiers), c.label) << c.keyCode << " " << c.modifiers;
        EXPECT_EQ(shortcutLabel(KeyboardShortcut(c.keyCode, c.modifiers)), c.label);
        EXPECT_EQ(firstModifierName(c.modifiers), c.firstModifier) << c.label;
    }
}

TEST(ShortcutLabelTest, TheLogFormStaysSymbolic) {
    // displayString keeps the symbols for this same shortcut, so the log form and the label
    // differ.
    const KeyboardShortcut palette(47, kCommandModifier | kShiftModifier);
    EXPECT_EQ(palette.displayString(), "\u21E7\u2318.");
    EXPECT_EQ(shortcutLabel(palette), "Ctrl+Shift+.");
}

}  // namespace
}  // namespace quorvel
