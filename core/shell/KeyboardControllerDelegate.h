#pragma once

namespace quorvel {

// Receives what the key monitors recognised; the controller never acts itself.
class KeyboardControllerDelegate {
public:
    virtual ~KeyboardControllerDelegate() = default;

    virtual void keyboardShowPalette() = 0;
    virtual bool keyboardIsPaletteVisible() = 0;
    virtual void keyboardHidePalette() = 0;
    virtual void keyboardNavigateUp() = 0;
    virtual void keyboardNavigateDown() = 0;
    virtual void keyboardNewPrompt() = 0;
    // slot is 1 to 9.
    virtual void keyboardQuickSlot(int slot) = 0;
};

}  // namespace quorvel
