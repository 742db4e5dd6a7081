/*
 * Paints one footer hint by hand on a single line, left to right: rounded key caps in a medium
 * font, a slash between caps, then the label in a larger regular font. sizeHint and paintEvent
 * walk the same sequence with the same spacing, so the label starts where the size hint left room
 * for it. Changing one of them requires the same change in the other.
 */
#include "KeyHintWidget.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "Design.h"

namespace quorvel {
namespace {

constexpr int kSpacing = 4;
constexpr int kCapHorizontalPadding = 5;
constexpr int kCapVerticalPadding = 2;
constexpr double kCapRadius = 3;
const QString kSeparator = QStringLiteral("/");

}  // namespace

KeyHintWidget::KeyHintWidget(QStringList keys, QString label, FontSize fontSize, bool dark, QWidget* parent)
    : QWidget(parent),
      keys_(std::move(keys)),
      label_(std::move(label)),
      capFont_(design::scaledFont(10, fontSize, DesignTokens::FontWeight::medium)),
      textFont_(design::scaledFont(11, fontSize)),
      dark_(dark) {
    // The accessible name is the keys joined by " / " followed by the label, e.g. "A / B Select".
    setAccessibleName(keys_.join(QStringLiteral(" / ")) + QLatin1Char(' ') + label_);
}

int KeyHintWidget::capWidth(const QString& key) const {
    // 5 px of padding on each side, so a key whose text is 12 px wide gives a 22 px cap.
    return QFontMetrics(capFont_).horizontalAdvance(key) + kCapHorizontalPadding * 2;
}

QSize KeyHintWidget::sizeHint() const {
    const QFontMetrics text(textFont_);
    int width = 0;
    for (int i = 0; i < keys_.size(); ++i) {
        // Every cap is followed by kSpacing, and every cap but the last also by a slash and
        // another kSpacing. With no keys, the width is the label alone.
        width += capWidth(keys_[i]) + kSpacing;
        if (i + 1 < keys_.size()) width += text.horizontalAdvance(kSeparator) + kSpacing;
    }
    width += text.horizontalAdvance(label_);
    const int capHeight = QFontMetrics(capFont_).height() + kCapVerticalPadding * 2;
    // Tall enough for the taller of a cap and a line of label text.
    return QSize(width, std::max(capHeight, text.height()));
}

void KeyHintWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor primary = design::toQColor(DesignTokens::primaryTextColor.resolved(dark_));
    const QColor secondary = design::toQColor(DesignTokens::secondaryTextColor.resolved(dark_));
    const QFontMetrics capMetrics(capFont_);
    const QFontMetrics textMetrics(textFont_);
    const int capHeight = capMetrics.height() + kCapVerticalPadding * 2;
    // The caps are centred vertically, while the slashes and the label are centred in the full
    // height.
    const int capTop = (height() - capHeight) / 2;

    int x = 0;
    for (int i = 0; i < keys_.size(); ++i) {
        // Inset by 0.25 on each side so the 0.5 px outline stays inside the cap's measured width.
        const QRectF cap(x + 0.25, capTop + 0.25, capWidth(keys_[i]) - 0.5, capHeight - 0.5);
        QPainterPath outline;
        outline.addRoundedRect(cap, kCapRadius, kCapRadius);
        painter.fillPath(outline, design::withAlpha(secondary, 0.12));
        painter.setPen(QPen(design::withAlpha(secondary, 0.3), 0.5));
        painter.drawPath(outline);
        painter.setFont(capFont_);
        painter.setPen(primary);
        painter.drawText(cap, Qt::AlignCenter, keys_[i]);
        x += capWidth(keys_[i]) + kSpacing;
        if (i + 1 < keys_.size()) {
            painter.setFont(textFont_);
            painter.setPen(secondary);
            painter.drawText(QRect(x, 0, textMetrics.horizontalAdvance(kSeparator), height()), Qt::AlignVCenter,
                             kSeparator);
            x += textMetrics.horizontalAdvance(kSeparator) + kSpacing;
        }
    }
    painter.setFont(textFont_);
    painter.setPen(secondary);
    // The label gets whatever width is left after the caps.
    painter.drawText(QRect(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, label_);
}

}  // namespace quorvel
