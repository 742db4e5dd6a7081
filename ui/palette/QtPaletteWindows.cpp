/*
 * Provides the palette window port on Qt. createPanel wraps a PalettePanelWidget in a PalettePanel
 * adapter, and the other methods report the screens, the pointer position and whether a compositor
 * runs. The adapter converts the port's double-based Point and Size to Qt's integer types by
 * rounding, and back. It re-emits the widget's drag and deactivation signals as the port's moved
 * and resignedKey signals, and fades the window's opacity with a QPropertyAnimation. A new panel
 * starts at opacity 0, so it is invisible until a fade or a zero-duration animateTo raises it.
 */
#include "QtPaletteWindows.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QScreen>
#include <QVariantAnimation>

#include "Design.h"
#include "PalettePanelWidget.h"
#include "X11Windows.h"
#include "palette/PaletteGeometry.h"

namespace quorvel {
namespace {

Rect toRect(const QRect& rect) {
    return Rect{double(rect.x()), double(rect.y()), double(rect.width()), double(rect.height())};
}

// automatic asks the desktop's appearance once, when a panel is created. The return after the
// switch covers values outside the three enumerators.
bool isDark(ThemeMode theme) {
    switch (theme) {
        case ThemeMode::light: return false;
        case ThemeMode::dark: return true;
        case ThemeMode::automatic: return design::isDarkAppearance();
    }
    return false;
}

class QtPalettePanel final : public PalettePanel {
public:
    QtPalettePanel(PaletteViewModel& view, const PaletteWindows::PanelStyle& style, bool translucent) {
        // paletteSize works in fractional units; the widget gets them rounded to whole pixels.
        const Size size = paletteSize(style.fontSize);
        widget_ = std::make_unique<PalettePanelWidget>(view, QSize(qRound(size.width), qRound(size.height)),
                                                       isDark(style.theme), translucent);
        makeFloatingPanel(*widget_);
        widget_->setWindowOpacity(0);
        // The widget is both the sender and the connection's context, and the panel owns it, so
        // these lambdas are disconnected when the panel's widget is destroyed.
        QObject::connect(widget_.get(), &PalettePanelWidget::dragged, widget_.get(), [this](QPoint topLeft) {
            moved.emit(Point{double(topLeft.x()), double(topLeft.y())});
        });
        QObject::connect(widget_.get(), &PalettePanelWidget::deactivated, widget_.get(), [this] {
            // Losing activation while hidden, as after orderOut, is not reported as resigning key.
            if (widget_->isVisible()) resignedKey.emit();
        });
    }

    Size size() const override {
        return Size{double(widget_->panelSize().width()), double(widget_->panelSize().height())};
    }
    Point position() const override {
        return Point{double(widget_->panelPosition().x()), double(widget_->panelPosition().y())};
    }
    void moveTo(Point topLeft) override { widget_->movePanelTo(QPoint(qRound(topLeft.x), qRound(topLeft.y))); }

    void orderFront() override { showAndActivate(*widget_); }
    void orderOut() override { widget_->hide(); }
    bool isVisible() const override { return widget_->isVisible(); }
    bool isKey() const override { return widget_->isActiveWindow(); }

    double alpha() const override { return alpha_; }
    void animateTo(double alpha, double, Milliseconds duration, Easing easing) override {
        // The content's scale is not drawn: a window cannot scale on X11 without redrawing
        // every frame, and at 4 % over a tenth of a second nobody misses it.
        alpha_ = alpha;
        // Destroying the previous animation stops it, so two fades never drive windowOpacity at
        // the same time.
        fade_.reset();
        // With a zero duration the opacity jumps straight to the target and no animation is kept.
        if (duration.count() == 0) {
            widget_->setWindowOpacity(alpha);
            return;
        }
        // The widget is only the animated target, not the parent; fade_ alone owns the animation.
        fade_ = std::make_unique<QPropertyAnimation>(widget_.get(), "windowOpacity");
        fade_->setDuration(static_cast<int>(duration.count()));
        fade_->setEndValue(alpha);
        // easeOut maps to OutCubic, and any other easing maps to InCubic.
        fade_->setEasingCurve(easing == Easing::easeOut ? QEasingCurve::OutCubic : QEasingCurve::InCubic);
        fade_->start();
    }

    PalettePanelWidget& widget() { return *widget_; }

private:
    std::unique_ptr<PalettePanelWidget> widget_;
    std::unique_ptr<QPropertyAnimation> fade_;
    double alpha_ = 0;
};

}  // namespace

std::unique_ptr<PalettePanel> QtPaletteWindows::createPanel(PaletteViewModel& view, const PanelStyle& style) {
    // A panel asks for translucency only if a compositor is running at the moment it is created.
    return std::make_unique<QtPalettePanel>(view, style, isCompositing());
}

// The primary screen comes first when there is one, followed by the others in Qt's order. Each
// screen is listed once, and with no primary the list holds only the others.
std::vector<Screen> QtPaletteWindows::screens() const {
    std::vector<Screen> result;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary) result.push_back({toRect(primary->geometry()), toRect(primary->availableGeometry())});
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary) result.push_back({toRect(screen->geometry()), toRect(screen->availableGeometry())});
    }
    return result;
}

Point QtPaletteWindows::pointerPosition() const {
    const QPoint pointer = QCursor::pos();
    return Point{double(pointer.x()), double(pointer.y())};
}

bool QtPaletteWindows::isCompositing() const { return compositorRunning(); }

}  // namespace quorvel
