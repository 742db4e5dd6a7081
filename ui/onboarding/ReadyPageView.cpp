/*
 * Builds the onboarding's closing page from top to bottom: a heading with an animated check mark,
 * two shortcut cards and a footer, each made by its own build step that the constructor calls in
 * order. The cards are built without shortcut text. refresh later fills the key caps, the palette
 * card's badge and the quick-slot description from the ReadyPage model, through pointers the page
 * keeps. ShortcutCard is a local widget that hands out its inner labels as public fields for that
 * purpose. Entrance timing is shared: the cards and the footer wait kCardsDelay, and the
 * quick-slot card waits 0.1 s longer.
 */
#include "ReadyPageView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "Design.h"
#include "ElidedLabel.h"
#include "OnboardingMotion.h"
#include "OnboardingStyle.h"
#include "SymbolCatalogue.h"
#include "foundation/AppSettings.h"

namespace quorvel {
namespace {

using DesignTokens::FontWeight;
using onboarding::color;

// Converts the model's std::string values, read as UTF-8, for the labels.
QString qt(const std::string& text) { return QString::fromStdString(text); }

// The cards and the lines under them come in together, after the check mark.
constexpr double kCardsDelay = 0.4;
// Only the footer uses this spring. The cards pass their own spring to onboarding::enter, so only
// their delay ties them to this timing.
constexpr onboarding::Spring kCardsSpring{.response = 0.6, .damping = 0.8};

// One card of "Try It Now": its symbol in a tinted circle, a title, the key cap and a line.
// It grows in after `delay` seconds past the other cards, and its symbol breathes.
class ShortcutCard final : public QWidget {
public:
    // The key cap starts empty and the description without text. The owner fills both afterwards,
    // which is why they are public.
    ShortcutCard(const char* objectName, const QString& symbolName, const QString& title, onboarding::Tone tint,
                 onboarding::Tone keyFill, bool animated, double delay)
        : tint_(tint) {
        setObjectName(objectName);
        // Each card waits kCardsDelay plus its own delay. With the values the page passes, the
        // palette card enters at 0.4 s and the quick-slot card at 0.5 s.
        onboarding::enter(*this, animated, {.scale = 0.9}, {.response = 0.5, .damping = 0.8}, kCardsDelay + delay);
        setFixedHeight(190);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(12, 18, 12, 18);
        column->setSpacing(12);
        icon = new onboarding::SymbolBadge(symbolName, 50, 22, 25, tint.faded(0.12), tint, 1.1);
        icon->setObjectName(QByteArray(objectName) + "-icon");
        onboarding::breathe(*icon, animated, 1.5, delay);
        column->addWidget(icon, 0, Qt::AlignHCenter);
        column->addWidget(
            onboarding::text(title, 13, color(DesignTokens::primaryTextColor), FontWeight::semibold, true));
        // White text on keyFill, the tone each card is given, so the two caps can differ in
        // colour.
        keys = onboarding::text(QString(), 18, Qt::white, FontWeight::medium);
        QFont monospaced = keys->font();
        // The style hint and the generic family together let font matching fall back to a
        // fixed-width face for the key names.
        monospaced.setStyleHint(QFont::Monospace);
        monospaced.setFamily("monospace");
        keys->setFont(monospaced);
        onboarding::styleKeyCap(*keys, keyFill, 8, QStringLiteral("8px 16px"));
        column->addWidget(keys, 0, Qt::AlignHCenter);
        // At most two lines, the second cut with "…".
        description = new ElidedLabel(nullptr, 2);
        description->setFont(design::font(10));
        description->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        onboarding::setTextColor(*description, color(DesignTokens::secondaryTextColor));
        column->addWidget(description);
    }

    // Public so the page can keep these pointers and rewrite their text in refresh, without the
    // card knowing the model.
    onboarding::SymbolBadge* icon;
    QLabel* keys;
    ElidedLabel* description;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(color(DesignTokens::controlBackgroundColor, 0.4).now());
        painter.setPen(QPen(tint_.faded(0.2).now(), 1));
        // The 0.5 px inset puts the 1 px border on whole pixels, so its edge is sharp and not
        // clipped by the widget's bounds.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }

private:
    // Kept only for the border colour in paintEvent.
    onboarding::Tone tint_;
};

}  // namespace

ReadyPageView::ReadyPageView(OnboardingEnvironment environment, QWidget* parent)
    : OnboardingPageView(parent, "ready-page", environment.store, environment.settings, environment.workspace,
                         environment.alerts) {
    column_->addStretch(1);
    // Read once and passed to every build step, so the whole page either animates in or appears at
    // once.
    const bool animated = environment.settings.enableAnimations.get();
    column_->addWidget(buildHeading(animated));
    column_->addSpacing(20);
    column_->addWidget(buildCards(animated));
    column_->addSpacing(25);
    column_->addWidget(buildFooter(animated));
    column_->addStretch(1);
    // Kept last: the four pointers that refresh dereferences are only set once buildCards has run.
    followModel();
}

// The check mark turns upright while it grows from nothing on its disc, the title fades
// in with it, and the glow behind breathes.
QWidget* ReadyPageView::buildHeading(bool animated) {
    auto* heading = new QWidget;
    auto* column = new QVBoxLayout(heading);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    // Shared by the check mark and the title, so the two settle together.
    constexpr onboarding::Spring kSpring{.response = 0.6, .damping = 0.6};
    QWidget* disc = onboarding::styledBox("ready-check-disc", color(DesignTokens::successColor, 0.12), 35);
    disc->setFixedSize(70, 70);
    auto* centre = new QVBoxLayout(disc);
    centre->setContentsMargins(0, 0, 0, 0);
    QLabel* check = onboarding::symbol("checkmark.circle.fill", 38, color(DesignTokens::successColor));
    check->setObjectName("ready-check-mark");
    onboarding::enter(*check, animated, {.scale = 0.01, .opacity = 1, .rotation = -180}, kSpring);
    centre->addWidget(check, 0, Qt::AlignCenter);
    // The disc is handed to the glow, and the glow, not the disc, is what the column holds.
    auto* glow = new onboarding::GlowView({.color = color(DesignTokens::successColor),
                                           .diameter = 100,
                                           .innerAlpha = 0.3,
                                           .middleAlpha = 0.15,
                                           .restOpacity = 0.5,
                                           .peakOpacity = 0.8,
                                           .peakScale = 1.1,
                                           .period = 2.0,
                                           .delay = 0.3},
                                          disc, animated);
    glow->setObjectName("ready-check-glow");
    column->addWidget(glow, 0, Qt::AlignHCenter);
    QLabel* title =
        onboarding::text("You're All Set!", 24, color(DesignTokens::primaryTextColor), FontWeight::semibold, true);
    onboarding::enter(*title, animated, {}, kSpring);
    column->addWidget(title);
    return heading;
}

QWidget* ReadyPageView::buildCards(bool animated) {
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(20, 0, 20, 0);
    column->setSpacing(16);
    column->addWidget(
        onboarding::text("Try It Now", 14, color(DesignTokens::primaryTextColor), FontWeight::semibold, true));
    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    // The palette card's symbol is the key that leads its shortcut, named as the keyboard
    // writes it; the keyboard symbol stands in for a shortcut without one.
    auto* palette = new ShortcutCard("palette-shortcut-card", "keyboard", "Open the Palette",
                                     color(DesignTokens::blueColor), color(DesignTokens::accentFillColor), animated, 0);
    // The palette card's line is fixed here. Only the quick-slot card's line comes from the model,
    // in refresh.
    palette->description->setFullText("Search & insert any prompt");
    // Kept so refresh can set the palette keys and write the modifier text into the badge.
    paletteKeys_ = palette->keys;
    paletteIcon_ = palette->icon;
    // Equal stretch factors of 1 give the two cards the same width.
    row->addWidget(palette, 1);
    auto* quickSlot =
        new ShortcutCard("quick-slot-shortcut-card", "bolt.fill", "Use Your Quick Slot",
                         color(DesignTokens::orangeColor), color(DesignTokens::orangeFillColor), animated, 0.1);
    quickSlotKeys_ = quickSlot->keys;
    quickSlotDescription_ = quickSlot->description;
    quickSlotDescription_->setObjectName("quick-slot-card-description");
    row->addWidget(quickSlot, 1);
    column->addLayout(row);
    return section;
}

QWidget* ReadyPageView::buildFooter(bool animated) {
    auto* footer = new QWidget;
    // Enters with the cards' delay and spring, so the tip and the link arrive with the cards
    // rather than with the heading.
    onboarding::enter(*footer, animated, {}, kCardsSpring, kCardsDelay);
    auto* column = new QVBoxLayout(footer);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* tip = new QHBoxLayout;
    tip->setSpacing(6);
    tip->addStretch(1);
    tip->addWidget(onboarding::symbol("gearshape", 12, color(DesignTokens::tertiaryTextColor)));
    tip->addWidget(onboarding::text("Open Settings to add more quick slots and customize Quorvel", 11,
                                    color(DesignTokens::tertiaryTextColor)));
    tip->addStretch(1);
    column->addLayout(tip);
    auto* contact = onboarding::button(ReadyPage::kContactText, "developer-contact-link");
    contact->setIcon(symbols::icon("bubble.left.and.bubble.right", color(DesignTokens::accentTextColor)));
    onboarding::stylePlain(*contact, color(DesignTokens::accentTextColor), 11);
    // The click is passed to the model; the view opens nothing itself.
    connect(contact, &QPushButton::clicked, this, [this] { model_.openDeveloperContact(); });
    column->addWidget(contact, 0, Qt::AlignHCenter);
    return footer;
}

// Rewrites all four model-driven texts at each call, so a changed shortcut shows on both cards at
// once.
void ReadyPageView::refresh() {
    paletteKeys_->setText(qt(model_.paletteShortcutText()));
    paletteIcon_->setText(qt(model_.paletteModifierText()));
    quickSlotKeys_->setText(qt(model_.quickSlotShortcutText()));
    quickSlotDescription_->setFullText(qt(model_.quickSlotDescription()));
}

}  // namespace quorvel
