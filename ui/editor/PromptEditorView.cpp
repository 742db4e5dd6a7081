/*
 * Builds the prompt-editing form: a column of labelled fields (title, monospaced content, tags,
 * category menu, text placement) above a divider and a row with Cancel, an error line and Save,
 * all drawn over a translucent popover background. Every control hands its edits straight to the
 * view model, which the constructor creates and which holds the save and cancel handlers. The
 * model's `changed` signal drives `refresh`, which reads back whether Save is enabled, the
 * category label and the error text. The build steps must run before the first `refresh`, because
 * it uses the Save button, category label and error label they create.
 */
#include "PromptEditorView.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "Design.h"
#include "Divider.h"
#include "ElidedLabel.h"
#include "MenuItemText.h"
#include "PromptContentField.h"
#include "SymbolView.h"
#include "TintedLabel.h"
#include "TranslucentBackground.h"

namespace quorvel {
namespace {

using Model = PromptEditorViewModel;

// The object name every editor gets in its constructor; `shownEditors` looks for it among each
// window's children.
const QString kIdentifier = QStringLiteral("prompt-editor");

// Layout distances in pixels: margins of the fields area, gaps between groups, gaps between a
// group's label and its control, and gaps between the placement radio buttons.
constexpr int kFieldsPadding = 20;
constexpr int kFieldsSpacing = 15;
constexpr int kGroupSpacing = 5;
constexpr int kPlacementSpacing = 8;
constexpr int kButtonRowPadding = 15;
// The content editor's height bounds in pixels. Its group has stretch 1, so it takes the form's
// spare height, but never more than the maximum.
constexpr int kContentMinimumHeight = 150;
constexpr int kContentMaximumHeight = 250;
constexpr int kFieldCornerRadius = 6;

// One radio button of the Text Placement group: the mode it selects, its visible label and its
// object name.
struct PlacementChoice {
    PlacementMode mode;
    const char* label;
    const char* identifier;
};
// The placement buttons in display order; the one whose mode equals the model's current mode
// starts checked.
constexpr PlacementChoice kPlacementChoices[] = {
    {PlacementMode::cursor, "Insert at cursor position", "placement-cursor"},
    {PlacementMode::top, "Insert at top of field", "placement-top"},
    {PlacementMode::bottom, "Insert at bottom of field", "placement-bottom"},
};

// `QString::fromStdString` reads the bytes as UTF-8.
QString qt(const std::string& text) { return QString::fromStdString(text); }

// The outline of the content editor and the category menu.
QString fieldOutline() {
    // A bare declaration list with no selector, so it can be spliced inside the braces of the
    // content editor's and the category button's rules.
    return QStringLiteral("border: 1px solid %1; border-radius: %2px;")
        .arg(design::styleSheetColor(design::controlBorder()))
        .arg(kFieldCornerRadius);
}

// Reads the application palette's Base colour at each call, so a rebuilt stylesheet picks up the
// palette then in effect.
QString fieldBackground() { return design::styleSheetColor(QApplication::palette().color(QPalette::Base)); }

}  // namespace

PromptEditorView::PromptEditorView(Prompt prompt, std::vector<std::string> categories, FontSize fontSize,
                                   UuidSource& uuids, Model::SaveHandler onSave, Model::CancelHandler onCancel,
                                   QWidget* parent)
    : QWidget(parent),
      model_(std::make_unique<Model>(std::move(prompt), std::move(categories), fontSize, uuids, std::move(onSave),
                                     std::move(onCancel))) {
    setObjectName(kIdentifier);
    // The background is not in the layout. `resizeEvent` sizes it to the whole view and lowers it
    // beneath its siblings.
    background_ = new TranslucentBackground(DesignTokens::Material::popover, 0, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Stretch 1 gives all spare height to the fields area; the divider and the button row keep
    // their hints.
    layout->addWidget(buildFields(), 1);
    layout->addWidget(new Divider);
    layout->addWidget(buildButtonRow());
    // The desktop's controls can be taller than the design allows for: the form then grows
    // rather than squeezing the content editor below its minimum.
    const Size size = model_->formSize();
    // The width is the model's, rounded. For the height, a model height of 480 with a layout
    // minimum of 520 gives 520.
    setFixedSize(qRound(size.width), std::max(qRound(size.height), layout->minimumSize().height()));

    auto* cancel = new QShortcut(QKeySequence(Qt::Key_Escape), this, [this] { model_->cancel(); });
    // The shortcut fires only while focus is in this view or its children, so several open editors
    // do not fight over Escape.
    cancel->setContext(Qt::WidgetWithChildrenShortcut);
    // Both the main Return key and the keypad Enter save.
    for (const QKeyCombination keys : {Qt::CTRL | Qt::Key_Return, Qt::CTRL | Qt::Key_Enter}) {
        auto* save = new QShortcut(QKeySequence(keys), this, [this] { saveIfEnabled(); });
        save->setContext(Qt::WidgetWithChildrenShortcut);
    }

    // `modelChanges_` keeps the connection for the view's lifetime. The immediate `refresh` sets
    // the initial state.
    modelChanges_ = model_->changed.connect([this] { refresh(); });
    refresh();
}

PromptEditorView::~PromptEditorView() = default;

std::vector<PromptEditorView*> PromptEditorView::shownEditors() {
    std::vector<PromptEditorView*> editors;
    // `findChildren` does not return the object it is called on, so the window itself is
    // prepended, since a top-level window can be an editor.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        QList<QWidget*> widgets = window->findChildren<QWidget*>(kIdentifier);
        widgets.prepend(window);
        for (QWidget* widget : widgets) {
            // A window inside another window (the Organization tab's sheet) is among that
            // window's children too: each editor is taken with its own window only.
            auto* view = dynamic_cast<PromptEditorView*>(widget);
            // The cast skips any other widget that shares the object name.
            if (view && view->window() == window && view->isVisible()) editors.push_back(view);
        }
    }
    return editors;
}

QFont PromptEditorView::controlFont() const { return design::scaledFont(Model::kControlPoints, model_->fontSize()); }

QWidget* PromptEditorView::buildFields() {
    auto* area = new QWidget;
    auto* fields = new QVBoxLayout(area);
    fields->setContentsMargins(kFieldsPadding, kFieldsPadding, kFieldsPadding, kFieldsPadding);
    fields->setSpacing(kFieldsSpacing);
    const FontSize fontSize = model_->fontSize();

    auto* header = new TintedLabel("Edit Prompt", DesignTokens::primaryTextColor);
    header->setObjectName("prompt-editor-header");
    header->setFont(design::scaledFont(Model::kHeaderPoints, fontSize, DesignTokens::FontWeight::semibold));
    fields->addWidget(header);

    // `lineField` connects `textEdited`, so only user edits reach the model, not text set by code.
    titleField_ = lineField(model_->title(), "prompt-title-field", "Title", "Prompt title",
                            [this](std::string text) { model_->setTitle(std::move(text)); });
    fieldGroup(*fields, "Title", kGroupSpacing)->addWidget(titleField_);

    // The field is given the model itself and edits its content directly, not through a callback
    // like the line fields.
    contentEditor_ = new PromptContentField(*model_);
    contentEditor_->setObjectName("prompt-content-editor");
    contentEditor_->setAccessibleName("Content");
    QFont monospaced = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // A pixel size taken from the scaled point size makes the monospaced font follow the model's
    // font size like the other controls.
    monospaced.setPixelSize(design::pixels(DesignTokens::scaledTextSize(Model::kContentPoints, fontSize)));
    monospaced.setWeight(QFont::Medium);
    contentEditor_->setFont(monospaced);
    contentEditor_->setMinimumHeight(kContentMinimumHeight);
    contentEditor_->setMaximumHeight(kContentMaximumHeight);
    // The padding is the field's too, so that only the outline frames it.
    design::setStyleSheetFollowingAppearance(*contentEditor_, [] {
        return QStringLiteral("QPlainTextEdit { %1 padding: 2px; background: %2; }")
            .arg(fieldOutline(), fieldBackground());
    });
    QVBoxLayout* contentGroup = fieldGroup(*fields, "Content", kGroupSpacing);
    contentGroup->addWidget(contentEditor_, 1);
    // Editability is read once, at build, so the notice is either there for the editor's whole
    // life or never.
    if (!model_->isContentEditable()) contentGroup->addWidget(contentNotice());
    // Without this stretch, the content editor's own stretch would not give its group the spare
    // height of the fields column.
    fields->setStretchFactor(contentGroup, 1);

    tagsField_ = lineField(model_->tags(), "prompt-tags-field", "Tags", "tag1, tag2, tag3",
                           [this](std::string text) { model_->setTags(std::move(text)); });
    fieldGroup(*fields, "Tags (comma-separated)", kGroupSpacing)->addWidget(tagsField_);

    fieldGroup(*fields, "Category", kGroupSpacing)->addWidget(buildCategoryMenu());
    fieldGroup(*fields, "Text Placement", kPlacementSpacing)->addWidget(buildPlacementChoices());
    return area;
}

// Why the content field is read-only, below it: one line, which never widens the form.
QLabel* PromptEditorView::contentNotice() const {
    auto* notice = new TintedLabel(Model::kLineTooLongText, DesignTokens::secondaryTextColor);
    notice->setObjectName("prompt-content-notice");
    notice->setFont(design::scaledFont(Model::kLabelPoints, model_->fontSize()));
    // Ignored horizontally, a long notice cannot widen the fixed-width form; it is cut off
    // instead.
    notice->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return notice;
}

// A one-line field in the rounded-border style that hands every edit to `edited`.
QLineEdit* PromptEditorView::lineField(const std::string& text, const char* identifier, const QString& accessibleName,
                                       const QString& placeholder, std::function<void(std::string)> edited) {
    auto* field = new QLineEdit(qt(text));
    field->setObjectName(identifier);
    field->setAccessibleName(accessibleName);
    field->setPlaceholderText(placeholder);
    field->setFont(controlFont());
    design::setStyleSheetFollowingAppearance(*field, [] {
        return QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 5px; padding: 3px 5px; }")
            .arg(design::styleSheetColor(design::controlBorder()));
    });
    connect(field, &QLineEdit::textEdited, this,
            [edited = std::move(edited)](const QString& value) { edited(value.toStdString()); });
    return field;
}

// A labelled group of the form: the small secondary label, then what the caller adds.
QVBoxLayout* PromptEditorView::fieldGroup(QVBoxLayout& fields, const QString& label, int spacing) {
    auto* group = new QVBoxLayout;
    group->setSpacing(spacing);
    auto* text = new TintedLabel(label, DesignTokens::secondaryTextColor);
    text->setFont(design::scaledFont(Model::kLabelPoints, model_->fontSize()));
    group->addWidget(text);
    fields.addLayout(group);
    return group;
}

QPushButton* PromptEditorView::buildCategoryMenu() {
    categoryButton_ = new QPushButton;
    categoryButton_->setObjectName("prompt-category-menu");
    categoryButton_->setAccessibleName("Category");
    design::setStyleSheetFollowingAppearance(*categoryButton_, [] {
        return QStringLiteral(
                   "QPushButton { background: %1; %2 text-align: left; }"
                   "QPushButton::menu-indicator { image: none; width: 0; }")
            .arg(fieldBackground(), fieldOutline());
    });
    // The button shows no text of its own. This row inside it holds the elided label and the
    // chevron.
    auto* row = new QHBoxLayout(categoryButton_);
    row->setContentsMargins(8, 6, 8, 6);
    // One line, cut with "…" before the chevron.
    categoryLabel_ = new ElidedLabel;
    categoryLabel_->setObjectName("prompt-category-label");
    categoryLabel_->setFont(design::scaledFont(Model::kControlPoints, model_->fontSize()));
    // Inside a button a label would draw in the button's text colour.
    categoryLabel_->setForegroundRole(QPalette::WindowText);
    design::followAppearance(*categoryLabel_, [this] { tintCategoryLabel(); });
    row->addWidget(categoryLabel_, 1);
    auto* chevron =
        new SymbolView("chevron.down", DesignTokens::scaledTextSize(Model::kChevronPoints, model_->fontSize()),
                       DesignTokens::secondaryTextColor);
    row->addWidget(chevron);
    for (QWidget* part : std::initializer_list<QWidget*>{categoryLabel_, chevron}) {
        // Clicks pass through the label and chevron to the button, which opens its menu.
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // A button without text would size to its own hint, which is smaller than the row it contains.
    categoryButton_->setMinimumHeight(row->sizeHint().height());

    auto* menu = new QMenu(categoryButton_);
    menu->setObjectName("prompt-category-items");
    // Before the items: each is cut to fit with the menu's font.
    menu->setFont(controlFont());
    // A divider adds a separator, `none` clears the category, and `category` sets the item's
    // title, captured by value because `item` does not outlive the loop.
    for (const Model::CategoryItem& item : model_->categoryMenu()) {
        switch (item.kind) {
            case Model::CategoryItem::Kind::divider: menu->addSeparator(); break;
            case Model::CategoryItem::Kind::none:
                menu->addAction(menuItemText(*menu, item.title), this, [this] { model_->setCategory(std::nullopt); });
                break;
            case Model::CategoryItem::Kind::category:
                menu->addAction(menuItemText(*menu, item.title), this,
                                [this, name = item.title] { model_->setCategory(name); });
                break;
        }
    }
    categoryButton_->setMenu(menu);
    return categoryButton_;
}

QWidget* PromptEditorView::buildPlacementChoices() {
    auto* choices = new QWidget;
    choices->setObjectName("placement-picker");
    auto* column = new QVBoxLayout(choices);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // A `QButtonGroup` is exclusive by default, so checking one button unchecks the others, and
    // each of the two emits `toggled`.
    placementChoices_ = new QButtonGroup(choices);
    for (const PlacementChoice& choice : kPlacementChoices) {
        auto* button = new QRadioButton(choice.label);
        button->setObjectName(choice.identifier);
        button->setFont(controlFont());
        button->setChecked(choice.mode == model_->placementMode());
        connect(button, &QRadioButton::toggled, this, [this, mode = choice.mode](bool checked) {
            // Only the button being checked acts, and only for a different mode, so the unchecked
            // button and re-checking the current mode leave the model alone.
            if (checked && mode != model_->placementMode()) model_->setPlacementMode(mode);
        });
        placementChoices_->addButton(button);
        column->addWidget(button);
    }
    return choices;
}

QWidget* PromptEditorView::buildButtonRow() {
    auto* buttons = new QWidget;
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(kButtonRowPadding, kButtonRowPadding, kButtonRowPadding, kButtonRowPadding);
    row->setSpacing(12);

    auto* cancel = new QPushButton("Cancel");
    cancel->setObjectName("cancel-button");
    cancel->setFont(controlFont());
    // Without auto-default, Return in a field does not click Cancel or Save; saving from the
    // keyboard takes Ctrl+Return.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, [this] { model_->cancel(); });
    row->addWidget(cancel);

    // A refused save or paste: the reason, beside Save, in all the room between the buttons.
    // The row keeps room for two lines of it, shown or not, and takes no more: the fields
    // above have none to give.
    errorLabel_ = new TintedLabel(QString(), DesignTokens::redTextColor);
    errorLabel_->setObjectName("prompt-editor-error");
    errorLabel_->setFont(design::scaledFont(Model::kLabelPoints + 1, model_->fontSize()));
    errorLabel_->setWordWrap(true);
    errorLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The bounding rectangle of a two-line string in this font gives the height of two lines.
    errorLabel_->setFixedHeight(errorLabel_->fontMetrics().boundingRect(QRect(), 0, QStringLiteral("1\n2")).height());
    QSizePolicy keptWhenHidden = errorLabel_->sizePolicy();
    // The label keeps its room when hidden, so showing an error does not shift Save or resize the
    // row.
    keptWhenHidden.setRetainSizeWhenHidden(true);
    errorLabel_->setSizePolicy(keptWhenHidden);
    row->addWidget(errorLabel_, 1);

    saveButton_ = new QPushButton("Save");
    saveButton_->setObjectName("save-button");
    saveButton_->setFont(controlFont());
    saveButton_->setAutoDefault(false);
    design::setStyleSheetFollowingAppearance(*saveButton_, [] {
        const QColor accent = design::color(DesignTokens::accentFillColor);
        return QStringLiteral(
                   "QPushButton { color: white; background: %1; border: none; border-radius: 6px;"
                   " padding: 5px 18px; }"
                   "QPushButton:pressed { background: %2; }"
                   "QPushButton:disabled { color: %3; background: %4; }")
            .arg(design::styleSheetColor(accent), design::styleSheetColor(accent.darker(115)),
                 design::styleSheetColor(design::color(DesignTokens::tertiaryTextColor)),
                 design::styleSheetColor(design::withAlpha(Qt::gray, 0.2)));
    });
    // A click reaches the model only when Save is enabled. The shortcut checks this itself in
    // `saveIfEnabled`.
    connect(saveButton_, &QPushButton::clicked, this, [this] { model_->save(); });
    row->addWidget(saveButton_);
    return buttons;
}

void PromptEditorView::refresh() {
    saveButton_->setEnabled(model_->canSave());
    categoryLabel_->setFullText(qt(model_->categoryLabel()));
    tintCategoryLabel();
    // With no error, the label is emptied and hidden, still keeping its room.
    errorLabel_->setText(qt(model_->error().value_or("")));
    errorLabel_->setVisible(model_->error().has_value());
}

// A chosen category reads as a value, "Uncategorized" as a placeholder.
void PromptEditorView::tintCategoryLabel() {
    // The label draws with its `WindowText` role (set in `buildCategoryMenu`), so tinting that
    // palette entry recolours it.
    QPalette tinted = categoryLabel_->palette();
    tinted.setColor(QPalette::WindowText, design::color(model_->category() ? DesignTokens::primaryTextColor
                                                                           : DesignTokens::secondaryTextColor));
    categoryLabel_->setPalette(tinted);
}

// Ctrl+Return does what a click on Save would do, so nothing while Save is disabled, also
// when a disabled host disables it.
void PromptEditorView::saveIfEnabled() {
    if (saveButton_->isEnabled()) model_->save();
}

void PromptEditorView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show moves the focus, so showing the editor again keeps the field the user
    // was in.
    if (focusedOnce_) return;
    focusedOnce_ = true;
    titleField_->setFocus(Qt::OtherFocusReason);
    // Typing replaces the title a new prompt starts with.
    titleField_->selectAll();
}

void PromptEditorView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The background covers the whole view at every resize and stays beneath the fields and the
    // button row.
    background_->setGeometry(rect());
    background_->lower();
}

}  // namespace quorvel
