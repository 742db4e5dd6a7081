#include "shell/QtStatusBar.h"

#include <QApplication>
#include <QCursor>
#include <QPainter>

#include "Design.h"
#include "LiteralLabel.h"
#include "SymbolCatalogue.h"
#include "foundation/LogService.h"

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
    const QRectF content = QRectF(image.rect()).adjusted(kIconPixels * 0.2, kIconPixels * 0.2, -kIconPixels * 0.2,
                                                         -kIconPixels * 0.2);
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

QtStatusItem::QtStatusItem() {
    tray_.setToolTip("Quorvel");
    tray_.setContextMenu(&menu_);
    QObject::connect(&tray_, &QSystemTrayIcon::activated,
                     [this](QSystemTrayIcon::ActivationReason reason) { onActivated(reason); });
    QObject::connect(&menu_, &QMenu::aboutToHide, &menu_, [this] {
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
    fill(menu_, menu);
}

void QtStatusItem::fill(QMenu& menu, const StatusMenu& entries) {
    for (const StatusMenuItem& entry : entries) {
        const QString title = literalLabel(entry.title);
        switch (entry.kind) {
            case StatusMenuItem::Kind::separator: menu.addSeparator(); break;
            case StatusMenuItem::Kind::submenu: {
                QMenu* submenu = menu.addMenu(title);
                submenu->setEnabled(!entry.children.empty());
                fill(*submenu, entry.children);
                break;
            }
            case StatusMenuItem::Kind::action: {
                // Text after a tab is drawn in the menu's shortcut column.
                const QString label = entry.shortcutLabel.empty()
                                          ? title
                                          : title + '\t' + QString::fromStdString(entry.shortcutLabel);
                QAction* action = menu.addAction(label);
                QObject::connect(action, &QAction::triggered, action, [run = entry.action] {
                    if (run) run();
                });
                break;
            }
        }
    }
}

void QtStatusItem::onActivated(QSystemTrayIcon::ActivationReason reason) {
    if (reason != QSystemTrayIcon::Trigger) return;
    const bool altHeld = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
    clicked.emit(altHeld);
    // A plain click opens the menu too, as a right click does.
    if (!altHeld) menu_.popup(QCursor::pos());
}

std::unique_ptr<StatusItem> QtStatusBar::createStatusItem() {
    if (!QSystemTrayIcon::isSystemTrayAvailable() && !warnedNoTray_) {
        warnedNoTray_ = true;
        logWarning("No system tray is running: the Quorvel icon is not shown. The shortcuts work, and starting "
                   "quorvel again opens the settings.",
                   LogCategory::ui);
    }
    return std::make_unique<QtStatusItem>();
}

bool QtStatusBar::hasSymbol(const std::string& name) const { return symbols::contains(QString::fromStdString(name)); }

}  // namespace quorvel
