/*
 * Lays out the onboarding card: a header bar with progress dots and Skip, a fixed-size page area,
 * and a footer with Back and the primary button. Every button forwards its click to the shared
 * OnboardingFlow. refresh runs once at construction and again on each change of the flow. It
 * always updates the bars, but it replaces the page only when the flow's step differs from the one
 * shown; it then rebuilds the tab order and hands the keys back to the window. The card is painted
 * as a rounded rectangle in the window colour, outlined in the separator colour.
 */
#include "OnboardingView.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include "Design.h"
#include "OnboardingStyle.h"
#include "PermissionsPageView.h"
#include "ProgressDots.h"
#include "QuickSlotPageView.h"
#include "ReadyPageView.h"
#include "WelcomePageView.h"
#include "foundation/AppSettings.h"
#include "onboarding/OnboardingFlow.h"

namespace quorvel {
namespace {

constexpr int kBarHeight = 80;
constexpr int kBarPadding = 70;
constexpr int kPagePadding = 50;
constexpr qreal kCornerRadius = 12;

}  // namespace

// The environment is copied, but it holds only references, so the objects it names are shared, not
// duplicated.
OnboardingView::OnboardingView(OnboardingEnvironment environment, std::shared_ptr<OnboardingFlow> flow, QWidget* parent)
    : QWidget(parent), environment_(environment), flow_(std::move(flow)) {
    setObjectName("onboarding-card");
    setFixedSize(kWidth, kHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    auto* pageFrame = new QWidget;
    // The page area takes what the two 80-pixel bars leave: kHeight minus 160.
    pageFrame->setFixedSize(kWidth, kHeight - 2 * kBarHeight);
    pageArea_ = new QVBoxLayout(pageFrame);
    pageArea_->setContentsMargins(kPagePadding, 0, kPagePadding, 0);
    column->addWidget(pageFrame);
    column->addWidget(buildFooter());
    flowChanged_ = flow_->changed.connect([this] { refresh(); });
    refresh();
}

OnboardingView::~OnboardingView() = default;

QWidget* OnboardingView::buildHeader() {
    auto* header = new QWidget;
    header->setFixedHeight(kBarHeight);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(kBarPadding, 0, kBarPadding, 0);
    row->setSpacing(DesignTokens::spacingMedium);
    dots_ = new ProgressDots(flow_->currentStep(), OnboardingFlow::kTotalSteps);
    row->addWidget(dots_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    skipButton_ = onboarding::button("Skip", "onboarding-skip-button");
    onboarding::stylePlain(*skipButton_, onboarding::color(DesignTokens::tertiaryTextColor), 11);
    connect(skipButton_, &QPushButton::clicked, this, [this] { flow_->skip(); });
    row->addWidget(skipButton_);
    return header;
}

QWidget* OnboardingView::buildFooter() {
    auto* footer = new QWidget;
    footer->setFixedHeight(kBarHeight);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(kBarPadding, 0, kBarPadding, 0);
    row->setSpacing(DesignTokens::spacingMedium);
    backButton_ = onboarding::button("Back", "onboarding-back-button");
    onboarding::stylePlain(*backButton_, onboarding::color(DesignTokens::primaryTextColor), 13);
    // The connection uses `this` as its context, so clicks stop reaching the flow once the card is
    // destroyed.
    connect(backButton_, &QPushButton::clicked, this, [this] { flow_->goBack(); });
    row->addWidget(backButton_);
    row->addStretch(1);
    // Return presses it only when Tab gave it the focus; else Return is the flow's, through the window.
    primaryButton_ = onboarding::button(QString(), "onboarding-primary-button");
    onboarding::styleFilled(*primaryButton_, onboarding::color(DesignTokens::accentFillColor), 14);
    primaryButton_->setMinimumWidth(130);
    connect(primaryButton_, &QPushButton::clicked, this, [this] { flow_->pressPrimaryButton(); });
    row->addWidget(primaryButton_);
    return footer;
}

void OnboardingView::refresh() {
    // Once the flow has finished, nothing is redrawn, and the card keeps its last state.
    if (flow_->isFinished()) return;
    dots_->setCurrentPage(flow_->currentStep());
    skipButton_->setVisible(flow_->showsSkip());
    // Hidden, "Back" keeps its room, so the primary button never moves.
    QSizePolicy keepRoom = backButton_->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    backButton_->setSizePolicy(keepRoom);
    backButton_->setVisible(flow_->showsBack());
    primaryButton_->setText(QString::fromStdString(flow_->primaryButtonTitle()));
    primaryButton_->setEnabled(flow_->isPrimaryButtonEnabled());
    // A change that leaves the step as it is keeps the current page and whatever state it holds.
    if (pageStep_ == flow_->currentStep()) return;
    pageStep_ = flow_->currentStep();
    if (page_) {
        // removeWidget only takes the page out of the layout; deleteLater is what frees it.
        pageArea_->removeWidget(page_);
        // The page may be the sender of what led here: it goes once its handler returned.
        page_->hide();
        page_->deleteLater();
    }
    page_ = makePage();
    pageArea_->addWidget(page_);
    page_->show();
    orderTabs();
    // Each page starts with the keys at the window until Tab picks a control: Return moves
    // on, and no control has the focus unseen.
    window()->setFocus(Qt::OtherFocusReason);
}

// Tab goes down the card: Skip, the page's controls, Back, the primary button.
void OnboardingView::orderTabs() {
    // Only controls that accept Tab focus and have no focus proxy join the chain, in the order
    // findChildren returns them.
    QList<QWidget*> chain{skipButton_};
    for (QWidget* control : page_->findChildren<QWidget*>()) {
        if ((control->focusPolicy() & Qt::TabFocus) && !control->focusProxy()) chain << control;
    }
    chain << backButton_ << primaryButton_;
    // Each widget is linked to the next: with three page controls the chain has six widgets, and
    // five calls are made.
    for (qsizetype index = 1; index < chain.size(); ++index) QWidget::setTabOrder(chain[index - 1], chain[index]);
}

QWidget* OnboardingView::makePage() {
    switch (flow_->currentStep()) {
        case OnboardingFlow::welcome: return new WelcomePageView(environment_);
        case OnboardingFlow::permissions: return new PermissionsPageView(*flow_, environment_);
        case OnboardingFlow::quickSlot: return new QuickSlotPageView(*flow_, environment_, *primaryButton_);
        case OnboardingFlow::ready: return new ReadyPageView(environment_);
        // A step with no page of its own still gets an empty widget, so page_ is never null after
        // refresh.
        default: return new QWidget;
    }
}

void OnboardingView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // The half-pixel inset puts the 1-pixel outline on pixel centres, so its edges are not clipped
    // by the widget's bounds.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
    painter.fillPath(card, palette().color(QPalette::Window));
    painter.setPen(QPen(design::color(DesignTokens::separatorColor), 1));
    painter.drawPath(card);
}

}  // namespace quorvel
