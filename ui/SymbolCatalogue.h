#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QRectF>
#include <QString>
#include <optional>

#include "Design.h"

class QPainter;

// Our own set of monochrome symbols (ui/symbols/*.svg, drawn in black with white for
// cut-outs), found by the names the views use: "magnifyingglass", "checkmark.circle.fill", ...
// Symbols are tinted when they are painted. An unknown name is logged once and draws nothing.
namespace quorvel::symbols {

bool contains(const QString& name);
// Every symbol of the set, in name order.
QStringList names();

// The symbol as a tinted image of `size` device pixels; a null image for an unknown name.
QImage image(const QString& name, QSize size, const QColor& color);
// Paints the symbol fitted into `rect` (logical pixels), in `color`.
void paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color);
// An icon for buttons and menus, tinted at paint time: in `color` (as the appearance then
// has it) when given, else in the palette's text colour of the state it is drawn in
// (normal, disabled, selected).
QIcon icon(const QString& name, std::optional<design::Tone> color = std::nullopt);

// The side of the square a symbol takes beside text of `points` points.
int sizeForText(double points);

}  // namespace quorvel::symbols
