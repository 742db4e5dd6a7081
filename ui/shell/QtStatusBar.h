#pragma once

#include <QMenu>
#include <QSystemTrayIcon>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/StatusItem.h"

class QKeyEvent;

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
    QSystemTrayIcon& trayIcon() { return tray_; }

    // The icon drawn for a look, at the tray's usual size.
    static QIcon iconFor(const StatusItemLook& look);
    // The actions chosen by a key combination while their menu is open.
    using KeyedActions = std::vector<std::pair<KeyboardShortcut, QAction*>>;
    // Fills a menu with the entries; each action runs its entry's action. With `showKeys`
    // an entry's key combination stands beside its title, and the result lists them.
    static KeyedActions fill(QMenu& menu, const StatusMenu& entries, bool showKeys = true);

private:
    class KeyFilter;

    void onActivated(QSystemTrayIcon::ActivationReason reason);
    // The action whose combination was pressed, if any.
    QAction* keyedAction(const QKeyEvent& key) const;

    // Outlives the menu, which removes it from the application as it hides.
    std::unique_ptr<KeyFilter> keyFilter_;
    QMenu menu_;
    QSystemTrayIcon tray_;
    KeyedActions keyedActions_;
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
