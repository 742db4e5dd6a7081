#pragma once

#include <QWidget>

#include "design/DesignTokens.h"

class QPainter;

namespace quorvel {

// The translucent material behind the palette and the prompt editor, drawn in a rounded
// rectangle. As the backdrop of a frameless window it is translucent when the window is
// (see prepareWindow) and otherwise opaque, with the window clipped to the rounded shape;
// inside a window it always blends with what lies beneath it.
class TranslucentBackground final : public QWidget {
public:
    TranslucentBackground(DesignTokens::Material material, qreal cornerRadius, QWidget* parent = nullptr);

    // Changes the material in place.
    void setMaterial(DesignTokens::Material material);
    DesignTokens::Material material() const { return material_; }
    // True while the material is drawn translucent.
    bool isTranslucent() const;

    // Lets a frameless window that has not been shown yet draw translucent backgrounds,
    // when a compositing manager runs.
    static void prepareWindow(QWidget& window);
    // Paints `material` in a rounded rectangle, as this background does.
    static void paintMaterial(QPainter& painter, const QRectF& rect, DesignTokens::Material material,
                              qreal cornerRadius, bool translucent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    bool isWindowBackdrop() const;
    void updateWindowMask();

    DesignTokens::Material material_;
    qreal cornerRadius_;
};

}  // namespace quorvel
