/*
 * Lists the status item's symbol choices and maps each one to its symbol name and back. A stored
 * name such as "doc.text" is parsed with enumFromRawValue over kAllMenuBarIcons.
 */
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "common/RawValue.h"

namespace quorvel {

// The symbol the status item shows; the raw value is the symbol's name.
enum class MenuBarIcon { textQuote, command, docText, textBubble, searchText };

// Holds every case in declaration order. Parsing searches only this array, so a new case must be
// added both here and in rawValue.
inline constexpr std::array<MenuBarIcon, 5> kAllMenuBarIcons = {MenuBarIcon::textQuote, MenuBarIcon::command,
                                                                MenuBarIcon::docText, MenuBarIcon::textBubble,
                                                                MenuBarIcon::searchText};

constexpr std::string_view rawValue(MenuBarIcon icon) {
    switch (icon) {
        case MenuBarIcon::textQuote: return "text.quote";
        case MenuBarIcon::command: return "command";
        case MenuBarIcon::docText: return "doc.text";
        case MenuBarIcon::textBubble: return "text.bubble";
        case MenuBarIcon::searchText: return "rectangle.and.text.magnifyingglass";
    }
    return "";
}

constexpr std::optional<MenuBarIcon> menuBarIconFromRawValue(std::string_view raw) {
    return enumFromRawValue(kAllMenuBarIcons, raw);
}

}  // namespace quorvel
