/*
 * Draws a fixed-size row of equal-width segments, fills the selected one with the accent colour
 * and reports user picks through the chosen callback. Mouse presses and the Left and Right keys
 * both go through choose(), which selects and then calls back, while setSelected alone only
 * repaints, so code that mirrors a stored value never fires the callback. segmentRect supplies the
 * geometry for both painting and hit testing.
 */
#include "settings/SegmentedPicker.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "Design.h"

namespace quorvel {

namespace {

using namespace DesignTokens;

constexpr int kHeight = 24;
constexpr double kCornerRadius = 6;
constexpr double kTextPoints = 12;

}  // namespace

SegmentedPicker::SegmentedPicker(QStringList choices, int width, Chosen chosen, QWidget* parent)
    : QWidget(parent), choices_(std::move(choices)), chosen_(std::move(chosen)) {
    setFixedSize(width, kHeight);
    setFocusPolicy(Qt::StrongFocus);
}

void SegmentedPicker::setSelected(int index) {
    if (index == selected_) return;
    selected_ = index;
    update();
}

QRect SegmentedPicker::segmentRect(int index) const {
    const int count = static_cast<int>(choices_.size());
    // Integer division spreads the remainder over the segments: width 100 with 3 choices gives
    // edges 0, 33, 66 and 100, so the last segment is 34 wide and no pixel is left over.
    const int left = width() * index / count;
    const int right = width() * (index + 1) / count;
    return {left, 0, right - left, height()};
}

QSize SegmentedPicker::sizeHint() const { return size(); }

void SegmentedPicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the 1-pixel outline stroke inside the widget instead of half
    // clipped at its edges.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(frame, kCornerRadius, kCornerRadius);
    painter.fillPath(outline, palette().color(QPalette::Button));

    painter.setClipPath(outline);
    if (selected_ >= 0) painter.fillRect(segmentRect(selected_), design::color(accentFillColor));
    const QColor separator = design::color(separatorColor);
    painter.setPen(QPen(separator, 1));
    for (int index = 1; index < choices_.size(); ++index) {
        // Separators on either side of the selected segment are skipped so the accent fill has no
        // line across its edges; with nothing selected (-1) only index 0 would be skipped, and the
        // loop starts at 1, so every separator is drawn.
        if (index == selected_ || index == selected_ + 1) continue;
        const double x = segmentRect(index).left() + 0.5;
        painter.drawLine(QPointF(x, 5), QPointF(x, height() - 5));
    }
    painter.setClipping(false);
    painter.setPen(QPen(hasFocus() ? design::color(accentColor) : design::controlBorder(), 1));
    painter.drawPath(outline);

    painter.setFont(design::font(kTextPoints));
    for (int index = 0; index < choices_.size(); ++index) {
        painter.setPen(index == selected_ ? QColor(Qt::white) : palette().color(QPalette::ButtonText));
        painter.drawText(segmentRect(index), Qt::AlignCenter, choices_[index]);
    }
}

void SegmentedPicker::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    for (int index = 0; index < choices_.size(); ++index) {
        if (segmentRect(index).contains(event->position().toPoint())) choose(index);
    }
}

// The press chose the segment: the release of that click is the picker's too.
void SegmentedPicker::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

void SegmentedPicker::keyPressEvent(QKeyEvent* event) {
    const int last = static_cast<int>(choices_.size()) - 1;
    // With nothing selected, Left does nothing and Right chooses index 0; every other key goes on
    // to QWidget.
    if (event->key() == Qt::Key_Left && selected_ > 0) {
        choose(selected_ - 1);
    } else if (event->key() == Qt::Key_Right && selected_ < last) {
        choose(selected_ + 1);
    } else {
        QWidget::keyPressEvent(event);
    }
}

void SegmentedPicker::choose(int index) {
    setSelected(index);
    if (chosen_) chosen_(index);
}

}  // namespace quorvel
