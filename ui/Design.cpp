#include "Design.h"

#include <QApplication>
#include <QFrame>
#include <cmath>

#include "QtAppearance.h"

namespace quorvel::design {

int pixels(double points) { return static_cast<int>(std::lround(points)); }

bool isDarkAppearance() { return isDarkPalette(QApplication::palette()); }

QColor toQColor(const DesignTokens::Rgba& rgba) {
    QColor result(rgba.red, rgba.green, rgba.blue);
    result.setAlphaF(static_cast<float>(rgba.alpha));
    return result;
}

QColor color(const DesignTokens::DynamicColor& color) { return toQColor(color.resolved(isDarkAppearance())); }

QColor controlBorder() { return controlBorderColor(QApplication::palette()); }

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

QString styleSheetColor(const QColor& color) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(QString::number(color.alphaF(), 'f', 3));
}

QFont font(double points, DesignTokens::FontWeight weight) {
    QFont result = QApplication::font();
    result.setPixelSize(std::max(1, pixels(points)));
    switch (weight) {
        case DesignTokens::FontWeight::regular: result.setWeight(QFont::Normal); break;
        case DesignTokens::FontWeight::medium: result.setWeight(QFont::Medium); break;
        case DesignTokens::FontWeight::semibold: result.setWeight(QFont::DemiBold); break;
        case DesignTokens::FontWeight::bold: result.setWeight(QFont::Bold); break;
    }
    return result;
}

QFont font(DesignTokens::TextStyle style) {
    const DesignTokens::TextStyleMetrics metrics = DesignTokens::textStyleMetrics(style);
    return font(metrics.points, metrics.weight);
}

QFont scaledFont(double basePoints, FontSize size, DesignTokens::FontWeight weight) {
    return font(DesignTokens::scaledTextSize(basePoints, size), weight);
}

QFrame* divider(Qt::Orientation orientation, const QColor& color) {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::NoFrame);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, color);
    line->setPalette(palette);
    if (orientation == Qt::Horizontal) {
        line->setFixedHeight(1);
    } else {
        line->setFixedSize(1, 16);
    }
    return line;
}

}  // namespace quorvel::design
