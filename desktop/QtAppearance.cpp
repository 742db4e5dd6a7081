#include "QtAppearance.h"

#include <QApplication>
#include <QColor>
#include <QProxyStyle>
#include <QStyleOption>
#include <algorithm>

namespace quorvel {

namespace {

struct PaletteColors {
    QColor window, base, alternateBase, text, button, highlight, highlightedText, link, disabledText, placeholder;
};

QPalette makePalette(const PaletteColors& colors) {
    QPalette palette;
    palette.setColor(QPalette::Window, colors.window);
    palette.setColor(QPalette::WindowText, colors.text);
    palette.setColor(QPalette::Base, colors.base);
    palette.setColor(QPalette::AlternateBase, colors.alternateBase);
    palette.setColor(QPalette::ToolTipBase, colors.window);
    palette.setColor(QPalette::ToolTipText, colors.text);
    palette.setColor(QPalette::PlaceholderText, colors.placeholder);
    palette.setColor(QPalette::Text, colors.text);
    palette.setColor(QPalette::Button, colors.button);
    palette.setColor(QPalette::ButtonText, colors.text);
    palette.setColor(QPalette::BrightText, Qt::red);
    palette.setColor(QPalette::Link, colors.link);
    palette.setColor(QPalette::Highlight, colors.highlight);
    palette.setColor(QPalette::HighlightedText, colors.highlightedText);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, colors.disabledText);
    }
    return palette;
}

QPalette lightPalette() {
    return makePalette({QColor(239, 239, 239), Qt::white, QColor(247, 247, 247), Qt::black, QColor(239, 239, 239),
                        QColor(48, 140, 198), Qt::white, QColor(0, 102, 204), QColor(190, 190, 190),
                        QColor(128, 128, 128)});
}

QPalette darkPalette() {
    return makePalette({QColor(45, 45, 45), QColor(30, 30, 30), QColor(53, 53, 53), QColor(235, 235, 235),
                        QColor(58, 58, 58), QColor(42, 130, 218), Qt::white, QColor(90, 165, 255),
                        QColor(127, 127, 127), QColor(150, 150, 150)});
}

// Fusion draws the borders of check boxes and radio buttons in the window colour darkened
// (by 140 then lightened by 110, or by 150): barely visible on a dark field, faint on a
// light one. It is handed a window colour whose darkened form is controlBorderColor.
class ControlBorderStyle final : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        const double darkening = element == PE_IndicatorCheckBox      ? 1.40 / 1.10
                                 : element == PE_IndicatorRadioButton ? 1.50
                                                                      : 0;
        if (!button || darkening == 0 || baseStyle()->name() != QStringLiteral("fusion")) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        QStyleOptionButton bordered = *button;
        const QColor border = controlBorderColor(button->palette).toHsv();
        bordered.palette.setColor(QPalette::Window, QColor::fromHsvF(border.hueF(), border.saturationF(),
                                                                     std::min(1.0, border.valueF() * darkening)));
        QProxyStyle::drawPrimitive(element, &bordered, painter, widget);
    }
};

}  // namespace

QColor controlBorderColor(const QPalette& palette) {
    const QColor text = palette.color(QPalette::Text);
    const QColor base = palette.color(QPalette::Base);
    return QColor((text.red() + base.red()) / 2, (text.green() + base.green()) / 2, (text.blue() + base.blue()) / 2);
}

bool isDarkPalette(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

QtAppearance::QtAppearance()
    : desktopPalette_(QApplication::palette()), desktopIsDark_(isDarkPalette(desktopPalette_)) {
    QApplication::setStyle(new ControlBorderStyle);
}

void QtAppearance::setStyle(Style style) {
    switch (style) {
        case Style::light: QApplication::setPalette(desktopIsDark_ ? lightPalette() : desktopPalette_); break;
        case Style::dark: QApplication::setPalette(desktopIsDark_ ? desktopPalette_ : darkPalette()); break;
        case Style::system: QApplication::setPalette(desktopPalette_); break;
    }
}

}  // namespace quorvel
