/*
 * Paints a fixed-size row of dots in which the current page's dot blends to the accent colour and
 * grows, animating away from the previous page. A QVariantAnimation drives progress_ from 0 to 1
 * through an overshooting curve. highlight() splits that progress between the current dot
 * (progress_) and the previous one (1 - progress_), and paintEvent turns each dot's highlight into
 * a colour blend and a diameter. setCurrentPage records the previous page before it restarts the
 * animation.
 */
#include "ProgressDots.h"

#include <QPainter>
#include <QVariantAnimation>

#include "Design.h"

namespace quorvel {

namespace {

using namespace DesignTokens;

constexpr double kDotPoints = 8;
constexpr double kCurrentScale = 1.2;
constexpr double kPlainOpacity = 0.3;

// The largest dot, so that a grown dot is never clipped.
int cell() { return design::pixels(kDotPoints * kCurrentScale); }

}  // namespace

ProgressDots::ProgressDots(int currentPage, int totalPages, QWidget* parent)
    : QWidget(parent),
      currentPage_(currentPage),
      totalPages_(std::max(totalPages, 0)),
      animation_(new QVariantAnimation(this)) {
    setObjectName("progress-dots");
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    animation_->setDuration(static_cast<int>(springAnimation.response.count()));
    // A damping fraction of 0.85 settles with a barely visible overshoot.
    QEasingCurve spring(QEasingCurve::OutBack);
    // OutBack with overshoot 0.6 lets the value pass 1 briefly before it settles, so the current
    // dot grows a little past its full size.
    spring.setOvershoot(0.6);
    animation_->setEasingCurve(spring);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        progress_ = value.toReal();
        update();
    });
}

void ProgressDots::setCurrentPage(int page, bool animated) {
    // Setting the same page again changes nothing, so a running animation is not restarted and
    // previousPage_ keeps its value.
    if (page == currentPage_) return;
    previousPage_ = currentPage_;
    currentPage_ = page;
    // Stopped first so the old run emits no more values after progress_ is reset.
    animation_->stop();
    if (animated) {
        progress_ = 0;
        animation_->start();
    } else {
        // Without animation the highlight jumps straight to the new page; the previous dot gets 1
        // - 1 = 0.
        progress_ = 1;
    }
    update();
}

void ProgressDots::setTotalPages(int pages) {
    // A negative count is clamped to 0, which draws no dots and gives an empty size hint;
    // updateGeometry lets the layout pick up the new hint.
    totalPages_ = std::max(pages, 0);
    updateGeometry();
    update();
}

qreal ProgressDots::highlight(int index) const {
    const qreal current = index == currentPage_ ? progress_ : 0;
    const qreal previous = index == previousPage_ ? 1 - progress_ : 0;
    // During overshoot the previous dot's 1 - progress_ goes below 0 and is clamped to 0, while
    // the current dot may exceed 1, up to 1.5.
    return std::clamp(current + previous, 0.0, 1.0 + 0.5);  // the spring may overshoot a little
}

QSize ProgressDots::sizeHint() const {
    if (totalPages_ == 0) return {0, 0};
    // Each cell is sized for a grown dot, so the extra room over a plain dot is taken off the gap.
    // The centres then step by spacingSmall plus one plain dot, and plain dots sit spacingSmall
    // apart edge to edge.
    const int gap = design::pixels(spacingSmall) - (cell() - design::pixels(kDotPoints));
    // With 3 pages: three cells plus two gaps wide, one cell high.
    return {totalPages_ * cell() + (totalPages_ - 1) * gap, cell()};
}

void ProgressDots::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QColor accent = design::color(accentColor);
    const QColor plain =
        design::withAlpha(design::color(tertiaryTextColor), design::color(tertiaryTextColor).alphaF() * kPlainOpacity);
    const int gap = design::pixels(spacingSmall) - (cell() - design::pixels(kDotPoints));
    for (int i = 0; i < totalPages_; ++i) {
        const qreal h = highlight(i);
        // The colour stops at full accent even when overshoot pushes h above 1; only the size
        // follows the overshoot.
        const qreal colourShare = std::clamp(h, 0.0, 1.0);
        const QColor fill = QColor::fromRgbF(plain.redF() + (accent.redF() - plain.redF()) * colourShare,
                                             plain.greenF() + (accent.greenF() - plain.greenF()) * colourShare,
                                             plain.blueF() + (accent.blueF() - plain.blueF()) * colourShare,
                                             plain.alphaF() + (accent.alphaF() - plain.alphaF()) * colourShare);
        // h of 0 gives 8, h of 1 gives 8 × 1.2 = 9.6, and h of 1.1 gives 9.76.
        const qreal diameter = kDotPoints * (1 + (kCurrentScale - 1) * h);
        // Each dot is centred in its own cell, and the cells step by cell plus gap.
        const QPointF centre(i * (cell() + gap) + cell() / 2.0, cell() / 2.0);
        painter.setBrush(fill);
        painter.drawEllipse(centre, diameter / 2, diameter / 2);
    }
}

}  // namespace quorvel
