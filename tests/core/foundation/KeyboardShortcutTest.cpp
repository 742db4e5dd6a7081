/*
 * Tests the keyboard shortcut model: the ShortcutAction raw values and case names, the fixed
 * default binding table, per-value ids that make equality stricter than the key combination, the
 * symbolic display strings and key-name table, and the JSON stored form. The stored form is a flat
 * array that alternates an action's raw value with either an object holding keyCode and
 * modifierFlags or null for an unbound action. Decoding is all-or-nothing, gives fresh ids, lets a
 * later pair for the same action replace an earlier one, and refuses tables nested past the shared
 * depth bound.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/Json.h"
#include "foundation/KeyboardShortcut.h"
#include "support/NestedJson.h"

namespace quorvel {
namespace {

// This mask equals 0x120000 (1179648), the number the default table and the stored-form tests
// expect for Command plus Shift.
constexpr std::uint64_t kCommandShift = kCommandModifier | kShiftModifier;

TEST(ShortcutActionTest, RawValuesInDeclarationOrderAndBack) {
    const char* expected[] = {"show_palette", "navigate_up",  "navigate_down", "close_palette", "insert_prompt",
                              "new_prompt",   "quick_slot_1", "quick_slot_2",  "quick_slot_3",  "quick_slot_4",
                              "quick_slot_5", "quick_slot_6", "quick_slot_7",  "quick_slot_8",  "quick_slot_9"};
    // The size check comes first so that the index loop cannot read past the expected array if an
    // action is added or removed.
    ASSERT_EQ(kAllShortcutActions.size(), std::size(expected));
    for (std::size_t i = 0; i < kAllShortcutActions.size(); ++i) {
        EXPECT_EQ(rawValue(kAllShortcutActions[i]), expected[i]);
        EXPECT_EQ(shortcutActionFromRawValue(expected[i]), kAllShortcutActions[i]);
    }
    EXPECT_EQ(caseName(ShortcutAction::quickSlot3), "quickSlot3");
    EXPECT_EQ(caseName(ShortcutAction::showPalette), "showPalette");
    // Parsing is exact: the empty string, the camelCase case name, an out-of-range slot number,
    // different letter case and a trailing space all yield no action.
    for (const char* unknown : {"", "showPalette", "quick_slot_10", "SHOW_PALETTE", "show_palette "}) {
        EXPECT_FALSE(shortcutActionFromRawValue(unknown).has_value()) << unknown;
    }
}

TEST(KeyboardShortcutTest, DefaultTableBindsEveryActionOnceWithStableIds) {
    struct Expected {
        ShortcutAction action;
        std::uint16_t keyCode;
        std::uint64_t modifiers;
    };
    // Masks are written as raw numbers here: 0x120000 is Command plus Shift and 0x100000 is
    // Command alone, as the decoded values in the stored-form tests confirm. Quick-slot key codes
    // are not consecutive (slot 5 is 23, slot 6 is 22) because they follow the key-name table
    // below.
    const Expected table[] = {
        {ShortcutAction::showPalette, 47, 0x120000}, {ShortcutAction::navigateUp, 126, 0},
        {ShortcutAction::navigateDown, 125, 0},      {ShortcutAction::closePalette, 53, 0},
        {ShortcutAction::insertPrompt, 36, 0},       {ShortcutAction::newPrompt, 45, 0x100000},
        {ShortcutAction::quickSlot1, 18, 0x120000},  {ShortcutAction::quickSlot2, 19, 0x120000},
        {ShortcutAction::quickSlot3, 20, 0x120000},  {ShortcutAction::quickSlot4, 21, 0x120000},
        {ShortcutAction::quickSlot5, 23, 0x120000},  {ShortcutAction::quickSlot6, 22, 0x120000},
        {ShortcutAction::quickSlot7, 26, 0x120000},  {ShortcutAction::quickSlot8, 28, 0x120000},
        {ShortcutAction::quickSlot9, 25, 0x120000},
    };
    const ShortcutMap& defaults = KeyboardShortcut::defaultShortcuts();
    // Fifteen entries, one per action in kAllShortcutActions, so no action is left unbound by
    // default.
    ASSERT_EQ(defaults.size(), 15u);
    std::set<std::string> ids;
    for (const Expected& row : table) {
        const KeyboardShortcut& shortcut = defaults.at(row.action);
        EXPECT_EQ(shortcut.keyCode(), row.keyCode) << rawValue(row.action);
        EXPECT_EQ(shortcut.modifierFlags(), row.modifiers) << rawValue(row.action);
        ids.insert(shortcut.id());
    }
    // A set of fifteen ids shows that every default carries its own distinct id.
    EXPECT_EQ(ids.size(), 15u);
    // defaultShortcuts hands back the same object on each call, so default ids stay the same for
    // the whole run instead of being made again.
    EXPECT_EQ(&KeyboardShortcut::defaultShortcuts(), &defaults);
    EXPECT_EQ(KeyboardShortcut::defaultShortcuts().at(ShortcutAction::showPalette).id(),
              defaults.at(ShortcutAction::showPalette).id());
}

TEST(KeyboardShortcutTest, EqualityIncludesTheNewIdOfEveryValue) {
    // Two shortcuts built from the same key and mask still get different ids and compare unequal.
    // Only a copy, which carries the same id, compares equal.
    const KeyboardShortcut first(47, kCommandShift);
    const KeyboardShortcut second(47, kCommandShift);
    EXPECT_NE(first.id(), second.id());
    EXPECT_NE(first, second);
    const KeyboardShortcut copy = first;
    EXPECT_EQ(copy, first);
}

TEST(KeyboardShortcutTest, DisplayStrings) {
    struct Case {
        std::uint16_t keyCode;
        std::uint64_t modifiers;
        const char* expected;
    };
    // In these cases the modifier symbols appear in the order Control, Option, Shift, Command and
    // are followed by the key name. For example, key 47 with Command|Shift gives the Shift symbol,
    // the Command symbol, then ".". A key with no name falls back to "Key" plus its code.
    const Case cases[] = {
        {47, kCommandShift, "\u21E7\u2318."},
        {53, 0, "Escape"},
        {0, kControlModifier | kOptionModifier | kShiftModifier | kCommandModifier, "\u2303\u2325\u21E7\u2318A"},
        {0, kControlModifier | kOptionModifier, "\u2303\u2325A"},
        {45, kCommandModifier, "\u2318N"},
        {18, kCommandShift, "\u21E7\u23181"},
        {126, 0, "\u2191"},
        {121, kOptionModifier, "\u2325Page Down"},
        // Bits other than the four modifiers (Caps Lock 0x10000, Function 0x800000) show nothing.
        {36, 0x10000 | 0x800000 | kCommandModifier, "\u2318Return"},
        {105, kShiftModifier, "\u21E7Key105"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyboardShortcut(c.keyCode, c.modifiers).displayString(), c.expected) << c.keyCode;
    }
}

TEST(KeyboardShortcutTest, KeyNames) {
    struct Case {
        std::uint16_t keyCode;
        const char* name;
    };
    // Codes follow physical key positions, not the alphabet: 0 is A, 1 is S and 11 is B. The
    // number row runs from 18 ("1") to 29 ("0") with 22 and 23 swapped, and the function keys are
    // scattered (122 is F1, 120 is F2, 99 is F3).
    const Case cases[] = {
        {0, "A"},
        {1, "S"},
        {6, "Z"},
        {11, "B"},
        {46, "M"},
        {18, "1"},
        {23, "5"},
        {22, "6"},
        {28, "8"},
        {25, "9"},
        {29, "0"},
        {24, "="},
        {27, "-"},
        {30, "]"},
        {33, "["},
        {39, "'"},
        {41, ";"},
        {42, "\\"},
        {43, ","},
        {44, "/"},
        {47, "."},
        {50, "`"},
        {10, "<"},
        {36, "Return"},
        {48, "Tab"},
        {49, "Space"},
        {51, "Delete"},
        {53, "Escape"},
        {114, "Help"},
        {115, "Home"},
        {116, "Page Up"},
        {117, "Forward Delete"},
        {119, "End"},
        {121, "Page Down"},
        {122, "F1"},
        {120, "F2"},
        {99, "F3"},
        {118, "F4"},
        {96, "F5"},
        {97, "F6"},
        {98, "F7"},
        {100, "F8"},
        {101, "F9"},
        {109, "F10"},
        {103, "F11"},
        {111, "F12"},
        {113, "F15"},
        {123, "\u2190"},
        {124, "\u2192"},
        {125, "\u2193"},
        {126, "\u2191"},
        // Outside the table: F13, F14, gaps, modifier keys, keypad, the largest code.
        {105, "Key105"},
        {107, "Key107"},
        {52, "Key52"},
        {55, "Key55"},
        {82, "Key82"},
        {65535, "Key65535"},
    };
    for (const Case& c : cases) EXPECT_EQ(KeyboardShortcut::keyName(c.keyCode), c.name) << c.keyCode;

    // This counts every 16-bit code whose name differs from the "Key<n>" fallback, so adding or
    // losing any table entry fails here even if that entry is not listed above.
    int named = 0;
    // The counter is an int because a uint16_t counter could never exceed 65535, and the loop
    // would never end.
    for (int code = 0; code <= 65535; ++code) {
        if (KeyboardShortcut::keyName(static_cast<std::uint16_t>(code)) != "Key" + std::to_string(code)) ++named;
    }
    EXPECT_EQ(named, 76);
}

TEST(ShortcutStoredFormTest, EncodesAFlatAlternatingArray) {
    // An empty map encodes as an empty JSON array.
    EXPECT_EQ(encodeShortcuts({}), "[]");

    ShortcutMap one;
    one.emplace(ShortcutAction::showPalette, KeyboardShortcut(47, kCommandShift));
    // The text is parsed back so that the checks compare JSON values, not exact spacing or member
    // order.
    const Json encoded = *parseJson(encodeShortcuts(one));
    ASSERT_TRUE(encoded.is_array());
    ASSERT_EQ(encoded.size(), 2u);
    EXPECT_EQ(encoded[0], "show_palette");
    // 1179648 is kCommandShift written in decimal.
    EXPECT_EQ(encoded[1], (Json{{"keyCode", 47}, {"modifierFlags", 1179648}}));
    EXPECT_EQ(encoded[1].size(), 2u);  // the id is never written
}

TEST(ShortcutStoredFormTest, RoundTripKeepsCombinationsButGivesNewIds) {
    const ShortcutMap& defaults = KeyboardShortcut::defaultShortcuts();
    std::string error;
    // On failure the error string receives a message, which is streamed into the assertion so that
    // the failure shows why.
    const auto decoded = decodeShortcuts(encodeShortcuts(defaults), &error);
    ASSERT_TRUE(decoded) << error;
    ASSERT_EQ(decoded->size(), defaults.size());
    for (const auto& [action, shortcut] : defaults) {
        const KeyboardShortcut& read = decoded->at(action);
        EXPECT_EQ(read.keyCode(), shortcut.keyCode());
        EXPECT_EQ(read.modifierFlags(), shortcut.modifierFlags());
        // Decoded shortcuts keep the key code and mask but get new ids, so they never equal the
        // originals.
        EXPECT_NE(read, shortcut);
    }
    const auto again = decodeShortcuts(encodeShortcuts(defaults));
    // Every decode makes new ids, so two decodes of the same text also differ.
    EXPECT_NE(again->at(ShortcutAction::showPalette).id(), decoded->at(ShortcutAction::showPalette).id());

    // The full 16-bit key code and 64-bit mask survive.
    ShortcutMap extremes;
    // The largest key code and an all-ones mask show that neither value is cut down on its way
    // through the stored form.
    extremes.emplace(ShortcutAction::quickSlot9, KeyboardShortcut(65535, 0xFFFFFFFFFFFFFFFFull));
    const auto extremesRead = decodeShortcuts(encodeShortcuts(extremes));
    ASSERT_TRUE(extremesRead);
    EXPECT_EQ(extremesRead->at(ShortcutAction::quickSlot9).keyCode(), 65535);
    EXPECT_EQ(extremesRead->at(ShortcutAction::quickSlot9).modifierFlags(), 0xFFFFFFFFFFFFFFFFull);
}

TEST(ShortcutStoredFormTest, AcceptsAnyOrderAndTheLaterDuplicateWins) {
    // Objects may give keyCode and modifierFlags in either order and may carry extra members,
    // which are ignored. quick_slot_2 appears twice, and the second pair (3 with Command) replaces
    // the first (19 with no modifiers).
    const auto decoded = decodeShortcuts(R"(["quick_slot_2",{"keyCode":19,"modifierFlags":0},)"
                                         R"("show_palette",{"modifierFlags":262144,"keyCode":0,"extra":true},)"
                                         R"("quick_slot_2",{"keyCode":3,"modifierFlags":1048576}])");
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->size(), 2u);
    EXPECT_EQ(decoded->at(ShortcutAction::showPalette).keyCode(), 0);
    EXPECT_EQ(decoded->at(ShortcutAction::showPalette).modifierFlags(), kControlModifier);
    EXPECT_EQ(decoded->at(ShortcutAction::quickSlot2).keyCode(), 3);
    EXPECT_EQ(decoded->at(ShortcutAction::quickSlot2).modifierFlags(), kCommandModifier);
    // An empty array decodes to an empty map, not to a failure.
    EXPECT_TRUE(decodeShortcuts("[]")->empty());
}

TEST(ShortcutStoredFormTest, UnboundActionsArePairedWithNull) {
    ShortcutMap one;
    one.emplace(ShortcutAction::quickSlot3, KeyboardShortcut(20, kCommandShift));
    // Every action is written: the bound ones first, then each remaining action in declaration
    // order paired with null, giving 2 × 15 elements.
    const Json encoded = *parseJson(encodeShortcutsWithUnbound(one));
    ASSERT_EQ(encoded.size(), 2u * kAllShortcutActions.size());
    EXPECT_EQ(encoded[0], "quick_slot_3");
    EXPECT_EQ(encoded[2], "show_palette");
    EXPECT_TRUE(encoded[3].is_null());

    std::set<ShortcutAction> unbound;
    // Actions paired with null go into the third argument and are left out of the returned map, so
    // the map has one entry and the set has fourteen.
    const auto decoded = decodeShortcuts(encoded.dump(), nullptr, &unbound);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->size(), 1u);
    EXPECT_EQ(unbound.size(), kAllShortcutActions.size() - 1);
    EXPECT_FALSE(unbound.contains(ShortcutAction::quickSlot3));

    // The later pair wins, whether it binds or unbinds.
    const auto unboundLast = decodeShortcuts(
        R"(["show_palette",{"keyCode":47,"modifierFlags":1179648},"show_palette",null])", nullptr, &unbound);
    ASSERT_TRUE(unboundLast);
    EXPECT_TRUE(unboundLast->empty());
    EXPECT_EQ(unbound, std::set<ShortcutAction>{ShortcutAction::showPalette});
    const auto boundLast = decodeShortcuts(
        R"(["show_palette",null,"show_palette",{"keyCode":47,"modifierFlags":1179648}])", nullptr, &unbound);
    ASSERT_TRUE(boundLast);
    EXPECT_TRUE(boundLast->contains(ShortcutAction::showPalette));
    EXPECT_TRUE(unbound.empty());
}

TEST(ShortcutStoredFormTest, DecodeFailures) {
    // Each input must fail and leave a non-empty error. The cases cover empty or non-JSON text, an
    // object instead of an array, an odd-length array, unknown or camelCase names, a non-string
    // name, a non-object value, missing fields, a key code outside 0 to 65535, and negative,
    // string, fractional or null numbers.
    const char* failures[] = {
        "",
        "not json",
        R"({"show_palette":{"keyCode":47,"modifierFlags":0}})",
        R"(["show_palette"])",
        R"(["show_palette",{"keyCode":47,"modifierFlags":0},"new_prompt"])",
        R"(["open_palette",{"keyCode":47,"modifierFlags":0}])",
        R"(["showPalette",{"keyCode":47,"modifierFlags":0}])",
        R"([7,{"keyCode":47,"modifierFlags":0}])",
        R"(["show_palette",[47,0]])",
        R"(["show_palette",{"modifierFlags":0}])",
        R"(["show_palette",{"keyCode":47}])",
        R"(["show_palette",{"keyCode":65536,"modifierFlags":0}])",
        R"(["show_palette",{"keyCode":-1,"modifierFlags":0}])",
        R"(["show_palette",{"keyCode":"47","modifierFlags":0}])",
        R"(["show_palette",{"keyCode":47.5,"modifierFlags":0}])",
        R"(["show_palette",{"keyCode":47,"modifierFlags":-1}])",
        R"(["show_palette",{"keyCode":47,"modifierFlags":null}])",
        // One bad pair spoils a table whose other pairs are fine.
        R"(["show_palette",{"keyCode":47,"modifierFlags":0},"quick_slot_1",{"keyCode":18}])",
    };
    for (const char* bytes : failures) {
        std::string error;
        EXPECT_FALSE(decodeShortcuts(bytes, &error).has_value()) << bytes;
        EXPECT_FALSE(error.empty()) << bytes;
    }
}

TEST(ShortcutStoredFormTest, ATableNestedBeyondTheBoundIsRefused) {
    // kNestingCases pairs each total depth with whether it must still decode. The outer table
    // array and the shortcut object take two of those levels, which is why only depth minus 2
    // arrays are nested inside.
    for (const auto& [depth, readable] : kNestingCases) {
        // The table, the shortcut's object and a member this version ignores.
        const std::string table =
            R"(["show_palette",{"keyCode":47,"modifierFlags":0,"note":)" + nestedArrays(depth - 2) + "}]";
        std::string error;
        EXPECT_EQ(decodeShortcuts(table, &error).has_value(), readable) << depth;
        // A refused table must name the nesting problem in its error, and a readable one must not
        // mention it.
        EXPECT_EQ(error.find(tooDeeplyNestedProblem()) != std::string::npos, !readable) << error;
    }
}

}  // namespace
}  // namespace quorvel
