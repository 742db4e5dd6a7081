#pragma once

#include <QPoint>
#include <QWidget>
#include <optional>

namespace quorvel {

class PaletteView;
class PaletteViewModel;

// The floating window around the palette view: frameless, rounded, on a translucent
// background where a compositing manager can show one (opaque with a rounded mask
// otherwise). Dragging its background moves it; it says when the user dropped it
// elsewhere and when it lost the keyboard focus.
class PalettePanelWidget final : public QWidget {
    Q_OBJECT

public:
    PalettePanelWidget(PaletteViewModel& model, QSize size, bool dark, bool translucent);

    PaletteView& view() const { return *view_; }

Q_SIGNALS:
    void dragged(QPoint topLeft);
    void deactivated();

protected:
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    class Outline;

    PaletteView* view_;
    // Where the pointer grabbed the panel, relative to its top-left corner.
    std::optional<QPoint> dragOffset_;
    bool dragMoved_ = false;
};

}  // namespace quorvel
