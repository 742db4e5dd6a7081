#include "TintedLabel.h"

#include "Design.h"

namespace quorvel {

TintedLabel::TintedLabel(const QString& text, DesignTokens::DynamicColor color, QWidget* parent)
    : QLabel(text, parent), color_(color) {
    // Inside a button a label would draw in the button's text colour.
    setForegroundRole(QPalette::WindowText);
    design::followAppearance(*this, [this] { applyColor(); });
}

void TintedLabel::setColor(DesignTokens::DynamicColor color) {
    color_ = color;
    applyColor();
}

void TintedLabel::applyColor() {
    QPalette tinted = palette();
    tinted.setColor(QPalette::WindowText, design::color(color_));
    setPalette(tinted);
}

}  // namespace quorvel
