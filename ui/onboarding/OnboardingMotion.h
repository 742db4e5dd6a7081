#pragma once

#include <QColor>
#include <QGraphicsEffect>
#include <QWidget>
#include <functional>

#include "Design.h"

// How the onboarding's pages move: entrances that settle like a spring, and icons and
// glows that breathe while the page is shown. Every animation is a child of the widget it
// moves, so it ends when its page is destroyed. With animations off the widgets are drawn
// in the state the animation would reach, and nothing runs.
namespace quorvel::onboarding {

class SymbolBadge;

// Draws its widget scaled and turned about its centre, and faded. Used for entrances only:
// an effect inside a widget that has one of its own paints nothing.
class MotionEffect final : public QGraphicsEffect {
public:
    explicit MotionEffect(QObject* parent = nullptr);

    void setState(qreal scale, qreal opacity, qreal rotation = 0);
    qreal scale() const { return scale_; }
    qreal opacity() const { return opacity_; }
    qreal rotation() const { return rotation_; }

protected:
    void draw(QPainter* painter) override;

private:
    qreal scale_ = 1;
    qreal opacity_ = 1;
    qreal rotation_ = 0;
};

// A spring that settles in about `response` seconds; a lower damping overshoots more.
struct Spring {
    double response;
    double damping;
};

// Where an entrance starts; it ends at full size, opaque and upright.
struct EntranceStart {
    qreal scale = 1;
    qreal opacity = 0;
    qreal rotation = 0;
};

// Brings `widget` in from `start` after `delay` seconds.
void enter(QWidget& widget, bool animated, EntranceStart start, Spring spring, double delay = 0);
// Grows `badge` to its reach and back, forever, over `period` seconds each way. The badge
// draws its scale itself, so it breathes inside a card that comes in with an effect.
void breathe(SymbolBadge& badge, bool animated, double period, double delay = 0);
// Calls `apply` with a phase going from 0 to 1 and back (eased in and out), forever, over
// `period` seconds each way, after `delay`; with animations off, once with 1.
void pulseForever(QObject& owner, bool animated, double period, double delay, std::function<void(qreal)> apply);

// A soft round glow in `color` behind `content`, which is centred on it. The glow breathes
// from its rest scale and opacity to its peak ones.
class GlowView final : public QWidget {
public:
    struct Look {
        design::Tone color;
        int diameter;
        qreal innerAlpha;
        qreal middleAlpha;
        qreal restOpacity;
        qreal peakOpacity;
        qreal peakScale;
        // Each way of the breathing, and the wait before it starts, in seconds.
        double period;
        double delay;
    };
    GlowView(const Look& look, QWidget* content, bool animated);

    qreal glowScale() const { return scale_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look look_;
    qreal scale_ = 1;
    qreal opacity_;
};

}  // namespace quorvel::onboarding
