#include "QtAppearance.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QFocusEvent>
#include <QFocusFrame>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollArea>
#include <QStyleOption>
#include <QTextEdit>
#include <algorithm>

#include "design/DesignTokens.h"

namespace quorvel {

namespace {

struct PaletteColors {
    QColor window, base, alternateBase, text, button, link, disabledText, placeholder;
};

QPalette makePalette(const PaletteColors& colors) {
    QPalette palette;
    palette.setColor(QPalette::Window, colors.window);
    palette.setColor(QPalette::WindowText, colors.text);
    palette.setColor(QPalette::Base, colors.base);
    palette.setColor(QPalette::AlternateBase, colors.alternateBase);
    palette.setColor(QPalette::ToolTipBase, colors.window);
    palette.setColor(QPalette::ToolTipText, colors.text);
    palette.setColor(QPalette::PlaceholderText, colors.placeholder);
    palette.setColor(QPalette::Text, colors.text);
    palette.setColor(QPalette::Button, colors.button);
    palette.setColor(QPalette::ButtonText, colors.text);
    palette.setColor(QPalette::BrightText, Qt::red);
    palette.setColor(QPalette::Link, colors.link);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, colors.disabledText);
    }
    return palette;
}

QPalette lightPalette() {
    return makePalette({QColor(239, 239, 239), Qt::white, QColor(247, 247, 247), Qt::black, QColor(239, 239, 239),
                        QColor(0, 102, 204), QColor(190, 190, 190), QColor(128, 128, 128)});
}

QPalette darkPalette() {
    return makePalette({QColor(45, 45, 45), QColor(30, 30, 30), QColor(53, 53, 53), QColor(235, 235, 235),
                        QColor(58, 58, 58), QColor(90, 165, 255), QColor(127, 127, 127), QColor(150, 150, 150)});
}

// Selected rows and selected text are white on the accent fill, whatever the desktop's
// own highlight, so that they keep their contrast.
QPalette withAccentHighlight(QPalette palette) {
    const DesignTokens::Rgba& fill = DesignTokens::accentFillColor.resolved(isDarkPalette(palette));
    palette.setColor(QPalette::Highlight, QColor(fill.red, fill.green, fill.blue));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    return palette;
}

constexpr int kButtonSidePadding = 12;

constexpr const char* kFocusRingRadius = "quorvelFocusRingRadius";

// The corner radius the ring around `control` follows; 0 for square corners.
qreal focusRingRadius(const QWidget* control) { return control ? control->property(kFocusRingRadius).toReal() : 0; }

// Fusion with controls that stand out and breathe.
//
// Fusion draws the borders of controls in the window colour darkened (by 140 for fields,
// combo boxes and spin boxes; by 140 then lightened by 108 for text edits, by 140 then
// lightened by 110 for check boxes, by 150 for radio buttons): barely visible on a dark
// field, faint on a light one. Each is handed a window colour whose darkened form is
// controlBorderColor.
class ControlStyle final : public QProxyStyle {
public:
    // Fusion leaves five pixels beside a push button's title (and its icon), which then
    // all but touches the edge.
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                           const QWidget* widget) const override {
        QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        if (type == CT_PushButton && button && !button->text.isEmpty() && fusion()) {
            size.setWidth(std::max(size.width(), contents.width() + 2 * kButtonSidePadding));
        }
        return size;
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        const bool textEdit = qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QTextEdit*>(widget);
        const double darkening = element == PE_IndicatorCheckBox      ? 1.40 / 1.10
                                 : element == PE_IndicatorRadioButton ? 1.50
                                 : element == PE_FrameLineEdit        ? 1.40
                                 : element == PE_Frame && textEdit    ? 1.40 / 1.08
                                                                      : 0;
        const auto draw = [&](const QStyleOption* each) { QProxyStyle::drawPrimitive(element, each, painter, widget); };
        const bool drawn = darkening != 0 && fusion() &&
                           (drawBordered<QStyleOptionButton>(option, darkening, draw) ||
                            drawBordered<QStyleOptionFrame>(option, darkening, draw));
        if (!drawn) draw(option);
        // Fusion edges menus and drop-down lists in the window colour darkened by 140 or
        // 160, which vanishes over the dark fields and tables they drop over.
        if ((element == PE_PanelMenu || element == PE_FrameMenu) && fusion()) {
            painter->save();
            painter->setPen(controlBorderColor(option->palette));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
            painter->restore();
        }
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override {
        const auto draw = [&](const QStyleOption* each) {
            QProxyStyle::drawComplexControl(control, qstyleoption_cast<const QStyleOptionComplex*>(each), painter,
                                            widget);
        };
        const bool drawn = fusion() && (drawBordered<QStyleOptionComboBox>(option, 1.40, draw) ||
                                        drawBordered<QStyleOptionSpinBox>(option, 1.40, draw));
        if (!drawn) draw(option);
    }

    // The focus ring lies over the window or the scroll area's viewport, so that the
    // control's own parent does not cut it off where the control meets its edge.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == SH_FocusFrame_AboveWidget) return 1;
        // Around a rounded control the ring paints only its rounded band: a mask with a square
        // hole would cut it at the corners.
        if (hint == SH_FocusFrame_Mask) {
            const auto* frame = qobject_cast<const QFocusFrame*>(widget);
            auto* mask = qstyleoption_cast<QStyleHintReturnMask*>(returned);
            if (frame && mask && focusRingRadius(frame->widget()) > 0) {
                mask->region = frame->rect();
                return 1;
            }
        }
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }

private:
    bool fusion() const { return baseStyle()->name() == QStringLiteral("fusion"); }

    // Draws `option` as an `Option` whose window colour, darkened by `darkening`, is
    // controlBorderColor; false if it is no `Option`.
    template <typename Option, typename Draw>
    static bool drawBordered(const QStyleOption* option, double darkening, const Draw& draw) {
        const auto* typed = qstyleoption_cast<const Option*>(option);
        if (!typed) return false;
        Option bordered = *typed;
        const QColor border = controlBorderColor(option->palette).toHsv();
        bordered.palette.setColor(QPalette::Window, QColor::fromHsvF(border.hueF(), border.saturationF(),
                                                                     std::min(1.0, border.valueF() * darkening)));
        draw(&bordered);
        return true;
    }
};

// A band of focusRingColor around the widget it is set on, kept in place by QFocusFrame.
class FocusRingFrame final : public QFocusFrame {
public:
    // QFocusFrame hides itself when its widget's style changes (a control restyled as it is
    // pressed), until the next focus change. The ring shows while its widget does.
    void setVisible(bool visible) override { QFocusFrame::setVisible(visible || (widget() && widget()->isVisible())); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QColor color = focusRingColor(QApplication::palette());
        const qreal radius = focusRingRadius(widget());
        if (radius <= 0 || !widget()) {
            painter.fillRect(rect(), color);
            return;
        }
        const QRectF outside(rect());
        const qreal margin = (width() - widget()->width()) / 2.0;
        QPainterPath band;
        band.addRoundedRect(outside, radius + margin, radius + margin);
        band.addRoundedRect(outside.adjusted(margin, margin, -margin, -margin), radius, radius);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(band, color);
    }
};

// Puts the ring around the widget that the keyboard (Tab, Shift+Tab, a shortcut) gave the
// focus to, in view, and takes it away when the focus leaves it; a click or a window opening
// moves the focus without a ring. The ring lives in the focused widget's window and goes with
// it; a new one is made for the next window.
class FocusRing final : public QObject {
public:
    FocusRing() { qApp->installEventFilter(this); }
    ~FocusRing() override { delete frame_.data(); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // A menu or drop-down list takes the focus while it is open (a drop-down list then hands
        // it to its own list) and gives it back as it closes: the ring stays meanwhile. Only a
        // widget losing the focus takes the ring away: the window of a closed list hears of
        // losing the X server's focus after the list has closed.
        if (event->type() == QEvent::FocusOut && frame_ && watched->isWidgetType() &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason && !QApplication::activePopupWidget()) {
            frame_->setWidget(nullptr);
        }
        if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // A dialog focuses its first button with the Tab reason as it opens; Qt marks
            // the window only for a real Tab key or shortcut.
            const bool byKeyboard = (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                                     reason == Qt::ShortcutFocusReason) &&
                                    widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
            if (byKeyboard) surround(widget);
        }
        return false;
    }

private:
    void surround(QWidget* focus) {
        // The line edit of a spin box or an editable combo box stands for the whole control.
        QWidget* parent = focus->parentWidget();
        if (qobject_cast<QAbstractSpinBox*>(parent) || qobject_cast<QComboBox*>(parent)) focus = parent;
        if (focus->isWindow()) return;
        bringIntoView(*focus);
        if (!frame_) frame_ = new FocusRingFrame;
        frame_->setWidget(focus);
    }

    // A scroll area brings a control into view only as Tab moves within it: Tab from a
    // control outside it, Shift+Tab round the window or a shortcut may land on one scrolled
    // away, with its ring.
    static void bringIntoView(QWidget& control) {
        for (QWidget* each = control.parentWidget(); each; each = each->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(each)) area->ensureWidgetVisible(&control);
        }
    }

    QPointer<FocusRingFrame> frame_;
};

}  // namespace

QColor focusRingColor(const QPalette& palette) { return palette.color(QPalette::WindowText); }

void setFocusRingRadius(QWidget& control, qreal radius) { control.setProperty(kFocusRingRadius, radius); }

QColor controlBorderColor(const QPalette& palette) {
    const QColor text = palette.color(QPalette::Text);
    const QColor base = palette.color(QPalette::Base);
    return QColor((text.red() + base.red()) / 2, (text.green() + base.green()) / 2, (text.blue() + base.blue()) / 2);
}

bool isDarkPalette(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

QtAppearance::QtAppearance()
    : desktopPalette_(QApplication::palette()),
      desktopIsDark_(isDarkPalette(desktopPalette_)),
      focusRing_(std::make_unique<FocusRing>()) {
    QApplication::setStyle(new ControlStyle);
}

QtAppearance::~QtAppearance() = default;

void QtAppearance::setStyle(Style style) {
    QPalette palette = desktopPalette_;
    if (style == Style::light && desktopIsDark_) palette = lightPalette();
    if (style == Style::dark && !desktopIsDark_) palette = darkPalette();
    QApplication::setPalette(withAccentHighlight(palette));
}

}  // namespace quorvel
