#pragma once

#include <QString>
#include <string>

class QMenu;

namespace quorvel {

// The label of an item of `menu` that shows what the user wrote (a prompt's title, a
// category's name): its one-line preview, so that no tab opens the shortcut column, cut
// with "…" where it would be wider than a third of the screen the menu is on, and each "&"
// shown as written.
QString menuItemText(const QMenu& menu, const std::string& text);

}  // namespace quorvel
