/*
 * A toast card that fades and slides in and out, with a QVariantAnimation driving reveal_ between
 * 0 and 1. setShown records the target, shows and raises the widget and animates from the current
 * reveal_, so a reversal mid-transition carries on from where it is. The finished signal then sets
 * visibility from shown_, which hides the widget only after a fade-out. Height follows width: the
 * text width left after padding, icon and gap decides how the message wraps into at most two
 * elided lines, and paintEvent repeats that computation to centre icon and text as one row.
 */
#include "ToastView.h"

#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QVariantAnimation>

#include "Design.h"
#include "ElidedLabel.h"
#include "SymbolCatalogue.h"
#include "TranslucentBackground.h"

namespace quorvel {

namespace {

using namespace DesignTokens;

constexpr double kMaximumWidth = 380;
constexpr double kIconPoints = 15;
constexpr double kMessagePoints = 13;
constexpr int kMessageLines = 2;
constexpr double kSlideDistance = 12;  // how far above its place the toast starts

int horizontalPadding() { return design::pixels(spacingLarge); }
int verticalPadding() { return design::pixels(spacingMedium); }
int iconSide() { return symbols::sizeForText(kIconPoints); }
QFont messageFont() { return design::font(kMessagePoints); }

}  // namespace

ToastView::ToastView(QWidget* parent) : QWidget(parent), transition_(new QVariantAnimation(this)) {
    setObjectName("toast");
    // Mouse events pass through to the widgets beneath, so the toast never takes a click.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setMaximumWidth(maximumToastWidth());
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, 77));  // black at 30 %
    shadow->setBlurRadius(2 * 16);          // a blur radius of 16 points
    shadow->setOffset(0, 6);
    setGraphicsEffect(shadow);
    transition_->setDuration(static_cast<int>(easeOutDuration.count()));
    transition_->setEasingCurve(QEasingCurve::OutCubic);
    connect(transition_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        reveal_ = value.toReal();
        update();
    });
    // Visibility is settled only when the transition ends, so a fade-out stays on screen until its
    // last frame.
    connect(transition_, &QVariantAnimation::finished, this, [this] { setVisible(shown_); });
    // Starts hidden, with reveal_ at 0.
    hide();
}

void ToastView::setContent(const QString& icon, const QString& message) {
    icon_ = icon;
    message_ = message;
    setAccessibleName(message);
    // A new message can change the height, so the layout is asked for new geometry.
    updateGeometry();
    update();
}

void ToastView::setShown(bool shown, bool animated) {
    shown_ = shown;
    // Any running transition is stopped, whichever way the toast is going.
    transition_->stop();
    if (!animated) {
        reveal_ = shown ? 1 : 0;
        setVisible(shown);
        update();
        return;
    }
    // Shown even when hiding, so the fade-out can be seen; raise() puts it above its siblings.
    show();
    raise();
    // Starting from the current reveal_ rather than 0 or 1 avoids a jump when the direction
    // reverses mid-transition.
    transition_->setStartValue(reveal_);
    transition_->setEndValue(shown ? 1.0 : 0.0);
    transition_->start();
}

int ToastView::maximumToastWidth() { return design::pixels(kMaximumWidth); }

int ToastView::textWidthFor(int width) const {
    // Width minus both paddings, the icon and the gap after it, never below 1 so elidedLines
    // always gets a positive width.
    return std::max(1, width - 2 * horizontalPadding() - iconSide() - design::pixels(spacingMedium));
}

QString ToastView::displayedMessage(int textWidth) const {
    return elidedLines(message_, messageFont(), textWidth, kMessageLines).join(u'\n');
}

QSize ToastView::sizeHint() const {
    const int width = maximumToastWidth();
    return {width, heightForWidth(width)};
}

int ToastView::heightForWidth(int width) const {
    const QFontMetrics metrics(messageFont());
    // Measures the elided lines, not the full message, in a tall word-wrapping rect; the height is
    // the taller of text and icon plus both vertical paddings.
    const QRect text = metrics.boundingRect(QRect(0, 0, textWidthFor(width), 10000), Qt::TextWordWrap,
                                            displayedMessage(textWidthFor(width)));
    return std::max(text.height(), iconSide()) + 2 * verticalPadding();
}

void ToastView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Opacity and offset apply to everything painted after them, card and content alike: at
    // reveal_ 0.5 the toast is half opaque and 6 pixels above its place.
    painter.setOpacity(reveal_);
    painter.translate(0, -(1 - reveal_) * kSlideDistance);

    // Nothing blurs what lies beneath, so the material is opaque: text under the toast
    // would otherwise show through its message.
    TranslucentBackground::paintMaterial(painter, rect(), Material::hudWindow, cornerRadius, false);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 38));  // black at 15 % over the material
    painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);

    // Symbol and text centred as one row.
    const int textWidth = textWidthFor(width());
    const QString text = displayedMessage(textWidth);
    const QFontMetrics metrics(messageFont());
    const QRect textBounds = metrics.boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, text);
    // The row is only as wide as the wrapped text, so a short message sits centred together with
    // its icon.
    const int rowWidth = iconSide() + design::pixels(spacingMedium) + textBounds.width();
    const int left = (width() - rowWidth) / 2;
    const QRect iconRect(left, (height() - iconSide()) / 2, iconSide(), iconSide());
    symbols::paint(painter, iconRect, icon_, design::color(accentColor));
    // QRect::right() is the icon's last column inside, so + 1 is the first column after it.
    const QRect textRect(iconRect.right() + 1 + design::pixels(spacingMedium), (height() - textBounds.height()) / 2,
                         textBounds.width(), textBounds.height());
    painter.setFont(messageFont());
    painter.setPen(design::color(primaryTextColor));
    painter.drawText(textRect, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter, text);
}

}  // namespace quorvel
