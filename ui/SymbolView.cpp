/*
 * Draws one catalogue symbol in a fixed square sized from a text point size, taking a design
 * colour resolved at each paint or a fixed QColor. Changing the symbol or colour only schedules a
 * repaint; the side stays as the constructor set it.
 */
#include "SymbolView.h"

#include <QPainter>

#include "Design.h"
#include "SymbolCatalogue.h"

namespace quorvel {

SymbolView::SymbolView(QString name, double textPoints, Color color, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), side_(symbols::sizeForText(textPoints)), color_(color) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The symbol's name is also the accessible name, and setSymbol keeps the two in step.
    setAccessibleName(name_);
}

void SymbolView::setSymbol(const QString& name) {
    name_ = name;
    setAccessibleName(name_);
    update();
}

void SymbolView::setColor(Color color) {
    color_ = color;
    update();
}

QSize SymbolView::sizeHint() const { return {side_, side_}; }

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor color = std::holds_alternative<QColor>(color_)
                             ? std::get<QColor>(color_)
                             : design::color(std::get<DesignTokens::DynamicColor>(color_));
    // paint() centres the largest square that fits in the widget's rect.
    symbols::paint(painter, rect(), name_, color);
}

}  // namespace quorvel
