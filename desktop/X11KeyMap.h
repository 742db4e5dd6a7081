#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>

struct _XDisplay;

namespace quorvel {

// Translates between physical X11 keys and the stored key model (macOS virtual key codes
// and modifier bits), independent of the keyboard layout. X11 keycodes are evdev codes
// plus 8, as the evdev driver of a PC 105-key keyboard reports them. Modifiers map
// Ctrl <-> Command, Alt <-> Option, Super <-> Control, Shift <-> Shift.
class X11KeyMap {
public:
    X11KeyMap() = delete;

    // X11 modifier state bits (ShiftMask, ControlMask, Mod1Mask, Mod4Mask).
    static constexpr std::uint32_t kX11ShiftMask = 1u << 0;
    static constexpr std::uint32_t kX11ControlMask = 1u << 2;
    static constexpr std::uint32_t kX11Mod1Mask = 1u << 3;
    static constexpr std::uint32_t kX11Mod4Mask = 1u << 6;

    // No value for a key without a counterpart.
    static std::optional<std::uint16_t> macKeyCode(std::uint32_t x11Keycode);
    static std::optional<std::uint32_t> x11Keycode(std::uint16_t macKeyCode);

    // Other bits (Caps Lock, Num Lock, pointer buttons, ...) are dropped both ways.
    static std::uint64_t macModifierFlags(std::uint32_t x11State);
    static std::uint32_t x11State(std::uint64_t macModifierFlags);

    // The X11 modifier state bits each key sets in the modifier mapping now, by X11 keycode;
    // keys that set none are left out. Options such as ctrl:swapcaps move modifiers to other
    // keys, and the state a chord is matched by follows this mapping.
    static std::map<std::uint32_t, std::uint32_t> modifierMasks(_XDisplay* display);

    // The keys that are AltGr (the level-3 shift) in the layout and group in use now: the
    // right Alt key, in many layouts. A chord is matched whether AltGr is held or not. Not
    // always in the core modifier map: a layout may set the modifier by an XKB action.
    static std::set<std::uint32_t> altGrKeys(_XDisplay* display);
};

}  // namespace quorvel
