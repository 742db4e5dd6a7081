#pragma once

#include <QColor>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include "design/DesignTokens.h"

class QLabel;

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
// A symbol centred on a filled rounded square (a circle when `radius` is half of `side`),
// drawn at a scale about its centre. `reach`, the largest scale it will be drawn at, sizes
// the widget so that all of it shows.
class SymbolBadge final : public QWidget {
public:
    SymbolBadge(QString name, int side, int symbolSide, qreal radius, QColor fill, QColor tint, qreal reach = 1);

    void setColors(QColor fill, QColor tint);
    // While not empty, a short text (a key's name) takes the symbol's place.
    void setText(const QString& text);
    void setScale(qreal scale);
    qreal scale() const { return scale_; }
    qreal reach() const { return reach_; }
    // The margin around the resting badge that its breathing takes, on each side.
    int room() const { return (width() - side_) / 2; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    int side_;
    int symbolSide_;
    qreal radius_;
    QColor fill_;
    QColor tint_;
    QString text_;
    qreal reach_;
    qreal scale_ = 1;
};
// A plain widget that draws the background its style sheet gives it.
QWidget* styledBox(const char* objectName, const QString& background, int radius);
// A button of the flow: Tab reaches it (a click leaves the focus where it was), Space or
// Return presses it, ↑ and ↓ move the focus on, ← and → go to the window (the steps).
// A ring shows that it has the focus after Tab.
class FlowButton final : public QPushButton {
public:
    explicit FlowButton(const QString& title);

    // The ring's colour: the accent, or one that shows on a button filled with it.
    void setFocusRingColor(QColor color);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor focusRing_;
};

FlowButton* button(const QString& title, const char* objectName);
// The filled button of the flow and the pages, in `fill` with white text.
void styleFilled(QPushButton& button, QColor fill, double points);
// A borderless text button.
void stylePlain(QPushButton& button, QColor color, double points);

QColor color(const DesignTokens::DynamicColor& color, double alpha = 1);

}  // namespace quorvel::onboarding
