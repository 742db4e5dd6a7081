/*
 * Builds a settings section from a style's metrics. An inner Box widget paints the rounded
 * background and holds the headline row (symbol, title, stretch), a spacing and the content
 * layout. The outer layout puts a gap below and, for styles that have one, a divider after the
 * box. Callers fill the section through contentLayout(); title_ and content_ are set here and
 * belong to Qt's parent tree.
 */
#include "SettingsGroupBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "Design.h"
#include "Divider.h"
#include "SymbolView.h"

namespace quorvel {

using namespace DesignTokens;

// The rounded background behind the label and the content.
class SettingsGroupBox::Box final : public QWidget {
public:
    Box(const GroupBoxMetrics& metrics, QWidget* parent) : QWidget(parent), metrics_(metrics) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The control background colour at the style's opacity, looked up at every paint so it
        // follows the current colours.
        painter.setBrush(design::withAlpha(design::color(controlBackgroundColor), metrics_.backgroundOpacity));
        painter.drawRoundedRect(QRectF(rect()), metrics_.cornerRadius, metrics_.cornerRadius);
    }

private:
    GroupBoxMetrics metrics_;
};

SettingsGroupBox::SettingsGroupBox(const QString& title, const QString& symbol, GroupBoxStyle style, QWidget* parent)
    : QWidget(parent) {
    const GroupBoxMetrics metrics = groupBoxMetrics(style);
    const auto px = [](double points) { return design::pixels(points); };

    auto* box = new Box(metrics, this);
    auto* stack = new QVBoxLayout(box);
    stack->setSpacing(0);
    stack->setContentsMargins(px(metrics.paddingLeading), px(metrics.paddingTop), px(metrics.paddingTrailing),
                              px(metrics.paddingBottom));

    const QFont headline = design::font(TextStyle::headline);
    auto* label = new QHBoxLayout;
    label->setSpacing(px(6));
    // A symbol sized for headline text in the primary text colour, made a child of box so it sits
    // on the painted background.
    label->addWidget(new SymbolView(symbol, textStyleMetrics(TextStyle::headline).points, primaryTextColor, box));
    title_ = new QLabel(title, box);
    title_->setFont(headline);
    label->addWidget(title_);
    // The stretch keeps the symbol and title at the leading edge.
    label->addStretch();
    stack->addLayout(label);
    stack->addSpacing(px(metrics.labelBottomSpacing));

    content_ = new QVBoxLayout;
    // Content is inset only on the leading side, by the style's inset.
    content_->setContentsMargins(px(metrics.contentLeadingInset), 0, 0, 0);
    stack->addLayout(content_);

    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    // The gap below is a bottom margin of the outer layout, so it lies outside the painted box and
    // below the divider when there is one.
    outer->setContentsMargins(0, 0, 0, px(metrics.gapBelow));
    outer->addWidget(box);
    if (metrics.hasDivider) {
        outer->addSpacing(px(metrics.dividerTopPadding));
        outer->addWidget(new Divider(this));
    }
}

}  // namespace quorvel
