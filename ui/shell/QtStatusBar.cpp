#include "shell/QtStatusBar.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QPainter>

#include "Design.h"
#include "MenuItemText.h"
#include "SymbolCatalogue.h"
#include "X11KeyMap.h"
#include "foundation/LogService.h"
#include "foundation/ShortcutLabel.h"
#include "shell/KeyboardController.h"

namespace quorvel {
namespace {

// Trays ask for 16 to 48 pixels; one large image scales down cleanly to each.
constexpr int kIconPixels = 64;

// Panels are light on some desktops and dark on others: a white symbol on an accent
// square reads on both.
QImage iconImage(const StatusItemLook& look) {
    QImage image(kIconPixels, kIconPixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(design::toQColor(DesignTokens::accentColor.light));
    painter.drawRoundedRect(QRectF(image.rect()).adjusted(2, 2, -2, -2), kIconPixels * 0.22, kIconPixels * 0.22);
    const QRectF content =
        QRectF(image.rect()).adjusted(kIconPixels * 0.2, kIconPixels * 0.2, -kIconPixels * 0.2, -kIconPixels * 0.2);
    if (look.symbolName) {
        symbols::paint(painter, content, QString::fromStdString(*look.symbolName), Qt::white);
    } else {
        painter.setFont(design::font(kIconPixels * 0.5, DesignTokens::FontWeight::bold));
        painter.setPen(Qt::white);
        painter.drawText(image.rect(), Qt::AlignCenter, QString::fromStdString(look.title));
    }
    return image;
}

}  // namespace

// While the menu is open, the combinations shown beside its items choose them, as a
// click does: the menu closes first, so that a paste reaches the application in front.
// The filter sits on the application from the moment the menu opens: filters installed
// later run first, so the program's own key handlers (a quick slot, the palette) do not
// take a combination the menu shows.
class QtStatusItem::KeyFilter final : public QObject {
public:
    explicit KeyFilter(QtStatusItem& item) : item_(item) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) {
            return QObject::eventFilter(watched, event);
        }
        QAction* chosen = item_.keyedAction(*static_cast<QKeyEvent*>(event));
        if (!chosen) return false;
        // Taking the shortcut check keeps the press from becoming a Qt shortcut.
        event->accept();
        if (event->type() == QEvent::KeyPress) {
            item_.menu_.hide();
            chosen->trigger();
        }
        return true;
    }

private:
    QtStatusItem& item_;
};

QtStatusItem::QtStatusItem() : keyFilter_(std::make_unique<KeyFilter>(*this)) {
    tray_.setToolTip("Quorvel");
    tray_.setContextMenu(&menu_);
    QObject::connect(&tray_, &QSystemTrayIcon::activated,
                     [this](QSystemTrayIcon::ActivationReason reason) { onActivated(reason); });
    QObject::connect(&menu_, &QMenu::aboutToShow, &menu_, [this] { qApp->installEventFilter(keyFilter_.get()); });
    QObject::connect(&menu_, &QMenu::aboutToHide, &menu_, [this] {
        qApp->removeEventFilter(keyFilter_.get());
        // Queued: the chosen action is triggered after the menu hides.
        QMetaObject::invokeMethod(
            &menu_,
            [this] {
                if (pendingMenu_ && !menu_.isVisible()) setMenu(*std::exchange(pendingMenu_, std::nullopt));
            },
            Qt::QueuedConnection);
    });
}

QtStatusItem::~QtStatusItem() { tray_.hide(); }

QIcon QtStatusItem::iconFor(const StatusItemLook& look) { return QIcon(QPixmap::fromImage(iconImage(look))); }

void QtStatusItem::setLook(const StatusItemLook& look) {
    tray_.setIcon(iconFor(look));
    tray_.show();
}

void QtStatusItem::setMenu(StatusMenu menu) {
    // Rebuilding under the user's pointer would close the menu or move its items.
    if (menu_.isVisible()) {
        pendingMenu_ = std::move(menu);
        return;
    }
    menu_.clear();
    // A tray host that draws the menu itself (a StatusNotifierItem host) never hands us
    // its keys: there the items show none.
    keyedActions_ = fill(menu_, menu, menu_.platformMenu() == nullptr);
}

QAction* QtStatusItem::keyedAction(const QKeyEvent& key) const {
    const std::optional<std::uint16_t> keyCode = X11KeyMap::macKeyCode(key.nativeScanCode());
    if (!keyCode) return nullptr;
    const KeyEvent pressed{*keyCode, X11KeyMap::macModifierFlags(key.nativeModifiers()), false, false};
    for (const auto& [shortcut, action] : keyedActions_) {
        if (KeyboardController::matches(pressed, shortcut)) return action;
    }
    return nullptr;
}

QtStatusItem::KeyedActions QtStatusItem::fill(QMenu& menu, const StatusMenu& entries, bool showKeys) {
    KeyedActions keyed;
    for (const StatusMenuItem& entry : entries) {
        const QString title = menuItemText(menu, entry.title);
        switch (entry.kind) {
            case StatusMenuItem::Kind::separator: menu.addSeparator(); break;
            case StatusMenuItem::Kind::submenu: {
                QMenu* submenu = menu.addMenu(title);
                submenu->setEnabled(!entry.children.empty());
                const KeyedActions inside = fill(*submenu, entry.children, showKeys);
                keyed.insert(keyed.end(), inside.begin(), inside.end());
                break;
            }
            case StatusMenuItem::Kind::action: {
                const bool showsKey = showKeys && entry.keyEquivalent;
                // Text after a tab is drawn in the menu's shortcut column.
                QAction* action = menu.addAction(
                    showsKey ? title + '\t' + QString::fromStdString(shortcutLabel(*entry.keyEquivalent)) : title);
                QObject::connect(action, &QAction::triggered, action, [run = entry.action] {
                    if (run) run();
                });
                if (showsKey) keyed.emplace_back(*entry.keyEquivalent, action);
                break;
            }
        }
    }
    return keyed;
}

void QtStatusItem::onActivated(QSystemTrayIcon::ActivationReason reason) {
    // Qt reports a click soon after the one that opened the menu only as a double click,
    // even when the menu has closed in between (an item chosen by its keys): it is a click.
    if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::DoubleClick) return;
    const bool altHeld = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
    clicked.emit(altHeld);
    // A plain click opens the menu too, as a right click does.
    if (!altHeld) menu_.popup(QCursor::pos());
}

std::unique_ptr<StatusItem> QtStatusBar::createStatusItem() {
    if (!QSystemTrayIcon::isSystemTrayAvailable() && !warnedNoTray_) {
        warnedNoTray_ = true;
        logWarning(
            "No system tray is running: the Quorvel icon is not shown. The shortcuts work, and starting "
            "quorvel again opens the settings.",
            LogCategory::ui);
    }
    return std::make_unique<QtStatusItem>();
}

bool QtStatusBar::hasSymbol(const std::string& name) const { return symbols::contains(QString::fromStdString(name)); }

}  // namespace quorvel
