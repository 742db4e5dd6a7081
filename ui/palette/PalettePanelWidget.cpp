#include "PalettePanelWidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "Design.h"
#include "PaletteView.h"
#include "TranslucentBackground.h"

namespace quorvel {

// The panel's thin rounded edge, over its content, so that an opaque panel stands out
// from a window of the same colour behind it.
class PalettePanelWidget::Outline final : public QWidget {
public:
    Outline(bool dark, QWidget* parent) : QWidget(parent), dark_(dark) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(design::toQColor(DesignTokens::separatorColor.resolved(dark_)), 1));
        const QRectF edge = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.drawRoundedRect(edge, DesignTokens::cornerRadius, DesignTokens::cornerRadius);
    }

private:
    bool dark_;
};

PalettePanelWidget::PalettePanelWidget(PaletteViewModel& model, QSize size, bool dark, bool translucent)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("palette-panel");
    setWindowTitle("Quorvel Palette");
    setAttribute(Qt::WA_TranslucentBackground, translucent);
    setFixedSize(size);
    // The material: translucent with a compositing manager, else opaque with the window
    // clipped to its rounded shape.
    auto* background = new TranslucentBackground(DesignTokens::Material::popover, DesignTokens::cornerRadius, this);
    background->setGeometry(rect());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new PaletteView(model, dark, this);
    layout->addWidget(view_);
    auto* outline = new Outline(dark, this);
    outline->setGeometry(rect());
    outline->raise();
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
