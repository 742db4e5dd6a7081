/*
 * Draws a 270-degree arc that advances 30 degrees every 40 ms while the widget is shown. That
 * makes a full turn in 12 frames, or 480 ms. The timer starts on show and stops on hide, so a
 * hidden indicator schedules no repaints.
 */
#include "settings/BusyIndicator.h"

#include <QPainter>

namespace quorvel {

namespace {
constexpr int kFrameInterval = 40;  // milliseconds
constexpr int kStep = 30;           // degrees per frame
constexpr int kArc = 270;           // degrees drawn
}  // namespace

BusyIndicator::BusyIndicator(int side, QWidget* parent) : QWidget(parent), side_(side) {
    setFixedSize(side, side);
    timer_.setInterval(kFrameInterval);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // The modulo keeps the angle between 0 and 330 in steps of 30.
        angle_ = (angle_ + kStep) % 360;
        update();
    });
}

QSize BusyIndicator::sizeHint() const { return {side_, side_}; }

void BusyIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(palette().color(QPalette::WindowText), 2);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // Inset by the pen's width of 2 so the stroke is not clipped at the widget's edge.
    const QRectF circle = QRectF(rect()).adjusted(2, 2, -2, -2);
    // Qt counts angles in sixteenths of a degree, counter-clockwise.
    painter.drawArc(circle, -angle_ * 16, kArc * 16);
}

void BusyIndicator::showEvent(QShowEvent* event) {
    timer_.start();
    QWidget::showEvent(event);
}

void BusyIndicator::hideEvent(QHideEvent* event) {
    timer_.stop();
    QWidget::hideEvent(event);
}

}  // namespace quorvel
