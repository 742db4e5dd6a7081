#pragma once

#include <QPoint>
#include <QWidget>
#include <optional>

namespace quorvel {

class PaletteView;
class PaletteViewModel;

// The floating window around the palette view: frameless, rounded, on a translucent
// background with a drop shadow where a compositing manager can show them (opaque with a
// rounded mask otherwise). The shadow lies in a transparent margin of the window, so the
// panel's own rectangle (its size and position here) is the window less that margin.
// Dragging its background moves it; it says when the user dropped it elsewhere and when
// it lost the keyboard focus.
class PalettePanelWidget final : public QWidget {
    Q_OBJECT

public:
    PalettePanelWidget(PaletteViewModel& model, QSize size, bool dark, bool translucent);

    PaletteView& view() const { return *view_; }

    // The panel's rectangle, without the shadow's margin.
    QSize panelSize() const { return panelArea().size(); }
    QPoint panelPosition() const { return pos() + panelArea().topLeft(); }
    void movePanelTo(QPoint topLeft) { move(topLeft - panelArea().topLeft()); }

Q_SIGNALS:
    void dragged(QPoint topLeft);
    void deactivated();

protected:
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class Outline;

    // The panel within the window.
    QRect panelArea() const { return rect().marginsRemoved(shadowMargins_); }

    QMargins shadowMargins_;
    PaletteView* view_;
    // Where the pointer grabbed the panel, relative to its top-left corner.
    std::optional<QPoint> dragOffset_;
    bool dragMoved_ = false;
};

}  // namespace quorvel
