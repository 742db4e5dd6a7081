#pragma once

#include <QMenu>
#include <QSystemTrayIcon>
#include <memory>
#include <optional>

#include "platform/StatusItem.h"

namespace quorvel {

// The status item as a tray icon (QSystemTrayIcon: the freedesktop StatusNotifierItem or
// the XEmbed tray, whichever the desktop runs) with its menu. Symbols come from our own
// set; a look without a symbol draws its title in the symbol's place.
class QtStatusItem final : public StatusItem {
public:
    QtStatusItem();
    ~QtStatusItem() override;

    void setLook(const StatusItemLook& look) override;
    void setMenu(StatusMenu menu) override;

    QMenu& menu() { return menu_; }
    QIcon icon() const { return tray_.icon(); }

    // The icon drawn for a look, at the tray's usual size.
    static QIcon iconFor(const StatusItemLook& look);
    // Fills a menu with the entries; each action runs its entry's action.
    static void fill(QMenu& menu, const StatusMenu& entries);

private:
    void onActivated(QSystemTrayIcon::ActivationReason reason);

    QMenu menu_;
    QSystemTrayIcon tray_;
    // A menu that arrived while the user had the menu open; put in when it closes.
    std::optional<StatusMenu> pendingMenu_;
};

// Builds tray icons. Without a tray host (a bare window manager, GNOME without the
// extension) the icon is not shown: that is logged once, and the shortcuts and a second
// launch still reach the program.
class QtStatusBar final : public StatusBar {
public:
    std::unique_ptr<StatusItem> createStatusItem() override;
    bool hasSymbol(const std::string& name) const override;

private:
    bool warnedNoTray_ = false;
};

}  // namespace quorvel
