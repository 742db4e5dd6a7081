#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <functional>

#include "design/DesignTokens.h"

class QFrame;
class QWidget;

// The design tokens in Qt's terms. One point is one device-independent pixel, so text
// sizes become pixel sizes and lengths stay as they are (Qt scales both on HiDPI screens).
namespace quorvel::design {

int pixels(double points);

// True while the application draws in its dark appearance (the theme setting, or the
// desktop's own palette under "Auto").
bool isDarkAppearance();

QColor toQColor(const DesignTokens::Rgba& rgba);
// The colour of the appearance in use now.
QColor color(const DesignTokens::DynamicColor& color);
QColor withAlpha(QColor color, double alpha);
// "rgba(r, g, b, a)" for a style sheet.
QString styleSheetColor(const QColor& color);
// The border of a field, menu or other control that has to stand out as one (3:1).
QColor controlBorder();

// A colour that follows the appearance: a design colour at an opacity, or a fixed colour.
class Tone {
public:
    Tone(const DesignTokens::DynamicColor& color, double opacity = 1) : color_(color), opacity_(opacity) {}
    Tone(const QColor& fixed) : fixed_(fixed) {}
    Tone(Qt::GlobalColor fixed) : fixed_(fixed) {}

    // The colour in the appearance in use now.
    QColor now() const;
    // The same at `opacity` times its own.
    Tone faded(double opacity) const;

private:
    DesignTokens::DynamicColor color_{};
    QColor fixed_;
    double opacity_ = 1;
};

// Styles `widget` with `style` now and again whenever the appearance changes, for as long
// as the widget lives: what a style sheet, a palette or a pixmap holds was resolved when it
// was set. Each widget keeps the latest style given to it.
void followAppearance(QWidget& widget, std::function<void()> style);
// Gives `widget` the style sheet `sheet` makes, now and whenever the appearance changes.
void setStyleSheetFollowingAppearance(QWidget& widget, std::function<QString()> sheet);

// The application's font at a size in points and a weight.
QFont font(double points, DesignTokens::FontWeight weight = DesignTokens::FontWeight::regular);
QFont font(DesignTokens::TextStyle style);
// A base size of the palette or the editor, scaled by the font-size setting.
QFont scaledFont(double basePoints, FontSize size, DesignTokens::FontWeight weight = DesignTokens::FontWeight::regular);

// A one-pixel line in `color`: across the width when horizontal, 16 pixels high when vertical.
QFrame* divider(Qt::Orientation orientation, const QColor& color);

}  // namespace quorvel::design
