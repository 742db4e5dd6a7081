/*
 * Gives the shortcut actions their stored and log names, builds key combinations with fresh ids,
 * renders them for display, holds the default table, and turns a binding table into JSON text and
 * back. Encoding walks the map in action order and writes alternating name and object elements;
 * the unbound variant then appends a null pair for each missing action. Decoding checks the whole
 * array before returning anything, so one bad element yields no table, and it reports the first
 * problem as text with elements counted from 1.
 */
#include "foundation/KeyboardShortcut.h"

#include <utility>

#include "common/Json.h"
#include "common/RandomUuidSource.h"
#include "common/RawValue.h"

namespace quorvel {

std::string_view rawValue(ShortcutAction action) {
    switch (action) {
        case ShortcutAction::showPalette: return "show_palette";
        case ShortcutAction::navigateUp: return "navigate_up";
        case ShortcutAction::navigateDown: return "navigate_down";
        case ShortcutAction::closePalette: return "close_palette";
        case ShortcutAction::insertPrompt: return "insert_prompt";
        case ShortcutAction::newPrompt: return "new_prompt";
        case ShortcutAction::quickSlot1: return "quick_slot_1";
        case ShortcutAction::quickSlot2: return "quick_slot_2";
        case ShortcutAction::quickSlot3: return "quick_slot_3";
        case ShortcutAction::quickSlot4: return "quick_slot_4";
        case ShortcutAction::quickSlot5: return "quick_slot_5";
        case ShortcutAction::quickSlot6: return "quick_slot_6";
        case ShortcutAction::quickSlot7: return "quick_slot_7";
        case ShortcutAction::quickSlot8: return "quick_slot_8";
        case ShortcutAction::quickSlot9: return "quick_slot_9";
    }
    // Reached only by a value outside the fifteen cases; such an action would store as an empty
    // name.
    return "";
}

std::string_view caseName(ShortcutAction action) {
    switch (action) {
        case ShortcutAction::showPalette: return "showPalette";
        case ShortcutAction::navigateUp: return "navigateUp";
        case ShortcutAction::navigateDown: return "navigateDown";
        case ShortcutAction::closePalette: return "closePalette";
        case ShortcutAction::insertPrompt: return "insertPrompt";
        case ShortcutAction::newPrompt: return "newPrompt";
        case ShortcutAction::quickSlot1: return "quickSlot1";
        case ShortcutAction::quickSlot2: return "quickSlot2";
        case ShortcutAction::quickSlot3: return "quickSlot3";
        case ShortcutAction::quickSlot4: return "quickSlot4";
        case ShortcutAction::quickSlot5: return "quickSlot5";
        case ShortcutAction::quickSlot6: return "quickSlot6";
        case ShortcutAction::quickSlot7: return "quickSlot7";
        case ShortcutAction::quickSlot8: return "quickSlot8";
        case ShortcutAction::quickSlot9: return "quickSlot9";
    }
    // As in rawValue, only an out-of-range value gets the empty name.
    return "";
}

// Matches against the list kAllShortcutActions, so an action missing from that array could never
// be read back.
std::optional<ShortcutAction> shortcutActionFromRawValue(std::string_view raw) {
    return enumFromRawValue(kAllShortcutActions, raw);
}

namespace {

// One generator for the whole process, built on first use; C++ runs a function-local static's
// initialization once even when several threads arrive together.
UuidSource& shortcutIds() {
    static RandomUuidSource source;
    return source;
}

}  // namespace

// Each construction draws a new id, so two shortcuts built from the same key and flags compare
// unequal with ==; copies keep the id they copy.
KeyboardShortcut::KeyboardShortcut(std::uint16_t keyCode, std::uint64_t modifierFlags)
    : id_(shortcutIds().newUuid()), keyCode_(keyCode), modifierFlags_(modifierFlags) {}

// Modifiers come first in the fixed order Control, Option, Shift, Command; Command plus Shift with
// key code 47, for example, gives "⇧⌘.".
std::string KeyboardShortcut::displayString() const {
    std::string text;
    if (modifierFlags_ & kControlModifier) text += "\u2303";
    if (modifierFlags_ & kOptionModifier) text += "\u2325";
    if (modifierFlags_ & kShiftModifier) text += "\u21E7";
    if (modifierFlags_ & kCommandModifier) text += "\u2318";
    text += keyName(keyCode_);
    return text;
}

// A switch over the key codes this table names; the digit and function-key cases are not in
// numeric order, so look for the code itself before adding a key.
std::string KeyboardShortcut::keyName(std::uint16_t keyCode) {
    switch (keyCode) {
        // Letters
        case 0: return "A";
        case 1: return "S";
        case 2: return "D";
        case 3: return "F";
        case 4: return "H";
        case 5: return "G";
        case 6: return "Z";
        case 7: return "X";
        case 8: return "C";
        case 9: return "V";
        case 11: return "B";
        case 12: return "Q";
        case 13: return "W";
        case 14: return "E";
        case 15: return "R";
        case 16: return "Y";
        case 17: return "T";
        case 31: return "O";
        case 32: return "U";
        case 34: return "I";
        case 35: return "P";
        case 37: return "L";
        case 38: return "J";
        case 40: return "K";
        case 45: return "N";
        case 46: return "M";
        // Digits (ANSI layout order)
        case 18: return "1";
        case 19: return "2";
        case 20: return "3";
        case 21: return "4";
        case 23: return "5";
        case 22: return "6";
        case 26: return "7";
        case 28: return "8";
        case 25: return "9";
        case 29: return "0";
        // Punctuation, unshifted
        case 24: return "=";
        case 27: return "-";
        case 30: return "]";
        case 33: return "[";
        case 39: return "'";
        case 41: return ";";
        case 42: return "\\";
        case 43: return ",";
        case 44: return "/";
        case 47: return ".";
        case 50: return "`";
        // Left of Z on ISO keyboards
        case 10: return "<";
        // Named keys
        case 36: return "Return";
        case 48: return "Tab";
        case 49: return "Space";
        case 51: return "Delete";
        case 53: return "Escape";
        case 114: return "Help";
        case 115: return "Home";
        case 116: return "Page Up";
        case 117: return "Forward Delete";
        case 119: return "End";
        case 121: return "Page Down";
        // Function keys (F13 and F14 have no name)
        case 122: return "F1";
        case 120: return "F2";
        case 99: return "F3";
        case 118: return "F4";
        case 96: return "F5";
        case 97: return "F6";
        case 98: return "F7";
        case 100: return "F8";
        case 101: return "F9";
        case 109: return "F10";
        case 103: return "F11";
        case 111: return "F12";
        case 113: return "F15";
        // Arrows
        case 123: return "\u2190";
        case 124: return "\u2192";
        case 125: return "\u2193";
        case 126: return "\u2191";
        // A code the switch does not list, such as 200, reads "Key200", so every code gets some
        // name.
        default: return "Key" + std::to_string(keyCode);
    }
}

// Built on the first call and kept for the process; every caller receives the same entries and so
// the same ids, which makes copies of a default equal to each other while a newly built shortcut
// of the same key is not.
const std::map<ShortcutAction, KeyboardShortcut>& KeyboardShortcut::defaultShortcuts() {
    static const ShortcutMap defaults = [] {
        // Command plus Shift, shared by the palette and the nine quick slots.
        constexpr std::uint64_t commandShift = kCommandModifier | kShiftModifier;
        ShortcutMap table;
        table.emplace(ShortcutAction::showPalette, KeyboardShortcut(47, commandShift));
        table.emplace(ShortcutAction::navigateUp, KeyboardShortcut(126, 0));
        table.emplace(ShortcutAction::navigateDown, KeyboardShortcut(125, 0));
        table.emplace(ShortcutAction::closePalette, KeyboardShortcut(53, 0));
        table.emplace(ShortcutAction::insertPrompt, KeyboardShortcut(36, 0));
        table.emplace(ShortcutAction::newPrompt, KeyboardShortcut(45, kCommandModifier));
        // The slots use the digit codes from keyName, 18 for 1 through 25 for 9, which is why the
        // codes jump around at slots 5 to 9.
        table.emplace(ShortcutAction::quickSlot1, KeyboardShortcut(18, commandShift));
        table.emplace(ShortcutAction::quickSlot2, KeyboardShortcut(19, commandShift));
        table.emplace(ShortcutAction::quickSlot3, KeyboardShortcut(20, commandShift));
        table.emplace(ShortcutAction::quickSlot4, KeyboardShortcut(21, commandShift));
        table.emplace(ShortcutAction::quickSlot5, KeyboardShortcut(23, commandShift));
        table.emplace(ShortcutAction::quickSlot6, KeyboardShortcut(22, commandShift));
        table.emplace(ShortcutAction::quickSlot7, KeyboardShortcut(26, commandShift));
        table.emplace(ShortcutAction::quickSlot8, KeyboardShortcut(28, commandShift));
        table.emplace(ShortcutAction::quickSlot9, KeyboardShortcut(25, commandShift));
        return table;
    }();
    return defaults;
}

namespace {

// std::map iterates in ShortcutAction order, so the same table always encodes to the same
// elements; each entry adds two array elements.
Json encodedPairs(const ShortcutMap& shortcuts) {
    Json array = Json::array();
    for (const auto& [action, shortcut] : shortcuts) {
        array.push_back(std::string(rawValue(action)));
        // Only the key code and flags are written, not the id, so decoding creates new ids.
        array.push_back(Json{{"keyCode", shortcut.keyCode()}, {"modifierFlags", shortcut.modifierFlags()}});
    }
    return array;
}

}  // namespace

std::string encodeShortcuts(const ShortcutMap& shortcuts) { return dumpJson(encodedPairs(shortcuts)); }

std::string encodeShortcutsWithUnbound(const ShortcutMap& shortcuts) {
    Json array = encodedPairs(shortcuts);
    // Null pairs come after every bound pair, in kAllShortcutActions order; a table holding only
    // showPalette thus encodes to 30 elements, its one object followed by fourteen action-and-null
    // pairs.
    for (const ShortcutAction action : kAllShortcutActions) {
        if (shortcuts.contains(action)) continue;
        array.push_back(std::string(rawValue(action)));
        array.push_back(nullptr);
    }
    return dumpJson(array);
}

namespace {

// Writes the message only when the caller asked for it and always returns the empty result, so
// each failure path is a single return.
std::optional<ShortcutMap> failDecoding(std::string* error, std::string description) {
    if (error) *error = std::move(description);
    return std::nullopt;
}

// Elements are numbered from 1 in messages, as a person reading the array counts them.
std::string elementLabel(std::size_t index) { return "element " + std::to_string(index + 1); }

// A member holding a whole number that is not negative; fractions and texts do not count.
std::optional<std::uint64_t> unsignedMember(const Json& object, const char* name) {
    // The first check accepts signed and unsigned integers alike and turns away floating values
    // such as 3.0; the second then refuses a negative one such as -1.
    const auto member = object.find(name);
    if (member == object.end() || !member->is_number_integer()) return std::nullopt;
    if (!member->is_number_unsigned() && member->get<std::int64_t>() < 0) return std::nullopt;
    return member->get<std::uint64_t>();
}

}  // namespace

std::optional<ShortcutMap> decodeShortcuts(std::string_view json, std::string* error,
                                           std::set<ShortcutAction>* unbound) {
    // Collected locally and handed out only on success, so a failed decode leaves the caller's set
    // untouched.
    std::set<ShortcutAction> unboundActions;
    std::string problem;
    const std::optional<Json> parsed = parseJson(json, &problem);
    if (!parsed) return failDecoding(error, "the data cannot be read (" + problem + ")");
    if (!parsed->is_array()) return failDecoding(error, "expected an array of actions and shortcuts");
    // An odd count cannot split into pairs; three elements, for example, fail with "found 3
    // elements" before any element is inspected.
    if (parsed->size() % 2 != 0) {
        return failDecoding(
            error, "expected pairs of action and shortcut, found " + std::to_string(parsed->size()) + " elements");
    }

    ShortcutMap shortcuts;
    // index always points at a pair's action name and index + 1 at its shortcut, labelled one
    // higher in messages, so the first pair's object is "element 2".
    for (std::size_t index = 0; index < parsed->size(); index += 2) {
        const Json& name = (*parsed)[index];
        if (!name.is_string()) return failDecoding(error, elementLabel(index) + " is not an action name");
        const auto action = shortcutActionFromRawValue(name.get_ref<const std::string&>());
        if (!action) {
            return failDecoding(error,
                                elementLabel(index) + " \"" + name.get<std::string>() + "\" is not a shortcut action");
        }

        const Json& object = (*parsed)[index + 1];
        // Null drops any binding an earlier pair gave and marks the action unbound, so
        // ["new_prompt", {...}, "new_prompt", null] ends with new_prompt unbound.
        if (object.is_null()) {
            shortcuts.erase(*action);
            unboundActions.insert(*action);
            continue;
        }
        if (!object.is_object()) return failDecoding(error, elementLabel(index + 1) + " is not a shortcut object");
        const auto keyCode = unsignedMember(object, "keyCode");
        if (!keyCode) return failDecoding(error, elementLabel(index + 1) + " has no unsigned integer \"keyCode\"");
        // Checked before the cast to uint16_t below, so a code such as 70000 fails instead of
        // wrapping to 4464.
        if (*keyCode > 65535) {
            return failDecoding(error, elementLabel(index + 1) + " has a \"keyCode\" outside 0 to 65535");
        }
        // Any unsigned 64-bit mask is accepted; bits beyond the four modifier constants are kept
        // as they are.
        const auto modifierFlags = unsignedMember(object, "modifierFlags");
        if (!modifierFlags) {
            return failDecoding(error, elementLabel(index + 1) + " has no unsigned integer \"modifierFlags\"");
        }
        // A later pair for the same action replaces the earlier binding and takes the action back
        // out of the unbound set.
        shortcuts.insert_or_assign(*action, KeyboardShortcut(static_cast<std::uint16_t>(*keyCode), *modifierFlags));
        unboundActions.erase(*action);
    }
    if (unbound) *unbound = std::move(unboundActions);
    return shortcuts;
}

}  // namespace quorvel
