#include "PalettePanelWidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "Design.h"
#include "PaletteView.h"

namespace quorvel {
namespace {

QPainterPath roundedOutline(const QRectF& rect) {
    QPainterPath path;
    path.addRoundedRect(rect, DesignTokens::cornerRadius, DesignTokens::cornerRadius);
    return path;
}

}  // namespace

PalettePanelWidget::PalettePanelWidget(PaletteViewModel& model, QSize size, bool dark, bool translucent)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      dark_(dark),
      translucent_(translucent) {
    setObjectName("palette-panel");
    setWindowTitle("Quorvel Palette");
    setAttribute(Qt::WA_TranslucentBackground, translucent_);
    setFixedSize(size);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new PaletteView(model, dark_, this);
    layout->addWidget(view_);
}

void PalettePanelWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    DesignTokens::Rgba fill = DesignTokens::materialColor(DesignTokens::Material::popover).resolved(dark_);
    if (!translucent_) fill.alpha = 1;
    const QRectF outline = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.fillPath(roundedOutline(outline), design::toQColor(fill));
    painter.setPen(QPen(design::toQColor(DesignTokens::separatorColor.resolved(dark_)), 1));
    painter.drawPath(roundedOutline(outline));
}

void PalettePanelWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Without a compositor the corners outside the rounding would show as black squares.
    if (!translucent_) setMask(QRegion(roundedOutline(QRectF(rect())).toFillPolygon().toPolygon()));
}

void PalettePanelWidget::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) Q_EMIT deactivated();
}

void PalettePanelWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    dragOffset_ = event->globalPosition().toPoint() - pos();
    dragMoved_ = false;
}

void PalettePanelWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!dragOffset_) return;
    move(event->globalPosition().toPoint() - *dragOffset_);
    dragMoved_ = true;
}

void PalettePanelWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !dragOffset_) return;
    dragOffset_.reset();
    if (dragMoved_) Q_EMIT dragged(pos());
}

}  // namespace quorvel
