/*
 * Paints a one-pixel-high line whose separator colour is resolved at every paint, following light
 * and dark switches.
 */
#include "Divider.h"

#include <QPainter>

#include "Design.h"

namespace quorvel {

Divider::Divider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

void Divider::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), design::color(DesignTokens::separatorColor)); }

}  // namespace quorvel
