/*
 * Paints a material colour as a rounded rectangle, translucent or opaque, and handles windows that
 * cannot be translucent. A background counts as its window's backdrop when it covers a frameless
 * window exactly. Such a backdrop is translucent only if the window has WA_TranslucentBackground,
 * which prepareWindow sets when a compositor runs. Otherwise updateWindowMask clips the window to
 * the rounded shape on every show, resize and move.
 */
#include "TranslucentBackground.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include "Design.h"
#include "X11Windows.h"

namespace quorvel {

TranslucentBackground::TranslucentBackground(DesignTokens::Material material, qreal cornerRadius, QWidget* parent)
    : QWidget(parent), material_(material), cornerRadius_(cornerRadius) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TranslucentBackground::setMaterial(DesignTokens::Material material) {
    material_ = material;
    update();
}

bool TranslucentBackground::isWindowBackdrop() const {
    const QWidget* window = this->window();
    // All four must hold: not the window itself, at the window's origin, at the window's size, and
    // frameless. A child at (0,0) of a framed window is not a backdrop.
    return window != this && mapTo(window, QPoint(0, 0)) == QPoint(0, 0) && size() == window->size() &&
           window->windowFlags().testFlag(Qt::FramelessWindowHint);
}

bool TranslucentBackground::isTranslucent() const {
    // Anything that is not a backdrop paints translucent, over what its parent painted.
    return !isWindowBackdrop() || window()->testAttribute(Qt::WA_TranslucentBackground);
}

void TranslucentBackground::prepareWindow(QWidget& window) {
    // Without a compositor the attribute stays unset, so backdrops in that window paint opaque and
    // mask the window instead.
    if (compositorRunning()) window.setAttribute(Qt::WA_TranslucentBackground);
}

void TranslucentBackground::paintMaterial(QPainter& painter, const QRectF& rect, DesignTokens::Material material,
                                          qreal cornerRadius, bool translucent) {
    QColor fill = design::color(DesignTokens::materialColor(material));
    // Opaque drops the material colour's alpha but keeps its red, green and blue.
    if (!translucent) fill.setAlphaF(1);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect, cornerRadius, cornerRadius);
    painter.restore();
}

void TranslucentBackground::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintMaterial(painter, rect(), material_, cornerRadius_, isTranslucent());
}

void TranslucentBackground::showEvent(QShowEvent*) { updateWindowMask(); }

void TranslucentBackground::resizeEvent(QResizeEvent*) { updateWindowMask(); }

void TranslucentBackground::moveEvent(QMoveEvent*) { updateWindowMask(); }

// Without translucency the window's square corners would show: clip the window instead.
void TranslucentBackground::updateWindowMask() {
    if (!isWindowBackdrop() || isTranslucent()) return;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
    // The mask comes from the rounded path's fill polygon, so its corners are whole pixels and not
    // antialiased.
    window()->setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

}  // namespace quorvel
