#include "X11KeyMap.h"

#include <array>

#include "foundation/KeyboardShortcut.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace quorvel {

namespace {

struct KeyPair {
    std::uint16_t evdev;  // Linux input event code; the X11 keycode is this plus 8
    std::uint16_t mac;    // macOS virtual key code
};

// One physical key per row, each code at most once on either side.
constexpr std::array<KeyPair, 104> kKeys = {{
    // Letters
    {30, 0},   // A
    {31, 1},   // S
    {32, 2},   // D
    {33, 3},   // F
    {35, 4},   // H
    {34, 5},   // G
    {44, 6},   // Z
    {45, 7},   // X
    {46, 8},   // C
    {47, 9},   // V
    {48, 11},  // B
    {16, 12},  // Q
    {17, 13},  // W
    {18, 14},  // E
    {19, 15},  // R
    {21, 16},  // Y
    {20, 17},  // T
    {24, 31},  // O
    {22, 32},  // U
    {23, 34},  // I
    {25, 35},  // P
    {38, 37},  // L
    {36, 38},  // J
    {37, 40},  // K
    {49, 45},  // N
    {50, 46},  // M
    // Digits
    {2, 18},   // 1
    {3, 19},   // 2
    {4, 20},   // 3
    {5, 21},   // 4
    {6, 23},   // 5
    {7, 22},   // 6
    {8, 26},   // 7
    {9, 28},   // 8
    {10, 25},  // 9
    {11, 29},  // 0
    // Punctuation
    {13, 24},  // =
    {12, 27},  // -
    {27, 30},  // ]
    {26, 33},  // [
    {40, 39},  // '
    {39, 41},  // ;
    {43, 42},  // backslash
    {51, 43},  // ,
    {53, 44},  // /
    {52, 47},  // .
    {41, 50},  // `
    {86, 10},  // < > left of Z on ISO keyboards -> ISO Section
    // Named keys
    {28, 36},    // Return
    {15, 48},    // Tab
    {57, 49},    // Space
    {14, 51},    // BackSpace -> Delete
    {1, 53},     // Escape
    {110, 114},  // Insert -> Help
    {102, 115},  // Home
    {104, 116},  // Page Up
    {111, 117},  // Delete -> Forward Delete
    {107, 119},  // End
    {109, 121},  // Page Down
    // Function keys
    {59, 122},   // F1
    {60, 120},   // F2
    {61, 99},    // F3
    {62, 118},   // F4
    {63, 96},    // F5
    {64, 97},    // F6
    {65, 98},    // F7
    {66, 100},   // F8
    {67, 101},   // F9
    {68, 109},   // F10
    {87, 103},   // F11
    {88, 111},   // F12
    {183, 105},  // F13
    {184, 107},  // F14
    {185, 113},  // F15
    // Arrows
    {105, 123},  // Left
    {106, 124},  // Right
    {108, 125},  // Down
    {103, 126},  // Up
    // Keypad
    {83, 65},   // .
    {55, 67},   // *
    {78, 69},   // +
    {98, 75},   // /
    {96, 76},   // Enter
    {74, 78},   // -
    {117, 81},  // =
    {82, 82},   // 0
    {79, 83},   // 1
    {80, 84},   // 2
    {81, 85},   // 3
    {75, 86},   // 4
    {76, 87},   // 5
    {77, 88},   // 6
    {71, 89},   // 7
    {72, 91},   // 8
    {73, 92},   // 9
    // Modifier keys, following the modifier mapping
    {29, 55},   // Left Ctrl -> Command
    {97, 54},   // Right Ctrl -> Right Command
    {42, 56},   // Left Shift -> Shift
    {54, 60},   // Right Shift -> Right Shift
    {56, 58},   // Left Alt -> Option
    {100, 61},  // Right Alt -> Right Option
    {125, 59},  // Left Super -> Control
    {126, 62},  // Right Super -> Right Control
    {58, 57},   // Caps Lock
}};

constexpr std::uint32_t kEvdevOffset = 8;

struct ModifierPair {
    std::uint32_t x11;
    std::uint64_t mac;
};

constexpr std::array<ModifierPair, 4> kModifiers = {{
    {X11KeyMap::kX11ControlMask, kCommandModifier},
    {X11KeyMap::kX11Mod1Mask, kOptionModifier},
    {X11KeyMap::kX11Mod4Mask, kControlModifier},
    {X11KeyMap::kX11ShiftMask, kShiftModifier},
}};

}  // namespace

std::optional<std::uint16_t> X11KeyMap::macKeyCode(std::uint32_t x11Keycode) {
    for (const KeyPair& key : kKeys) {
        if (key.evdev + kEvdevOffset == x11Keycode) return key.mac;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> X11KeyMap::x11Keycode(std::uint16_t macKeyCode) {
    for (const KeyPair& key : kKeys) {
        if (key.mac == macKeyCode) return key.evdev + kEvdevOffset;
    }
    return std::nullopt;
}

std::uint64_t X11KeyMap::macModifierFlags(std::uint32_t x11State) {
    std::uint64_t flags = 0;
    for (const ModifierPair& modifier : kModifiers) {
        if (x11State & modifier.x11) flags |= modifier.mac;
    }
    return flags;
}

std::uint32_t X11KeyMap::x11State(std::uint64_t macModifierFlags) {
    std::uint32_t state = 0;
    for (const ModifierPair& modifier : kModifiers) {
        if (macModifierFlags & modifier.mac) state |= modifier.x11;
    }
    return state;
}

std::map<std::uint32_t, std::uint32_t> X11KeyMap::modifierMasks(Display* x) {
    std::map<std::uint32_t, std::uint32_t> masks;
    XModifierKeymap* mapping = XGetModifierMapping(x);
    if (!mapping) return masks;
    for (int modifier = ShiftMapIndex; modifier <= Mod5MapIndex; ++modifier) {
        for (int slot = 0; slot < mapping->max_keypermod; ++slot) {
            const KeyCode keycode = mapping->modifiermap[modifier * mapping->max_keypermod + slot];
            if (keycode != 0) masks[keycode] |= 1u << modifier;
        }
    }
    XFreeModifiermap(mapping);
    return masks;
}

std::set<std::uint32_t> X11KeyMap::altGrKeys(Display* x) {
    std::set<std::uint32_t> keys;
    XkbStateRec state{};
    XkbDescPtr keyboard = XkbGetMap(x, XkbAllClientInfoMask, XkbUseCoreKbd);
    if (keyboard && XkbGetState(x, XkbUseCoreKbd, &state) == Success) {
        for (int keycode = keyboard->min_key_code; keycode <= keyboard->max_key_code; ++keycode) {
            unsigned int unused = 0;
            KeySym keysym = NoSymbol;
            XkbTranslateKeyCode(keyboard, static_cast<KeyCode>(keycode), XkbBuildCoreState(0, state.group), &unused,
                                &keysym);
            if (keysym == XK_ISO_Level3_Shift) keys.insert(static_cast<std::uint32_t>(keycode));
        }
    }
    if (keyboard) XkbFreeKeyboard(keyboard, 0, True);
    return keys;
}

}  // namespace quorvel
