/*
 * Checks X11KeyMap's translation between X11 keycodes and modifier state on one side and the mac
 * key codes and modifier flags used by KeyboardShortcut on the other. Key codes are checked both
 * ways: against a table of known pairs, by a sweep over every 16-bit code for coverage and
 * one-to-one mapping, and with codes that must map to nothing. Modifiers are checked as bit masks
 * in both directions, including bits that must be dropped.
 */
#include <gtest/gtest.h>

#include <set>

#include "X11KeyMap.h"
#include "foundation/KeyboardShortcut.h"

namespace quorvel {
namespace {

// X11 keycodes of the evdev keycode set (xkb names in the comments).
struct KeyCase {
    // X11 keycode and the mac code it must translate to; the name is printed only when a row
    // fails.
    std::uint32_t x11;
    std::uint16_t mac;
    const char* name;
};

// Each pair is checked in both directions, so an entry that maps one way but not back fails.
const KeyCase kKnownKeys[] = {
    {38, 0, "A (AC01)"},          {39, 1, "S (AC02)"},          {52, 6, "Z (AB01)"},         {24, 12, "Q (AD01)"},
    {29, 16, "Y (AD06)"},         {28, 17, "T (AD05)"},         {57, 45, "N (AB06)"},        {58, 46, "M (AB07)"},
    {10, 18, "1 (AE01)"},         {13, 21, "4 (AE04)"},         {14, 23, "5 (AE05)"},        {15, 22, "6 (AE06)"},
    {17, 28, "8 (AE08)"},         {18, 25, "9 (AE09)"},         {19, 29, "0 (AE10)"},        {20, 27, "- (AE11)"},
    {21, 24, "= (AE12)"},         {34, 33, "[ (AD11)"},         {35, 30, "] (AD12)"},        {47, 41, "; (AC10)"},
    {48, 39, "' (AC11)"},         {49, 50, "` (TLDE)"},         {51, 42, "\\ (BKSL)"},       {59, 43, ", (AB08)"},
    {60, 47, ". (AB09)"},         {61, 44, "/ (AB10)"},         {36, 36, "Return (RTRN)"},   {23, 48, "Tab (TAB)"},
    {65, 49, "Space (SPCE)"},     {22, 51, "BackSpace (BKSP)"}, {9, 53, "Escape (ESC)"},     {118, 114, "Insert (INS)"},
    {110, 115, "Home (HOME)"},    {112, 116, "Prior (PGUP)"},   {119, 117, "Delete (DELE)"}, {115, 119, "End (END)"},
    {117, 121, "Next (PGDN)"},    {67, 122, "F1 (FK01)"},       {68, 120, "F2 (FK02)"},      {69, 99, "F3 (FK03)"},
    {70, 118, "F4 (FK04)"},       {71, 96, "F5 (FK05)"},        {72, 97, "F6 (FK06)"},       {73, 98, "F7 (FK07)"},
    {74, 100, "F8 (FK08)"},       {75, 101, "F9 (FK09)"},       {76, 109, "F10 (FK10)"},     {95, 103, "F11 (FK11)"},
    {96, 111, "F12 (FK12)"},      {191, 105, "F13 (FK13)"},     {192, 107, "F14 (FK14)"},    {193, 113, "F15 (FK15)"},
    {113, 123, "Left (LEFT)"},    {114, 124, "Right (RGHT)"},   {116, 125, "Down (DOWN)"},   {111, 126, "Up (UP)"},
    {104, 76, "KP Enter (KPEN)"}, {125, 81, "KP = (KPEQ)"},     {90, 82, "KP 0 (KP0)"},      {91, 65, "KP . (KPDL)"},
    {37, 55, "Ctrl (LCTL)"},      {105, 54, "Ctrl (RCTL)"},     {64, 58, "Alt (LALT)"},      {108, 61, "Alt (RALT)"},
    {133, 59, "Super (LWIN)"},    {134, 62, "Super (RWIN)"},    {50, 56, "Shift (LFSH)"},    {62, 60, "Shift (RTSH)"},
    {66, 57, "Caps Lock (CAPS)"}, {94, 10, "< > (LSGT)"},
};

// Both lookups return optionals; comparing with a plain value also fails when the result is empty.
TEST(X11KeyMapTest, KnownKeysMapBothWays) {
    for (const KeyCase& key : kKnownKeys) {
        EXPECT_EQ(X11KeyMap::macKeyCode(key.x11), key.mac) << key.name;
        EXPECT_EQ(X11KeyMap::x11Keycode(key.mac), key.x11) << key.name;
    }
}

// The sweep covers all 65536 codes, so it catches any mac code that maps to an X11 keycode without
// mapping back.
TEST(X11KeyMapTest, EveryNamedKeyHasAPhysicalKeyAndTheMapIsOneToOne) {
    std::set<std::uint32_t> x11Codes;
    for (int mac = 0; mac <= 0xFFFF; ++mac) {
        const auto code = static_cast<std::uint16_t>(mac);
        // A key counts as named when keyName gives anything other than the fallback "Key<number>";
        // for example, a code whose name is "Key300" is unnamed and may lack a keycode.
        const bool named = KeyboardShortcut::keyName(code) != "Key" + std::to_string(mac);
        const auto x11 = X11KeyMap::x11Keycode(code);
        if (named) {
            EXPECT_TRUE(x11.has_value()) << KeyboardShortcut::keyName(code);
        }
        if (!x11) continue;
        // insert reports false for an X11 keycode that is already in the set, so two mac codes
        // landing on one keycode fail here.
        EXPECT_TRUE(x11Codes.insert(*x11).second) << "two macOS codes share X11 keycode " << *x11;
        EXPECT_EQ(X11KeyMap::macKeyCode(*x11), code);
    }
    // All default shortcuts can be pressed.
    for (const auto& [action, shortcut] : KeyboardShortcut::defaultShortcuts()) {
        // rawValue names the action whose default key has no X11 keycode.
        EXPECT_TRUE(X11KeyMap::x11Keycode(shortcut.keyCode()).has_value()) << rawValue(action);
    }
}

TEST(X11KeyMapTest, KeysWithoutCounterpartGiveNothing) {
    // These cover keycodes below the first key, keys with no mac counterpart, and values past the
    // table.
    for (const std::uint32_t x11 : {0u, 8u, 77u /* Num Lock */, 107u /* Print */, 255u, 1000u}) {
        EXPECT_FALSE(X11KeyMap::macKeyCode(x11).has_value()) << x11;
    }
    for (const std::uint16_t mac : {52, 63 /* Function */, 71 /* Clear */, 106 /* F16 */, 0xFFFF}) {
        EXPECT_FALSE(X11KeyMap::x11Keycode(mac).has_value()) << mac;
    }
}

TEST(X11KeyMapTest, ModifiersMapBothWays) {
    struct Case {
        std::uint32_t x11State;
        std::uint64_t mac;
    };
    // The bits are X11 state bits: Shift 1, Control 4, Mod1 8, Mod4 64. Ctrl maps to Command, and
    // Super maps to Control.
    const Case cases[] = {
        {0, 0},
        {4, kCommandModifier},                       // Ctrl
        {8, kOptionModifier},                        // Alt
        {64, kControlModifier},                      // Super
        {1, kShiftModifier},                         // Shift
        {4 | 1, kCommandModifier | kShiftModifier},  // Ctrl+Shift: the default chord
        {4 | 8 | 64 | 1, kCommandModifier | kOptionModifier | kControlModifier | kShiftModifier},
    };
    // Each row must survive a round trip, so the mapping between these four bits and four flags is
    // exact.
    for (const Case& c : cases) {
        EXPECT_EQ(X11KeyMap::macModifierFlags(c.x11State), c.mac) << c.x11State;
        EXPECT_EQ(X11KeyMap::x11State(c.mac), c.x11State) << c.mac;
    }
    // Caps Lock (2), Num Lock (Mod2, 16), Mod3, Mod5 and pointer buttons are dropped.
    EXPECT_EQ(X11KeyMap::macModifierFlags(2 | 16 | 32 | 128 | 256 | 4), kCommandModifier);
    // Caps Lock and Function bits of a mask have no X11 counterpart here.
    EXPECT_EQ(X11KeyMap::x11State(0x10000 | 0x800000 | kShiftModifier), 1u);
}

}  // namespace
}  // namespace quorvel
