#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/Signal.h"
#include "foundation/KeyboardShortcut.h"

namespace quorvel {

// One entry of the status item's menu: an item that runs its action, a separator, or an
// item that opens a submenu (`children`, possibly empty).
struct StatusMenuItem {
    enum class Kind { action, separator, submenu };

    Kind kind = Kind::action;
    std::string title;
    // The key combination shown beside the title, which also chooses the item while the
    // menu is open; none for none.
    std::optional<KeyboardShortcut> keyEquivalent;
    std::function<void()> action;
    std::vector<StatusMenuItem> children;
};
using StatusMenu = std::vector<StatusMenuItem>;

// What the status item shows: the named symbol, or `title` drawn in its place when there
// is no symbol.
struct StatusItemLook {
    std::optional<std::string> symbolName;
    std::string title;

    bool operator==(const StatusItemLook&) const = default;
};

// The program's icon in the desktop's status area (the tray) with its menu. Removed
// from the status area when destroyed. Main thread only.
class StatusItem {
public:
    virtual ~StatusItem() = default;

    virtual void setLook(const StatusItemLook& look) = 0;
    // Replaces the whole menu.
    virtual void setMenu(StatusMenu menu) = 0;

    // The icon itself was clicked (not an item of its menu); true while Alt was held.
    Signal<bool> clicked;
};

// The desktop's status area. Main thread only.
class StatusBar {
public:
    virtual ~StatusBar() = default;

    virtual std::unique_ptr<StatusItem> createStatusItem() = 0;
    // A symbol of that name can be drawn.
    virtual bool hasSymbol(const std::string& name) const = 0;
};

}  // namespace quorvel
