#include "TintedLabel.h"

#include <QEvent>

#include "Design.h"

namespace quorvel {

TintedLabel::TintedLabel(const QString& text, DesignTokens::DynamicColor color, QWidget* parent)
    : QLabel(text, parent), color_(color) {
    applyColor();
}

void TintedLabel::setColor(DesignTokens::DynamicColor color) {
    color_ = color;
    applyColor();
}

void TintedLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::PaletteChange) applyColor();
    QLabel::changeEvent(event);
}

void TintedLabel::applyColor() {
    const QColor tint = design::color(color_);
    // Setting the palette sends a palette change of its own: only when the tint differs.
    if (palette().color(QPalette::WindowText) == tint) return;
    QPalette tinted = palette();
    tinted.setColor(QPalette::WindowText, tint);
    setPalette(tinted);
}

}  // namespace quorvel
