#include "PalettePanelWidget.h"

#include <QGraphicsDropShadowEffect>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QtMath>

#include "Design.h"
#include "PaletteView.h"
#include "TranslucentBackground.h"
#include "X11Windows.h"

namespace quorvel {
namespace {

constexpr DesignTokens::Shadow kShadow = DesignTokens::paletteShadow;
// Qt's blur radius spreads about half as far as the design's.
constexpr qreal kShadowBlur = 2 * kShadow.radius;

// How far the shadow reaches past each edge of the panel.
QMargins shadowMargins() {
    const int reach = qCeil(kShadowBlur);
    const int down = qCeil(kShadow.offsetY);
    return QMargins(reach, reach - down, reach, reach + down);
}

QPainterPath panelShape(const QRect& area) {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(area), DesignTokens::cornerRadius, DesignTokens::cornerRadius);
    return shape;
}

// The shadow of a panel of `area` in a window of `windowSize`, outside the panel only: the
// translucent material must not darken. Drawn once per panel size: a panel is built at
// every opening.
QImage shadowImage(QSize windowSize, const QRect& area) {
    static QSize cachedSize;
    static QImage cached;
    if (cachedSize == windowSize && !cached.isNull()) return cached;
    QGraphicsScene scene;
    QGraphicsPathItem* caster = scene.addPath(panelShape(area), Qt::NoPen, Qt::black);
    auto* shadow = new QGraphicsDropShadowEffect;
    shadow->setColor(QColor(0, 0, 0, qRound(255 * kShadow.opacity)));
    shadow->setBlurRadius(kShadowBlur);
    shadow->setOffset(0, kShadow.offsetY);
    caster->setGraphicsEffect(shadow);
    QImage image(windowSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const QRectF whole(QPointF(0, 0), windowSize);
    scene.render(&painter, whole, whole);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillPath(panelShape(area), Qt::black);
    painter.end();
    cachedSize = windowSize;
    cached = image;
    return cached;
}

}  // namespace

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
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      shadowMargins_(translucent ? shadowMargins() : QMargins()) {
    setObjectName("palette-panel");
    setWindowTitle("Quorvel Palette");
    setAttribute(Qt::WA_TranslucentBackground, translucent);
    setFixedSize(size.grownBy(shadowMargins_));
    // The material: translucent with a compositing manager, else opaque with the window
    // clipped to its rounded shape.
    auto* background = new TranslucentBackground(DesignTokens::Material::popover, DesignTokens::cornerRadius, this);
    background->setGeometry(panelArea());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(shadowMargins_);
    view_ = new PaletteView(model, dark, this);
    layout->addWidget(view_);
    auto* outline = new Outline(dark, this);
    outline->setGeometry(panelArea());
    outline->raise();
}

// A click on the shadow belongs to the window beneath it.
void PalettePanelWidget::showEvent(QShowEvent*) {
    if (!shadowMargins_.isNull()) setInputArea(*this, panelArea());
}

void PalettePanelWidget::paintEvent(QPaintEvent*) {
    if (shadowMargins_.isNull()) return;
    QPainter painter(this);
    painter.drawImage(0, 0, shadowImage(size(), panelArea()));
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
    if (dragMoved_) Q_EMIT dragged(panelPosition());
}

}  // namespace quorvel
