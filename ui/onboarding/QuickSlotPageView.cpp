/*
 * Builds the quick-slot step of onboarding over a QuickSlotPage model. The page has a header, a
 * preview of the slot's key and prompt, a list of recommended prompts with a create row, an inline
 * form for a new prompt, a success line, an error line and a hint. Every control only forwards to
 * the model. refresh() reads the model back, shows the choice list, the form or the success line
 * according to state(), mirrors the form's text, and moves keyboard focus when the control holding
 * it is hidden. The Continue button belongs to the surrounding view and is held by reference only
 * for that focus move.
 */
#include "QuickSlotPageView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

#include "Design.h"
#include "ElidedLabel.h"
#include "OnboardingMotion.h"
#include "OnboardingStyle.h"
#include "PlainTextField.h"
#include "foundation/AppSettings.h"

namespace quorvel {
namespace {

using DesignTokens::FontWeight;
using onboarding::color;

// Width shared by every choice row and by the create form so they line up; a row's second line is
// elided to 110 px less, which is 330 px.
constexpr int kRowWidth = 440;

QString qt(const std::string& text) { return QString::fromStdString(text); }

// One row of the choice list: a mark or symbol, a title and a line under it, and what
// the caller adds at its right end. The whole row is the button.
QPushButton* choiceRow(const char* objectName, QWidget* mark, const QString& title, const QString& line,
                       QWidget* trailing = nullptr) {
    // The button carries no text of its own; its content is the child layout built below.
    auto* row = onboarding::button(QString(), objectName);
    row->setFixedWidth(kRowWidth);
    // A 1 px transparent border and a transparent background leave only the hover tint, grey at
    // 0.08 alpha, to mark the row.
    row->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: 1px solid transparent;"
                                      " border-radius: 8px; } QPushButton:hover { background: %1; }")
                           .arg(design::styleSheetColor(design::withAlpha(QColor(Qt::gray), 0.08))));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(14, 8, 14, 8);
    layout->setSpacing(12);
    layout->addWidget(mark);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(onboarding::text(title, 13, color(DesignTokens::primaryTextColor), FontWeight::medium));
    QLabel* second = onboarding::text(line, 11, color(DesignTokens::secondaryTextColor));
    // Only the second line is elided, to kRowWidth - 110 = 330 px, so a long first line of a
    // prompt ends in an ellipsis instead of being cut off by the fixed row width.
    second->setText(second->fontMetrics().elidedText(line, Qt::ElideRight, kRowWidth - 110));
    texts->addWidget(second);
    layout->addLayout(texts, 1);
    if (trailing) layout->addWidget(trailing);
    // Children ignore the mouse, so a press on the mark, a label or the trailing widget reaches
    // the button; without this, clicking the text would not trigger the row. This runs after
    // trailing is added, so that widget is covered too.
    for (QWidget* child : row->findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // QPushButton sizes itself from its text and icon, both empty here, so the height is taken
    // from the layout's hint instead.
    row->setFixedHeight(layout->sizeHint().height());
    return row;
}

// The empty selection mark of a recommended row: a ring, as wide as the create row's mark.
class RingMark final : public QWidget {
public:
    RingMark() { setFixedSize(24, 24); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(design::color(DesignTokens::tertiaryTextColor), 2));
        // Inset by 3 px on the 24 px square, which draws an 18 px ring with a 2 px pen.
        painter.drawEllipse(QRectF(rect()).adjusted(3, 3, -3, -3));
    }
};

// The badge is 24 px, the same width as RingMark, so titles in the create row and in the
// recommended rows start at the same x.
QWidget* plusMark() {
    return new onboarding::SymbolBadge("plus", 24, 12, 12, design::withAlpha(QColor(Qt::gray), 0.2),
                                       color(DesignTokens::secondaryTextColor));
}

// Shared by the title and content fields so both get the same font, border, radius and padding.
void styleField(QWidget& field) {
    field.setFont(design::font(13));
    design::setStyleSheetFollowingAppearance(field, [] {
        return QStringLiteral("border: 1px solid %1; border-radius: 6px; padding: 4px 6px; background: %2;")
            .arg(design::styleSheetColor(design::controlBorder()),
                 design::styleSheetColor(design::color(DesignTokens::controlBackgroundColor)));
    });
}

}  // namespace

// The base class builds the model from a QuickSlotPage::Environment made of the onboarding
// environment's store, settings, built-in prompts, uuids and clock. continueButton_ is used only
// as a focus target in refresh().
QuickSlotPageView::QuickSlotPageView(OnboardingFlow& flow, OnboardingEnvironment environment, QWidget& continueButton,
                                     QWidget* parent)
    : OnboardingPageView(parent, "quick-slot-page",
                         QuickSlotPage::Environment{environment.store, environment.settings, environment.builtInPrompts,
                                                    environment.uuids, environment.clock},
                         flow),
      continueButton_(continueButton) {
    column_->addSpacing(10);
    column_->addWidget(buildHeader(environment.settings.enableAnimations.get()));
    column_->addSpacing(18);
    column_->addWidget(buildPreview(), 0, Qt::AlignHCenter);
    column_->addSpacing(16);
    column_->addWidget(buildChoices(), 0, Qt::AlignHCenter);
    // The choice list, form and success line sit one after another; refresh() hides those the
    // state does not call for, so they take turns in the same spot.
    column_->addWidget(buildCreateForm(), 0, Qt::AlignHCenter);
    column_->addWidget(buildSuccessLine(), 0, Qt::AlignHCenter);
    // refresh() hides error_ whenever the model's error text is empty.
    error_ = onboarding::text(QString(), 11, color(DesignTokens::redTextColor), FontWeight::regular, true);
    error_->setObjectName("quick-slot-error");
    column_->addWidget(error_);
    // The stretch keeps the hint and the Settings note at the bottom of the page.
    column_->addStretch(1);
    hint_ = onboarding::text(QString(), 11, color(DesignTokens::tertiaryTextColor), FontWeight::regular, true);
    column_->addWidget(hint_);
    column_->addSpacing(6);
    column_->addWidget(onboarding::text("You can change this anytime in Settings", 10,
                                        color(DesignTokens::tertiaryTextColor), FontWeight::regular, true));
    column_->addSpacing(10);
    // followModel() comes last because refresh() dereferences every widget pointer set above,
    // titleField_ and contentField_ included.
    followModel();
}

QWidget* QuickSlotPageView::buildHeader(bool animated) {
    auto* header = new QWidget;
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* icon = new onboarding::SymbolBadge("keyboard", 50, 26, 12, color(DesignTokens::accentColor, 0.1),
                                             color(DesignTokens::accentColor), 1.1);
    icon->setObjectName("quick-slot-header-icon");
    onboarding::breathe(*icon, animated, 2.0);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    title_ = onboarding::text(QString(), 20, color(DesignTokens::primaryTextColor), FontWeight::semibold, true);
    title_->setObjectName("quick-slot-title");
    column->addWidget(title_);
    subtitle_ = onboarding::text(QString(), 13, color(DesignTokens::secondaryTextColor), FontWeight::regular, true);
    column->addWidget(subtitle_);
    return header;
}

QWidget* QuickSlotPageView::buildPreview() {
    auto* preview = new QWidget;
    preview->setObjectName("quick-slot-preview");
    auto* column = new QVBoxLayout(preview);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // The key cap's text and badge colour are set in refresh(): accent fill once a prompt is
    // chosen, the neutral badge colour otherwise.
    keyCap_ = onboarding::text(QString(), 14, Qt::white, FontWeight::medium);
    column->addWidget(keyCap_, 0, Qt::AlignHCenter);
    previewTitle_ = onboarding::text(QString(), 11, color(DesignTokens::primaryTextColor), FontWeight::medium);
    previewTitle_->setObjectName("quick-slot-preview-title");
    previewTitle_->setAlignment(Qt::AlignHCenter);
    // Both preview lines have a fixed 260 px width; refresh() passes their text through
    // showElided().
    previewTitle_->setFixedWidth(260);
    column->addWidget(previewTitle_, 0, Qt::AlignHCenter);
    previewLine_ = onboarding::text(QString(), 9, color(DesignTokens::secondaryTextColor));
    previewLine_->setAlignment(Qt::AlignHCenter);
    previewLine_->setFixedWidth(260);
    column->addWidget(previewLine_, 0, Qt::AlignHCenter);
    return preview;
}

QWidget* QuickSlotPageView::buildChoices() {
    choices_ = new QWidget;
    auto* column = new QVBoxLayout(choices_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(onboarding::text("Choose your first quick slot:", 13, color(DesignTokens::primaryTextColor),
                                       FontWeight::medium, true));
    column->addSpacing(4);
    // One row per recommended prompt, with object names numbered from 0: recommended-prompt-0,
    // recommended-prompt-1 and so on.
    for (std::size_t index = 0; index < model_.recommendedPrompts().size(); ++index) {
        const Prompt& prompt = model_.recommendedPrompts()[index];
        const std::string name = "recommended-prompt-" + std::to_string(index);
        QPushButton* row = choiceRow(name.c_str(), new RingMark, qt(prompt.title), qt(prompt.firstLine()));
        // The index is captured by value, so each row selects its own prompt rather than one index
        // shared by all rows.
        connect(row, &QPushButton::clicked, this, [this, index] { model_.selectRecommended(index); });
        column->addWidget(row);
    }
    // The slot's shortcut label sits at the right end of the create row.
    QLabel* shortcut = onboarding::text(qt(model_.slotShortcutLabel()), 11, color(DesignTokens::tertiaryTextColor));
    QPushButton* create =
        choiceRow("create-new-prompt-row", plusMark(), "Create New Prompt", "Write your own custom prompt", shortcut);
    connect(create, &QPushButton::clicked, this, [this] {
        // The form is opened in the model first. titleField_ comes from buildCreateForm(), which
        // the constructor runs right after this method, so it exists by the time any click
        // arrives.
        model_.openCreateForm();
        // A click leaves the focus where it was: what the user types next goes to the title.
        titleField_->setFocus(Qt::OtherFocusReason);
    });
    column->addWidget(create);
    return choices_;
}

QWidget* QuickSlotPageView::buildCreateForm() {
    createForm_ = onboarding::styledBox("create-prompt-form", color(DesignTokens::controlBackgroundColor, 0.3), 8);
    createForm_->setFixedWidth(kRowWidth);
    auto* column = new QVBoxLayout(createForm_);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    column->addWidget(onboarding::text("Create Your Quick Slot Prompt", 13, color(DesignTokens::primaryTextColor),
                                       FontWeight::medium, true));
    titleField_ = new QLineEdit;
    titleField_->setObjectName("new-prompt-title");
    titleField_->setPlaceholderText("Prompt title (e.g., \"My Custom Prompt\")");
    styleField(*titleField_);
    // textEdited fires only for the user's edits, not for setText(). When refresh() writes the
    // model's title back, setNewPromptTitle() is not called again.
    connect(titleField_, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.setNewPromptTitle(text.toStdString()); });
    column->addWidget(titleField_);
    contentField_ = new PlainTextField;
    contentField_->setObjectName("new-prompt-content");
    contentField_->setPlaceholderText("Prompt content (e.g., \"Think about this carefully.\")");
    // Tab moves focus out of the field instead of inserting a tab character.
    contentField_->setTabChangesFocus(true);
    styleField(*contentField_);
    // The height is four lines plus 14 px for padding and border: with a line spacing of 17 px,
    // the field is 82 px high.
    contentField_->setFixedHeight(contentField_->fontMetrics().lineSpacing() * 4 + 14);
    // Unlike textEdited, textChanged also fires on setPlainText(), which is why refresh() writes
    // the content only when it differs from the field.
    connect(contentField_, &QPlainTextEdit::textChanged, this,
            [this] { model_.setNewPromptContent(contentField_->toPlainText().toStdString()); });
    column->addWidget(contentField_);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    auto* cancel = onboarding::button("Cancel", "cancel-create-prompt-button");
    onboarding::stylePlain(*cancel, color(DesignTokens::secondaryTextColor), 13);
    // Cancel and Create only notify the model; the form disappears when refresh() sees the new
    // state.
    connect(cancel, &QPushButton::clicked, this, [this] { model_.cancelCreateForm(); });
    buttons->addWidget(cancel);
    createButton_ = onboarding::button("Create Prompt", "create-prompt-button");
    onboarding::styleFilled(*createButton_, color(DesignTokens::accentFillColor), 13);
    connect(createButton_, &QPushButton::clicked, this, [this] { model_.createPrompt(); });
    buttons->addWidget(createButton_);
    buttons->addStretch(1);
    column->addLayout(buttons);
    return createForm_;
}

QWidget* QuickSlotPageView::buildSuccessLine() {
    successLine_ = new QWidget;
    successLine_->setObjectName("quick-slot-success");
    auto* row = new QHBoxLayout(successLine_);
    row->setContentsMargins(0, 4, 0, 0);
    row->setSpacing(8);
    row->addWidget(onboarding::symbol("checkmark.circle.fill", 16, color(DesignTokens::successColor)));
    successText_ = onboarding::text(QString(), 12, color(DesignTokens::successColor), FontWeight::medium);
    row->addWidget(successText_);
    return successLine_;
}

void QuickSlotPageView::refresh() {
    title_->setText(qt(model_.title()));
    subtitle_->setText(qt(model_.subtitle()));
    const std::optional<Prompt>& chosen = model_.selectedPrompt();
    keyCap_->setText(qt(model_.slotShortcutLabel()));
    // Accent fill once a prompt is chosen, the neutral badge colour while the slot is empty.
    onboarding::styleKeyCap(*keyCap_, color(chosen ? DesignTokens::accentFillColor : DesignTokens::neutralBadgeColor),
                            6, QStringLiteral("6px 12px"));
    // With no prompt chosen, the preview reads "Empty" over "Not assigned", and the title is
    // dimmed to the tertiary text colour.
    const QString title = chosen ? qt(chosen->title) : QStringLiteral("Empty");
    showElided(*previewTitle_, title);
    const QString line = chosen ? qt(chosen->firstLine()) : QStringLiteral("Not assigned");
    showElided(*previewLine_, line);
    onboarding::setTextColor(*previewTitle_,
                             color(chosen ? DesignTokens::primaryTextColor : DesignTokens::tertiaryTextColor));

    const QuickSlotPage::State state = model_.state();
    // Focus is read before the visibility changes below. Hiding a widget that holds focus makes Qt
    // move the focus elsewhere, and these checks would then miss it. With no focus widget, both
    // tests are false and focus is left alone.
    QWidget* focus = window()->focusWidget();
    const bool focusInChoices = choices_->isAncestorOf(focus);
    const bool focusInForm = createForm_->isAncestorOf(focus);
    choices_->setVisible(state == QuickSlotPage::State::choosing);
    createForm_->setVisible(state == QuickSlotPage::State::creating);
    // The keys of a control that went away do not go to the next control Qt picks ("Back"
    // maybe): once the slot is chosen, to Continue, with its ring; else to the window.
    // Return moves on from both.
    if ((focusInChoices && !choices_->isVisible()) || (focusInForm && !createForm_->isVisible())) {
        if (state == QuickSlotPage::State::chosen) {
            continueButton_.setFocus(Qt::TabFocusReason);
        } else {
            window()->setFocus();
        }
    }
    successLine_->setVisible(state == QuickSlotPage::State::chosen);
    successText_->setText(qt(model_.successText()));
    // Written back only when different: setText() on an unchanged title would still move the
    // cursor to the end while the user is typing.
    if (titleField_->text() != qt(model_.newPromptTitle())) titleField_->setText(qt(model_.newPromptTitle()));
    // An unconditional setPlainText() would reset the cursor and fire textChanged, which calls
    // setNewPromptContent() with text the model already holds.
    if (contentField_->toPlainText() != qt(model_.newPromptContent())) {
        contentField_->setPlainText(qt(model_.newPromptContent()));
    }
    // Whether Create can be pressed is decided by the model's canCreate() alone.
    createButton_->setEnabled(model_.canCreate());
    error_->setText(qt(model_.error()));
    // The error line takes no room when the model reports no error.
    error_->setVisible(!model_.error().empty());
    // The hint stays visible; only its text changes with the model.
    hint_->setText(qt(model_.hint()));
}

}  // namespace quorvel
