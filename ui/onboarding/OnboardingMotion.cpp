/*
 * Moves the onboarding's widgets. An entrance runs a progress from 0 to 1 through an overshooting
 * ease and feeds it to a MotionEffect, which draws the widget's pixmap scaled, faded and turned
 * about its centre; the effect is removed when the entrance ends. A pulse runs a value from 0 to 2
 * forever, folds it into an eased phase going there and back, and hands that phase to a callback;
 * badges and GlowView use it to breathe. Each animation ends up owned by the object it moves,
 * directly or through a pause-then-run sequence, so it goes when that object goes.
 */
#include "OnboardingMotion.h"

#include <QPainter>
#include <QRadialGradient>
#include <QSequentialAnimationGroup>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

#include "Design.h"
#include "OnboardingStyle.h"

namespace quorvel::onboarding {
namespace {

// Rounds to the nearest millisecond: 0.35 s gives 350, and 0.0004 s gives 0.
int milliseconds(double seconds) { return static_cast<int>(std::lround(seconds * 1000)); }

// An overshooting ease-out: the back curve overshoots about as much as a spring of this
// damping does (about 10 % at 0.6, barely at 0.8 and above).
QEasingCurve springCurve(double damping) {
    QEasingCurve curve(QEasingCurve::OutBack);
    // Damping 0.6 keeps Qt's standard back overshoot of 1.70158, damping 0.8 halves it to about
    // 0.85, and damping 1 or more gives 0, an ease-out with no overshoot.
    curve.setOvershoot(std::max(0.0, 1.70158 * (1 - damping) / 0.4));
    return curve;
}

// Runs `animation` (owned by `owner`) after `delay` seconds.
void startAfter(QObject& owner, QAbstractAnimation* animation, double delay) {
    // The animation arrives without a parent. Here it gets one, either `owner` or the sequence
    // that owns it, so deleting `owner` deletes it.
    if (delay <= 0) {
        animation->setParent(&owner);
        animation->start();
        return;
    }
    auto* sequence = new QSequentialAnimationGroup(&owner);
    sequence->addPause(milliseconds(delay));
    sequence->addAnimation(animation);
    sequence->start();
}

// Exactly `to` at the end.
qreal between(qreal from, qreal to, qreal progress) { return from * (1 - progress) + to * progress; }

}  // namespace

MotionEffect::MotionEffect(QObject* parent) : QGraphicsEffect(parent) {}

void MotionEffect::setState(qreal scale, qreal opacity, qreal rotation) {
    scale_ = scale;
    // Only opacity is clamped, because an overshooting progress can push it past 1. Scale and
    // rotation may overshoot and come back.
    opacity_ = std::clamp(opacity, 0.0, 1.0);
    rotation_ = rotation;
    update();
}

void MotionEffect::draw(QPainter* painter) {
    // At rest the source is drawn as it is, with no pixmap round trip.
    if (scale_ == 1 && opacity_ == 1 && rotation_ == 0) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    // NoPad keeps the pixmap to the source's own bounds, and `offset` places it in logical
    // coordinates. A null pixmap draws nothing this frame.
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (pixmap.isNull()) return;
    const QPointF centre = sourceBoundingRect(Qt::LogicalCoordinates).center();
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setOpacity(painter->opacity() * opacity_);
    // Translating to the centre, turning and scaling, then translating back pivots the drawing
    // about the centre rather than the top-left corner.
    painter->translate(centre);
    painter->rotate(rotation_);
    painter->scale(scale_, scale_);
    painter->translate(-centre);
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}

void enter(QWidget& widget, bool animated, EntranceStart start, Spring spring, double delay) {
    if (!animated) return;
    auto* effect = new MotionEffect;
    widget.setGraphicsEffect(effect);
    // The start state is set before any delay, so the widget waits in its start pose and does not
    // flash at full size first.
    effect->setState(start.scale, start.opacity, start.rotation);
    auto* animation = new QVariantAnimation;
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(milliseconds(spring.response));
    animation->setEasingCurve(springCurve(spring.damping));
    QObject::connect(animation, &QVariantAnimation::valueChanged, &widget, [effect, start](const QVariant& value) {
        const qreal progress = value.toReal();
        effect->setState(between(start.scale, 1, progress), between(start.opacity, 1, progress),
                         between(start.rotation, 0, progress));
    });
    // Come in, the widget is drawn by itself again, without the cost of an effect.
    QObject::connect(animation, &QAbstractAnimation::finished, &widget,
                     [&widget] { widget.setGraphicsEffect(nullptr); });
    startAfter(widget, animation, delay);
}

void breathe(SymbolBadge& badge, bool animated, double period, double delay) {
    // The badge's widget is already sized for `reach`, so even the largest scale of the breathing
    // shows whole.
    pulseForever(badge, animated, period, delay,
                 [&badge](qreal phase) { badge.setScale(between(1, badge.reach(), phase)); });
}

void pulseForever(QObject& owner, bool animated, double period, double delay, std::function<void(qreal)> apply) {
    if (!animated) {
        // Phase 1 is the peak: a glow stays at its peak scale and opacity, and a badge stays at
        // its reach.
        apply(1);
        return;
    }
    // One loop goes there and back; each half eases in and out.
    auto* animation = new QVariantAnimation;
    animation->setStartValue(0.0);
    animation->setEndValue(2.0);
    animation->setDuration(milliseconds(2 * period));
    animation->setLoopCount(-1);
    QObject::connect(animation, &QVariantAnimation::valueChanged, &owner,
                     [apply = std::move(apply)](const QVariant& value) {
                         const qreal there = value.toReal();
                         // The value is folded back at 1, so 0.5 and 1.5 both give phase 0.5, and
                         // one loop of two periods goes there and back.
                         const qreal phase = there <= 1 ? there : 2 - there;
                         apply(QEasingCurve(QEasingCurve::InOutSine).valueForProgress(phase));
                     });
    startAfter(owner, animation, delay);
}

GlowView::GlowView(const Look& look, QWidget* content, bool animated) : look_(look), opacity_(look.restOpacity) {
    // The widget is sized for the glow at its peak: diameter 100 at peak scale 1.25 gives a
    // 125-pixel square.
    const int side = static_cast<int>(std::ceil(look.diameter * look.peakScale));
    setFixedSize(side, side);
    // Mouse events pass through the glow and its content to whatever lies below them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* centre = new QVBoxLayout(this);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(content, 0, Qt::AlignCenter);
    pulseForever(*this, animated, look.period, look.delay, [this](qreal phase) {
        scale_ = between(1, look_.peakScale, phase);
        opacity_ = between(look_.restOpacity, look_.peakOpacity, phase);
        update();
    });
}

void GlowView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const qreal radius = look_.diameter / 2.0 * scale_;
    // The innermost 10 pixels of the resting glow are evenly strong.
    QRadialGradient glow(centre, radius);
    const QColor color = look_.color.now();
    glow.setColorAt(0, design::withAlpha(color, look_.innerAlpha));
    // With diameter 100, the stop sits at 0.2 of a 50-pixel radius, which is 10 pixels. As the
    // glow grows, this flat core grows with it.
    glow.setColorAt(20.0 / look_.diameter, design::withAlpha(color, look_.innerAlpha));
    glow.setColorAt(0.5, design::withAlpha(color, look_.middleAlpha));
    glow.setColorAt(1, design::withAlpha(color, 0));
    // The painter's opacity scales every stop, so the breathing fades the whole gradient evenly.
    painter.setOpacity(opacity_);
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(centre, radius, radius);
}

}  // namespace quorvel::onboarding
