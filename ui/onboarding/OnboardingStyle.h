#pragma once

#include <QColor>
#include <QString>

#include "design/DesignTokens.h"

class QLabel;
class QPushButton;
class QWidget;

// The small pieces every onboarding page is drawn with, in the appearance in use when
// the page is built.
namespace quorvel::onboarding {

// A label in the application's font at `points`, in `color`; centred and wrapped when asked.
QLabel* text(const QString& content, double points, QColor color,
             DesignTokens::FontWeight weight = DesignTokens::FontWeight::regular, bool centredAndWrapped = false);
// Sets a label's text colour; it holds inside buttons and boxes with style sheets of their own.
void setTextColor(QLabel& label, QColor color, const QString& moreStyle = {});
// One symbol of the catalogue, `side` pixels square, tinted.
QLabel* symbol(const QString& name, int side, QColor color);
// A symbol centred on a filled rounded square (a circle when `radius` is half of `side`).
QWidget* symbolBadge(const QString& name, int side, int symbolSide, qreal radius, QColor fill, QColor tint);
// A plain widget that draws the background its style sheet gives it.
QWidget* styledBox(const char* objectName, const QString& background, int radius);
// A button that takes no keyboard focus, so that the flow's keys reach the window.
QPushButton* button(const QString& title, const char* objectName);
// The filled button of the flow and the pages, in `fill` with white text.
void styleFilled(QPushButton& button, QColor fill, double points);
// A borderless text button.
void stylePlain(QPushButton& button, QColor color, double points);

QColor color(const DesignTokens::DynamicColor& color, double alpha = 1);

}  // namespace quorvel::onboarding
