#pragma once

namespace quorvel {

// The keystrokes the text insertion posts to the application in front.
enum class SynthesizedKey {
    commandV,     // paste (Ctrl+V on Linux)
    commandUp,    // caret to the start of the text (Ctrl+Home on Linux)
    commandDown,  // caret to the end of the text (Ctrl+End on Linux)
};

// Posts synthetic key presses. Main thread only.
//
// The user may still hold the chord that started an insertion; a synthesized key
// would merge with those modifiers (Ctrl+Shift+V instead of Ctrl+V). The caller
// therefore brackets its keystrokes with releaseHeldModifiers() and
// restoreHeldModifiers(): the first releases every modifier key the user holds
// down, the second presses again those the user still holds at that moment, so the
// modifier state matches the keyboard again.
class KeySynthesizer {
public:
    virtual ~KeySynthesizer() = default;

    virtual void releaseHeldModifiers() = 0;
    // Posts the key down and key up back to back; an event that cannot be made is skipped.
    virtual void postKeyStroke(SynthesizedKey key) = 0;
    virtual void restoreHeldModifiers() = 0;
};

}  // namespace quorvel
