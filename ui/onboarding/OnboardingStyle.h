#pragma once

#include <QColor>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include "Design.h"
#include "design/DesignTokens.h"

class QLabel;

// The small pieces every onboarding page is drawn with. Their colours follow the appearance.
namespace quorvel::onboarding {

using design::Tone;

// A label in the application's font at `points`, in `color`; centred and wrapped when asked.
QLabel* text(const QString& content, double points, const Tone& color,
             DesignTokens::FontWeight weight = DesignTokens::FontWeight::regular, bool centredAndWrapped = false);
// Sets a label's text colour; it holds inside buttons and boxes with style sheets of their own.
void setTextColor(QLabel& label, const Tone& color);
// White text on a rounded fill: a key cap.
void styleKeyCap(QLabel& label, const Tone& fill, int radius, const QString& padding);
// One symbol of the catalogue, `side` pixels square, tinted.
QLabel* symbol(const QString& name, int side, const Tone& color);
// Shows that symbol in `label` in place of what it showed.
void showSymbol(QLabel& label, const QString& name, int side, const Tone& color);
// A symbol centred on a filled rounded square (a circle when `radius` is half of `side`),
// drawn at a scale about its centre. `reach`, the largest scale it will be drawn at, sizes
// the widget so that all of it shows.
class SymbolBadge final : public QWidget {
public:
    SymbolBadge(QString name, int side, int symbolSide, qreal radius, Tone fill, Tone tint, qreal reach = 1);

    void setColors(Tone fill, Tone tint);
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
    Tone fill_;
    Tone tint_;
    QString text_;
    qreal reach_;
    qreal scale_ = 1;
};
// A plain widget that draws its background in `background`, with rounded corners.
QWidget* styledBox(const char* objectName, const Tone& background, int radius);
// A button of the flow: Tab reaches it (a click leaves the focus where it was), Space or
// Return presses it (Return through the application's own filter), ↑ and ↓ move the
// focus on, ← and → go to the window (the steps).
// A ring shows that it has the focus after Tab.
class FlowButton final : public QPushButton {
public:
    explicit FlowButton(const QString& title);

    // The ring's colour: the accent, or one that shows on a button filled with it.
    void setFocusRingColor(Tone color);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The corners of the rings, as round as those of the filled buttons and the presets.
    static constexpr qreal kCornerRadius = 6;

    Tone focusRing_;
};

FlowButton* button(const QString& title, const char* objectName);
// The filled button of the flow and the pages, in `fill` with white text.
void styleFilled(QPushButton& button, const Tone& fill, double points);
// A borderless text button.
void stylePlain(QPushButton& button, const Tone& color, double points);

Tone color(const DesignTokens::DynamicColor& color, double alpha = 1);

}  // namespace quorvel::onboarding
