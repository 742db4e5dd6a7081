/*
 * Turns design tokens into Qt colours, fonts and lines, and keeps widgets styled as the appearance
 * changes. One AppearanceWatcher is parented to the application and filters its events, emitting
 * `changed` on each application palette change. followAppearance applies a style at once and hands
 * it to the widget's AppearanceFollower, a child object found by name. The follower runs the
 * latest style again on every such signal, for as long as it lives.
 */
#include "Design.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QPointer>
#include <cmath>

#include "QtAppearance.h"
#include "common/Signal.h"

namespace quorvel::design {

// Rounds to the nearest whole pixel, halves away from zero: 13.5 points gives 14 and 12.4 gives
// 12.
int pixels(double points) { return static_cast<int>(std::lround(points)); }

bool isDarkAppearance() { return isDarkPalette(QApplication::palette()); }

QColor toQColor(const DesignTokens::Rgba& rgba) {
    QColor result(rgba.red, rgba.green, rgba.blue);
    // The token's alpha is a fraction, kept apart from the three channels.
    result.setAlphaF(static_cast<float>(rgba.alpha));
    return result;
}

QColor color(const DesignTokens::DynamicColor& color) { return toQColor(color.resolved(isDarkAppearance())); }

QColor controlBorder() { return controlBorderColor(QApplication::palette()); }

QColor Tone::now() const {
    // A fixed colour takes precedence over the design colour. The stored opacity then multiplies
    // the alpha the colour already has: a token at alpha 0.5 faded by 0.5 gives 0.25.
    const QColor resolved = fixed_.isValid() ? fixed_ : color(color_);
    return withAlpha(resolved, resolved.alphaF() * opacity_);
}

Tone Tone::faded(double opacity) const {
    Tone result = *this;
    // Multiplies, so faded(0.5) twice leaves a quarter of the original alpha.
    result.opacity_ *= opacity;
    return result;
}

namespace {

// Tells when the application's palette changed: the appearance switched between light and
// dark. The application hears of it at once; widgets that have a style sheet never do, the
// others only once the change has reached their window.
class AppearanceWatcher final : public QObject {
public:
    static AppearanceWatcher& shared() {
        // Built on first use with the application as parent, so a QApplication must exist by then;
        // the QPointer clears itself if that parent deletes the watcher.
        static const QPointer<AppearanceWatcher> watcher = new AppearanceWatcher;
        return *watcher;
    }

    Signal<> changed;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only the application's own palette change counts. The filter returns false, so every
        // event still reaches its receiver.
        if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) changed.emit();
        return false;
    }

private:
    AppearanceWatcher() : QObject(qApp) { qApp->installEventFilter(this); }
};

// Runs its widget's style again whenever the appearance changes, while the widget lives.
class AppearanceFollower final : public QObject {
public:
    static constexpr const char* kName = "quorvel-appearance-follower";

    explicit AppearanceFollower(QWidget& widget)
        : QObject(&widget), changes_(AppearanceWatcher::shared().changed.connect([this] { style_(); })) {
        setObjectName(kName);
    }

    static AppearanceFollower& of(QWidget& widget) {
        // Looks only among direct children for kName, so a widget gets at most one follower, and a
        // later followAppearance replaces its style instead of adding a second one.
        auto* found = widget.findChild<QObject*>(kName, Qt::FindDirectChildrenOnly);
        return found ? *static_cast<AppearanceFollower*>(found) : *new AppearanceFollower(widget);
    }

    void setStyle(std::function<void()> style) { style_ = std::move(style); }

private:
    std::function<void()> style_;
    Connection changes_;
};

}  // namespace

void followAppearance(QWidget& widget, std::function<void()> style) {
    // The style runs once right away; each later run comes from the follower on an appearance
    // change.
    style();
    AppearanceFollower::of(widget).setStyle(std::move(style));
}

void setStyleSheetFollowingAppearance(QWidget& widget, std::function<QString()> sheet) {
    // `widget` is captured by reference; the lambda is stored in the widget's own child follower,
    // which is destroyed with the widget.
    followAppearance(widget, [&widget, sheet = std::move(sheet)] { widget.setStyleSheet(sheet()); });
}

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

QString styleSheetColor(const QColor& color) {
    // Alpha is written with three decimals: opaque-free red at half alpha gives "rgba(255, 0, 0,
    // 0.500)".
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(QString::number(color.alphaF(), 'f', 3));
}

QFont font(double points, DesignTokens::FontWeight weight) {
    QFont result = QApplication::font();
    // At least one pixel: 0.4 points would round to 0.
    result.setPixelSize(std::max(1, pixels(points)));
    switch (weight) {
        case DesignTokens::FontWeight::regular: result.setWeight(QFont::Normal); break;
        case DesignTokens::FontWeight::medium: result.setWeight(QFont::Medium); break;
        case DesignTokens::FontWeight::semibold: result.setWeight(QFont::DemiBold); break;
        case DesignTokens::FontWeight::bold: result.setWeight(QFont::Bold); break;
    }
    return result;
}

QFont font(DesignTokens::TextStyle style) {
    const DesignTokens::TextStyleMetrics metrics = DesignTokens::textStyleMetrics(style);
    return font(metrics.points, metrics.weight);
}

QFont scaledFont(double basePoints, FontSize size, DesignTokens::FontWeight weight) {
    return font(DesignTokens::scaledTextSize(basePoints, size), weight);
}

QFrame* divider(Qt::Orientation orientation, const QColor& color) {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::NoFrame);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, color);
    line->setPalette(palette);
    if (orientation == Qt::Horizontal) {
        line->setFixedHeight(1);
    } else {
        // A vertical divider is one pixel wide and fixed at 16 pixels high.
        line->setFixedSize(1, 16);
    }
    return line;
}

}  // namespace quorvel::design
