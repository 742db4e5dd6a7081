/*
 * Builds a menu item's label: the one-line preview, elided to a third of the screen's available
 * width, with each "&" doubled.
 */
#include "MenuItemText.h"

#include <QMenu>
#include <QScreen>

#include "LiteralLabel.h"
#include "common/LineBreaks.h"

namespace quorvel {

QString menuItemText(const QMenu& menu, const std::string& text) {
    const int room = menu.screen()->availableGeometry().width() / 3;
    const QString line = QString::fromStdString(oneLinePreview(text));
    return literalLabel(menu.fontMetrics().elidedText(line, Qt::ElideRight, room));
}

}  // namespace quorvel
