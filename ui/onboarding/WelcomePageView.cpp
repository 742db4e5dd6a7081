/*
 * Builds the welcome page: an animated logo, greeting lines, a row of preset shortcut chips, a
 * recorder field for a custom shortcut and a one-line refusal message, stacked in the base page's
 * column. The chips and the field only report to the WelcomePage model, through selectPreset and
 * writeCustomShortcut. refresh then restyles the chips, shows the custom shortcut, and shows or
 * hides the refusal according to the model's state. buildChoices must run before the field is
 * made, because it creates customRow_, the row the field joins.
 */
#include "WelcomePageView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "Design.h"
#include "OnboardingMotion.h"
#include "OnboardingStyle.h"
#include "SymbolCatalogue.h"
#include "foundation/AppSettings.h"
#include "settings/ShortcutFieldView.h"

namespace quorvel {
namespace {

using DesignTokens::FontWeight;

// The logo is square. Its corner radius and symbol inset below are fractions of this side.
constexpr int kLogoSide = 120;

// The program's mark: a speech bubble on a rounded square in the accent colour.
class LogoView final : public QWidget {
public:
    LogoView() {
        setObjectName("onboarding-logo");
        setFixedSize(kLogoSide, kLogoSide);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor accent = design::color(DesignTokens::accentColor);
        // Diagonal gradient of the accent colour, from 20 % lighter at the top-left to 10 % darker
        // at the bottom-right.
        QLinearGradient fill(rect().topLeft(), rect().bottomRight());
        fill.setColorAt(0, accent.lighter(120));
        fill.setColorAt(1, accent.darker(110));
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        // With a 120 px side, the corner radius is 0.225 × 120 = 27 px.
        painter.drawRoundedRect(QRectF(rect()), kLogoSide * 0.225, kLogoSide * 0.225);
        // 0.24 × 120 = 28.8 px on each side, so the symbol is drawn in a square about 62 px
        // across.
        const qreal inset = kLogoSide * 0.24;
        symbols::paint(painter, QRectF(rect()).adjusted(inset, inset, -inset, -inset), "text.bubble", Qt::white);
    }
};

// The selected chip is white on the accent fill with a transparent border. The others show primary
// text on a clear background with the control border. The focus ring turns white on the selected
// chip so it stays visible against the fill.
void stylePreset(onboarding::FlowButton& button, bool selected) {
    button.setFocusRingColor(selected ? onboarding::Tone(Qt::white) : onboarding::color(DesignTokens::accentColor));
    // The colours are read inside the lambda, not before it, so each time the style sheet is
    // rebuilt it uses the design colours current at that moment.
    design::setStyleSheetFollowingAppearance(button, [selected] {
        const QColor fill = design::color(DesignTokens::accentFillColor);
        const QColor textColor = selected ? QColor(Qt::white) : design::color(DesignTokens::primaryTextColor);
        const QColor outline = selected ? QColor(Qt::transparent) : design::controlBorder();
        return QStringLiteral(
                   "QPushButton { color: %1; background: %2; border: 1px solid %3;"
                   " border-radius: 6px; padding: 8px 16px; }")
            .arg(design::styleSheetColor(textColor), design::styleSheetColor(selected ? fill : QColor(Qt::transparent)),
                 design::styleSheetColor(outline));
    });
}

}  // namespace

WelcomePageView::WelcomePageView(OnboardingEnvironment environment, QWidget* parent)
    : OnboardingPageView(parent, "welcome-page", environment.settings, environment.notifications) {
    column_->addStretch(1);
    column_->addWidget(buildLogo(environment.settings.enableAnimations.get()), 0, Qt::AlignHCenter);
    column_->addSpacing(18);
    column_->addWidget(onboarding::text("Welcome to Quorvel", 22, onboarding::color(DesignTokens::primaryTextColor),
                                        FontWeight::semibold, true));
    column_->addSpacing(8);
    column_->addWidget(onboarding::text("Your prompt enhancements, one shortcut away", 13,
                                        onboarding::color(DesignTokens::secondaryTextColor), FontWeight::regular,
                                        true));
    column_->addSpacing(35);
    column_->addWidget(buildChoices(), 0, Qt::AlignHCenter);
    column_->addSpacing(20);
    column_->addWidget(onboarding::text("You can change this anytime in Settings", 11,
                                        onboarding::color(DesignTokens::tertiaryTextColor), FontWeight::regular, true));
    column_->addStretch(1);

    // Made here rather than in buildChoices, and added to customRow_ after the "or custom:" label.
    // The callback passes the optional on unchanged, empty included.
    field_ = new ShortcutFieldView(
        ShortcutRecorder::Ports{environment.keyCapture, environment.loop, environment.matchingPause},
        [this](const std::optional<KeyboardShortcut>& shortcut) { model_.writeCustomShortcut(shortcut); });
    field_->setObjectName("custom-shortcut-field");
    // Return in the field does not begin a recording.
    field_->setReturnStartsRecording(false);
    field_->setFixedSize(150, 28);
    customRow_->addWidget(field_);
    // With a stretch on both sides, the label and the field stay centred as a pair.
    customRow_->addStretch(1);

    model_.appear();
    followModel();
}

// The logo grows in from 80 % while it fades in.
QWidget* WelcomePageView::buildLogo(bool animated) {
    auto* logo = new LogoView;
    onboarding::enter(*logo, animated, {.scale = 0.8}, {.response = 0.8, .damping = 0.6}, 0.2);
    return logo;
}

QWidget* WelcomePageView::buildChoices() {
    auto* choices = new QWidget;
    auto* column = new QVBoxLayout(choices);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(onboarding::text("Choose your activation shortcut", 13,
                                       onboarding::color(DesignTokens::primaryTextColor), FontWeight::medium, true));
    auto* presets = new QHBoxLayout;
    presets->setSpacing(12);
    presets->addStretch(1);
    // Each chip's object name carries its index, e.g. "shortcut-preset-1" for the second preset.
    // The lambda captures that index by value, so every chip selects its own preset.
    for (std::size_t index = 0; index < model_.presets().size(); ++index) {
        const std::string name = "shortcut-preset-" + std::to_string(index);
        auto* chip = onboarding::button(QString::fromStdString(model_.presets()[index].label), name.c_str());
        QFont monospaced = design::font(12, FontWeight::medium);
        monospaced.setStyleHint(QFont::Monospace);
        monospaced.setFamily("monospace");
        chip->setFont(monospaced);
        connect(chip, &QPushButton::clicked, this, [this, index] { model_.selectPreset(static_cast<int>(index)); });
        presets->addWidget(chip);
        // Kept in preset order so refresh can match a button to model_.selectedPreset() by
        // position.
        presetButtons_.push_back(chip);
    }
    presets->addStretch(1);
    column->addLayout(presets);
    customRow_ = new QHBoxLayout;
    customRow_->setSpacing(12);
    customRow_->addStretch(1);
    customRow_->addWidget(onboarding::text("or custom:", 12, onboarding::color(DesignTokens::secondaryTextColor)));
    column->addLayout(customRow_);
    refusal_ =
        onboarding::text(QString(), 11, onboarding::color(DesignTokens::redTextColor), FontWeight::regular, true);
    refusal_->setObjectName("shortcut-refusal");
    // One line, as wide as it needs: a wrapped line here was given too little height, and
    // the chips above were squeezed to make room.
    refusal_->setWordWrap(false);
    column->addWidget(refusal_);
    return choices;
}

void WelcomePageView::refresh() {
    for (std::size_t index = 0; index < presetButtons_.size(); ++index) {
        // At most one chip is styled selected, the one whose index equals selectedPreset(). Any
        // other value leaves all chips unselected.
        stylePreset(*presetButtons_[index], model_.selectedPreset() == static_cast<int>(index));
    }
    // The check lets refresh run while field_ has not been created yet.
    if (field_) field_->setValues(model_.customShortcut(), true, "Click here");
    refusal_->setText(QString::fromStdString(model_.refusal()));
    // An empty refusal hides the line, so it takes no space under the row.
    refusal_->setVisible(!model_.refusal().empty());
}

}  // namespace quorvel
