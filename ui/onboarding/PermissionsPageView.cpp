/*
 * Builds the permission step of onboarding over a PermissionsPage model. The constructor lays out
 * a header, a card and a footer in the base class's column, and keeps a pointer to each widget
 * whose look depends on the permission. Buttons only forward to the model: the grant button calls
 * grantAccess(). refresh() then reads the model back to retint the shield and card icon, choose
 * which of the card's bottom controls is visible, and set every text. The card's background holds
 * a reference to the same model and reads its granted state each time it paints.
 */
#include "PermissionsPageView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>

#include "Design.h"
#include "OnboardingMotion.h"
#include "OnboardingStyle.h"
#include "foundation/AppSettings.h"
#include "onboarding/OnboardingFlow.h"
#include "shell/PermissionManager.h"

namespace quorvel {
namespace {

using DesignTokens::FontWeight;
using onboarding::color;

// The permission card's rounded background, outlined in green once granted.
class CardBackground final : public QWidget {
public:
    // Holds a reference rather than a copy, so each paint reads the model's current state instead
    // of the state at construction.
    explicit CardBackground(const PermissionsPage& page) : page_(page) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Granted state is read only at paint time, which is why refresh() ends with
        // card_->update().
        const bool granted = page_.isGranted();
        // Inset by 1 px on each side so the 1.5 px outline is not clipped at the widget's edge: on
        // the 280 x 160 card the rectangle is 278 x 158, starting at (1, 1).
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        painter.setBrush(color(DesignTokens::controlBackgroundColor, 0.5).now());
        // Granted gives a 1.5 px success-coloured outline at 0.3 alpha; otherwise the outline is a
        // plain 1 px separator-coloured line.
        painter.setPen(granted ? QPen(color(DesignTokens::successColor, 0.3).now(), 1.5)
                               : QPen(design::color(DesignTokens::separatorColor), 1));
        painter.drawRoundedRect(box, 12, 12);
    }

private:
    const PermissionsPage& page_;
};

// One tint for both the shield and the card icon: the success colour once granted, the accent
// colour while not.
onboarding::Tone stateColor(bool granted) {
    return color(granted ? DesignTokens::successColor : DesignTokens::accentColor);
}

}  // namespace

// Besides the page's object name, the base class receives the shared permission manager, the event
// loop and the flow's permission recheck.
PermissionsPageView::PermissionsPageView(OnboardingFlow& flow, OnboardingEnvironment environment, QWidget* parent)
    : OnboardingPageView(parent, "permissions-page", PermissionManager::shared(), environment.loop,
                         flow.permissionRecheck()) {
    // Whether the shield's glow and the card move in and breathe.
    const bool animated = environment.settings.enableAnimations.get();
    // The stretches above and below centre the header, card and footer vertically in the page.
    column_->addStretch(1);
    column_->addWidget(buildHeader(animated));
    column_->addSpacing(24);
    column_->addWidget(buildCard(animated), 0, Qt::AlignHCenter);
    column_->addSpacing(28);
    column_->addWidget(buildFooter());
    column_->addStretch(1);
    // appear() runs once, at construction, and a page is built afresh each time its step is shown.
    model_.appear();
    // followModel() comes after every build method because refresh() dereferences every widget
    // pointer those methods set, and each pointer is null until then.
    followModel();
}

QWidget* PermissionsPageView::buildHeader(bool animated) {
    auto* header = new QWidget;
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // The shield label starts empty and gets its tinted symbol from refresh(). It is handed to the
    // glow, and the glow is what goes into the layout.
    shield_ = new QLabel;
    shield_->setObjectName("permission-shield");
    // The glow keeps the accent colour once granted.
    auto* glow = new onboarding::GlowView({.color = color(DesignTokens::accentColor),
                                           .diameter = 80,
                                           .innerAlpha = 0.3,
                                           .middleAlpha = 0.1,
                                           .restOpacity = 0.6,
                                           .peakOpacity = 0.8,
                                           .peakScale = 1.2,
                                           .period = 2.0,
                                           .delay = 0},
                                          shield_, animated);
    glow->setObjectName("permission-shield-glow");
    column->addWidget(glow, 0, Qt::AlignHCenter);
    // Title and subtitle start empty; refresh() fills them from the model.
    title_ = onboarding::text(QString(), 20, color(DesignTokens::primaryTextColor), FontWeight::semibold, true);
    title_->setObjectName("permission-title");
    column->addWidget(title_);
    subtitle_ = onboarding::text(QString(), 13, color(DesignTokens::secondaryTextColor), FontWeight::regular, true);
    column->addWidget(subtitle_);
    return header;
}

QWidget* PermissionsPageView::buildCard(bool animated) {
    // The card paints itself from model_, the same model that refresh() reads.
    card_ = new CardBackground(model_);
    card_->setObjectName("permission-card");
    // A fixed 280 x 160 with 16 px margins leaves 248 x 128 for the heading, description, example
    // line and the bottom control.
    card_->setFixedSize(280, 160);
    auto* column = new QVBoxLayout(card_);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);

    auto* heading = new QHBoxLayout;
    heading->setSpacing(12);
    // Tinted in refresh(), after the permission's state.
    cardIcon_ = new onboarding::SymbolBadge("cursorarrow.rays", 40, 20, 20, Qt::transparent, Qt::transparent, 1.1);
    cardIcon_->setObjectName("permission-card-icon");
    onboarding::breathe(*cardIcon_, animated, 1.5, 0.3);
    // The room it breathes in reaches into the card's padding: the card's lines keep theirs.
    const int room = cardIcon_->room();
    // Only the right margin stays 0, so the names keep their 12 px spacing from the icon's box.
    // With a room of 4, the box's left edge sits 12 px into the card instead of 16.
    heading->setContentsMargins(-room, -room, 0, -room);
    heading->addWidget(cardIcon_);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(
        onboarding::text(PermissionsPage::kCardTitle, 14, color(DesignTokens::primaryTextColor), FontWeight::semibold));
    names->addWidget(onboarding::text(PermissionsPage::kCardSubtitle, 11, color(DesignTokens::secondaryTextColor)));
    heading->addLayout(names, 1);
    column->addLayout(heading);
    column->addSpacing(12);
    QLabel* description =
        onboarding::text(PermissionsPage::kCardDescription, 11, color(DesignTokens::secondaryTextColor));
    description->setWordWrap(true);
    column->addWidget(description);
    column->addSpacing(4);
    auto* example = new QHBoxLayout;
    example->setSpacing(4);
    example->addWidget(onboarding::symbol("sparkles", 11, color(DesignTokens::orangeColor)));
    example->addWidget(onboarding::text(PermissionsPage::kCardExample, 10, color(DesignTokens::tertiaryTextColor)), 1);
    column->addLayout(example);
    // The stretch pushes the bottom control that is visible down to the card's lower padding.
    column->addStretch(1);

    // The grant button, the granted badge and the checking bar all go into the same bottom slot.
    // refresh() makes each one visible only for its own CardState.
    grantButton_ = onboarding::button("Grant Access", "grant-access-button");
    onboarding::styleFilled(*grantButton_, color(DesignTokens::accentFillColor), 11);
    grantButton_->setFixedHeight(28);
    // The click only asks the model; the button is hidden later, when refresh() sees the new card
    // state.
    connect(grantButton_, &QPushButton::clicked, this, [this] { model_.grantAccess(); });
    column->addWidget(grantButton_);

    grantedBadge_ = onboarding::styledBox("granted-badge", color(DesignTokens::successColor, 0.1), 6);
    grantedBadge_->setFixedHeight(28);
    auto* badge = new QHBoxLayout(grantedBadge_);
    badge->setContentsMargins(0, 0, 0, 0);
    badge->setSpacing(6);
    badge->addStretch(1);
    badge->addWidget(onboarding::symbol("checkmark.circle.fill", 14, color(DesignTokens::successColor)));
    badge->addWidget(onboarding::text("Granted", 11, color(DesignTokens::successColor), FontWeight::medium));
    badge->addStretch(1);
    column->addWidget(grantedBadge_);

    checking_ = new QProgressBar;
    checking_->setObjectName("permission-checking-indicator");
    // A range of 0 to 0 makes QProgressBar show a busy indicator instead of a fraction.
    checking_->setRange(0, 0);
    checking_->setTextVisible(false);
    checking_->setFixedHeight(6);
    column->addWidget(checking_);
    // The card enters from 0.9 scale after a 0.2 delay. The animated flag read from the settings
    // is passed on unchanged.
    onboarding::enter(*card_, animated, {.scale = 0.9}, {.response = 0.6, .damping = 0.8}, 0.2);
    return card_;
}

QWidget* PermissionsPageView::buildFooter() {
    auto* footer = new QWidget;
    auto* column = new QVBoxLayout(footer);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    // The privacy note is always shown; only the status lines below it depend on the permission.
    QWidget* privacy = onboarding::styledBox("privacy-note", color(DesignTokens::successColor, 0.1), 14);
    auto* privacyRow = new QHBoxLayout(privacy);
    privacyRow->setContentsMargins(16, 6, 16, 6);
    privacyRow->setSpacing(8);
    privacyRow->addWidget(onboarding::symbol("lock.fill", 12, color(DesignTokens::successColor)));
    privacyRow->addWidget(onboarding::text(PermissionsPage::kPrivacyText, 11, color(DesignTokens::secondaryTextColor)));
    column->addWidget(privacy, 0, Qt::AlignHCenter);

    // Shown only when granted. At that point refresh() hides missingStatus_, so the two never
    // appear together.
    grantedStatus_ = new QWidget;
    grantedStatus_->setObjectName("permission-granted-status");
    auto* grantedRow = new QHBoxLayout(grantedStatus_);
    grantedRow->setContentsMargins(0, 0, 0, 0);
    grantedRow->setSpacing(8);
    grantedRow->addStretch(1);
    grantedRow->addWidget(onboarding::symbol("checkmark.circle.fill", 16, color(DesignTokens::successColor)));
    grantedRow->addWidget(onboarding::text(QString::fromStdString("All set! Click Continue to proceed"), 12,
                                           color(DesignTokens::successColor), FontWeight::medium));
    grantedRow->addStretch(1);
    column->addWidget(grantedStatus_);

    missingStatus_ = onboarding::text(QString(), 11, color(DesignTokens::tertiaryTextColor), FontWeight::regular, true);
    missingStatus_->setObjectName("permission-missing-status");
    column->addWidget(missingStatus_);
    explanation_ = onboarding::text(QString(), 11, color(DesignTokens::orangeTextColor), FontWeight::regular, true);
    explanation_->setObjectName("permission-explanation");
    column->addWidget(explanation_);
    return footer;
}

void PermissionsPageView::refresh() {
    const bool granted = model_.isGranted();
    // For example, when not granted the tint is the accent colour: the shield and the icon's
    // symbol use it in full, and the icon's background uses it faded by 0.12.
    const onboarding::Tone tint = stateColor(granted);
    onboarding::showSymbol(*shield_, "shield.lefthalf.filled", 44, tint);
    cardIcon_->setColors(tint.faded(0.12), tint);
    title_->setText(QString::fromStdString(model_.title()));
    subtitle_->setText(QString::fromStdString(model_.subtitle()));
    const PermissionsPage::CardState state = model_.cardState();
    // Each control is visible only when cardState() equals its own value, so at most one of the
    // three shows at a time.
    grantButton_->setVisible(state == PermissionsPage::CardState::notGranted);
    grantedBadge_->setVisible(state == PermissionsPage::CardState::granted);
    checking_->setVisible(state == PermissionsPage::CardState::checking);
    // grantedStatus_ follows isGranted(), not cardState(), so the footer and the card's bottom
    // slot are decided separately.
    grantedStatus_->setVisible(granted);
    missingStatus_->setText(QString::fromStdString(model_.statusText()));
    missingStatus_->setVisible(!granted);
    explanation_->setText(QString::fromStdString(model_.explanation()));
    // The explanation line takes no room when the model has nothing to explain.
    explanation_->setVisible(!model_.explanation().empty());
    // Without this update, the card's outline could keep the old state until something else
    // repaints it.
    card_->update();
}

}  // namespace quorvel
