/*
 * Builds one quick-slot row and keeps it in step with the shared view model. The constructor wires
 * the prompt menu, the shortcut badge, the Set Key button and the recording field to model calls.
 * refresh() reads the model back and decides which of those widgets show and what they say. The
 * owner must call refresh() after model changes, because nothing else updates the row's texts. The
 * menu's actions are rebuilt each time it is about to open, so they follow the prompts available
 * at that moment.
 */
#include "settings/QuickSlotRow.h"

#include <QEnterEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "Design.h"
#include "ElidedLabel.h"
#include "MenuItemText.h"
#include "SymbolView.h"
#include "TintedLabel.h"
#include "foundation/ShortcutLabel.h"
#include "settings/QuickSlotsViewModel.h"
#include "settings/ShortcutFieldView.h"

namespace quorvel {

namespace {

using namespace DesignTokens;

constexpr int kBadgeSide = 32;
constexpr int kFieldWidth = 160;  // room for "Ctrl+Alt+Shift+9" beside the clear mark

// For example, prefix "quick-slot-row" and slot 3 give "quick-slot-row-3", so children of
// different rows carry distinct object names.
QString identifier(const char* prefix, int slot) { return QString("%1-%2").arg(prefix).arg(slot); }

// The labels sit inside a styled button, whose style sheet would override a palette colour.
QString textColor(const QColor& color) { return "color: " + design::styleSheetColor(color) + ";"; }

// The menu of prompts. Opened from the keyboard it highlights nothing, and QMenu would
// take Return as a call to highlight the first prompt, which the next key could then
// choose: Return with nothing highlighted closes the menu instead.
class PromptMenu final : public QMenu {
public:
    using QMenu::QMenu;

protected:
    // Enter is treated like Return. Either key with an action highlighted, and every other key,
    // goes to QMenu unchanged.
    void keyPressEvent(QKeyEvent* event) override {
        const bool returnKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (returnKey && !activeAction()) {
            close();
            return;
        }
        QMenu::keyPressEvent(event);
    }
};

}  // namespace

// The slot number on a rounded square: accent-filled while a prompt holds the slot.
class QuickSlotRow::Badge final : public QWidget {
public:
    // A fixed 32-pixel square, whatever the layout offers.
    Badge(int slot, QWidget* parent) : QWidget(parent), slot_(slot) { setFixedSize(kBadgeSide, kBadgeSide); }

    // Repaints on every call, even when the value is unchanged.
    void setAssigned(bool assigned) {
        assigned_ = assigned;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Assigned slots get the accent fill with a white number; empty slots get a 20% grey with
        // the primary text colour.
        painter.setBrush(assigned_ ? design::color(accentFillColor) : design::withAlpha(QColor(128, 128, 128), 0.20));
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
        painter.setFont(design::font(16, FontWeight::semibold));
        painter.setPen(assigned_ ? QColor(Qt::white) : design::color(primaryTextColor));
        painter.drawText(rect(), Qt::AlignCenter, QString::number(slot_));
    }

private:
    int slot_;
    bool assigned_ = false;
};

QuickSlotRow::QuickSlotRow(int slot, QuickSlotsViewModel& model, ShortcutRecorder::Ports recorder, QWidget* parent)
    : QWidget(parent), slot_(slot), model_(model) {
    setObjectName(identifier("quick-slot-row", slot));
    setAttribute(Qt::WA_Hover);

    badge_ = new Badge(slot, this);

    menuButton_ = new QPushButton(this);
    menuButton_->setObjectName(identifier("quick-slot-menu-button", slot));
    menuButton_->setFlat(true);
    menuButton_->setToolTip(QuickSlotsViewModel::kMenuHelp);
    menuButton_->setCursor(Qt::PointingHandCursor);
    menuButton_->setStyleSheet("QPushButton { border: none; background: transparent; text-align: left; }");
    // One line each, cut with "…" before the chevron.
    title_ = new ElidedLabel(menuButton_);
    title_->setFont(design::font(13, FontWeight::medium));
    subtitle_ = new ElidedLabel(menuButton_);
    subtitle_->setFont(design::font(TextStyle::caption));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(design::pixels(2));
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    auto* label = new QHBoxLayout(menuButton_);
    label->setContentsMargins(0, 0, 0, 0);
    label->addLayout(texts, 1);
    label->addWidget(new SymbolView("chevron.up.chevron.down", textStyleMetrics(TextStyle::caption).points,
                                    secondaryTextColor, menuButton_));
    // The labels let mouse events pass through, so a click anywhere on the texts reaches the
    // button and opens the menu.
    for (QLabel* text : {title_, subtitle_}) text->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Both label heights plus the 2-pixel spacing, so the layout cannot squeeze either line.
    menuButton_->setMinimumHeight(title_->sizeHint().height() + subtitle_->sizeHint().height() + design::pixels(2));

    menu_ = new PromptMenu(this);
    menu_->setObjectName(identifier("quick-slot-menu", slot));
    // fillMenu() runs on each opening, before the menu is shown.
    connect(menu_, &QMenu::aboutToShow, this, &QuickSlotRow::fillMenu);
    connect(menuButton_, &QPushButton::clicked, this,
            [this] { menu_->popup(menuButton_->mapToGlobal(QPoint(0, menuButton_->height()))); });

    shortcutBadge_ = new QPushButton(this);
    shortcutBadge_->setObjectName(identifier("quick-slot-shortcut", slot));
    shortcutBadge_->setToolTip(QuickSlotsViewModel::kEditShortcutHelp);
    shortcutBadge_->setCursor(Qt::PointingHandCursor);
    QFont mono = design::font(11);
    mono.setFamilies({"DejaVu Sans Mono", "monospace"});
    mono.setStyleHint(QFont::Monospace);
    shortcutBadge_->setFont(mono);
    // A grey pill, 15% alpha, behind the shortcut's label.
    shortcutBadge_->setStyleSheet("QPushButton { border: none; border-radius: 4px; padding: 4px 10px; background: " +
                                  design::styleSheetColor(design::withAlpha(QColor(128, 128, 128), 0.15)) + "; }");
    setKey_ = new QPushButton(QuickSlotsViewModel::kSetKey, this);
    setKey_->setObjectName(identifier("quick-slot-set-key", slot));
    setKey_->setFlat(true);
    setKey_->setCursor(Qt::PointingHandCursor);
    setKey_->setFont(design::font(TextStyle::caption));
    setKey_->setStyleSheet("QPushButton { border: none; background: transparent; color: " +
                           design::styleSheetColor(design::color(secondaryTextColor)) + "; }");
    // The row shows its field, idle: a click on it, or Space, records. The field takes the
    // focus from the button, which goes away, as the press came: with the keyboard's ring
    // after Space or Return, without one after a click.
    for (QPushButton* edit : {shortcutBadge_, setKey_}) {
        // pressed fires before clicked, so the flag is set by the time the click handler reads it.
        // A Space press holds no mouse button, so the flag ends up false.
        connect(edit, &QPushButton::pressed, this,
                [this] { pressedByMouse_ = QGuiApplication::mouseButtons() != Qt::NoButton; });
        connect(edit, &QPushButton::clicked, this, [this] {
            // field_ is created further down in this constructor. The handler uses it only when
            // clicked, after construction is done.
            model_.startEditing(slot_);
            field_->setFocus(pressedByMouse_ ? Qt::MouseFocusReason : Qt::ShortcutFocusReason);
        });
    }
    // The field hands each recorded or cleared chord to the model for this slot.
    field_ = new ShortcutFieldView(
        recorder,
        // A refused chord keeps the row recording, with the stored one shown.
        [this](const std::optional<KeyboardShortcut>& shortcut) { model_.writeSlotShortcut(slot_, shortcut); }, this);
    field_->setObjectName(identifier("quick-slot-shortcut-field", slot));
    field_->setAccessibleName(QString("Quick slot %1 shortcut").arg(slot));
    // 160 by 22 pixels, whether idle or recording.
    field_->setFixedSize(kFieldWidth, 22);

    hint_ = new TintedLabel(QuickSlotsViewModel::kModifierRequiredHint, orangeTextColor, this);
    hint_->setObjectName(identifier("quick-slot-hint", slot));
    hint_->setFont(design::font(TextStyle::caption));

    auto* row = new QHBoxLayout;
    row->setSpacing(design::pixels(12));
    row->addWidget(badge_);
    row->addWidget(menuButton_, 1);
    row->addWidget(shortcutBadge_);
    row->addWidget(setKey_);
    row->addWidget(field_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(design::pixels(12), design::pixels(10), design::pixels(12), design::pixels(10));
    column->setSpacing(design::pixels(4));
    column->addLayout(row);
    // The hint sits under the row, right-aligned under the field; refresh() decides whether it
    // shows.
    column->addWidget(hint_, 0, Qt::AlignRight);
}

void QuickSlotRow::refresh() {
    // Every branch sets both the font and the style sheet. A row can switch between assigned and
    // empty, and each branch must undo what the other one set.
    const std::optional<Prompt> assigned = model_.assignedPrompt(slot_);
    badge_->setAssigned(assigned.has_value());
    if (assigned) {
        title_->setFullText(QString::fromStdString(assigned->title));
        title_->setFont(design::font(13, FontWeight::medium));
        title_->setStyleSheet({});
        subtitle_->setFullText(QString::fromStdString(assigned->firstLine()));
        subtitle_->setStyleSheet(textColor(design::color(secondaryTextColor)));
    } else {
        title_->setFullText(QuickSlotsViewModel::kChoosePrompt);
        title_->setFont(design::font(13));
        title_->setStyleSheet(textColor(design::color(secondaryTextColor)));
        subtitle_->setFullText(QuickSlotsViewModel::kClickToAssign);
        subtitle_->setStyleSheet(textColor(design::withAlpha(design::color(secondaryTextColor), 0.7)));
    }

    const std::optional<KeyboardShortcut> shortcut = model_.readSlotShortcut(slot_);
    const bool editing = model_.editingSlot() == slot_;
    // Text is set only when a shortcut exists. Without one the badge is hidden on the next line,
    // so its old text never shows.
    if (shortcut) shortcutBadge_->setText(QString::fromStdString(shortcutLabel(*shortcut)));
    // Exactly one of the three shows: the field while this slot is editing; otherwise the badge if
    // a shortcut is stored; otherwise Set Key.
    shortcutBadge_->setVisible(!editing && shortcut);
    setKey_->setVisible(!editing && !shortcut);
    // The field always gets the stored shortcut, so what it shows starts from the stored chord.
    field_->setValues(shortcut, false, QuickSlotsViewModel::kShortcutPlaceholder);
    field_->setVisible(editing);
    // The hint and the field's tooltip show only while this row is editing and the model has a
    // hint to give.
    const bool refused = editing && !model_.editingHint().empty();
    hint_->setVisible(refused);
    field_->setToolTip(refused ? QString::fromStdString(model_.editingHint()) : QString());
}

void QuickSlotRow::fillMenu() {
    // Removes the actions from the previous opening before adding the current ones.
    menu_->clear();
    // Clear is offered only when a prompt is assigned, with a separator below it.
    if (model_.assignedPrompt(slot_)) {
        QAction* clear = menu_->addAction(QuickSlotsViewModel::kClearSlot);
        clear->setObjectName("clear-slot");
        connect(clear, &QAction::triggered, this, [this] { model_.clearSlot(slot_); });
        menu_->addSeparator();
    }
    const std::vector<Prompt> available = model_.availablePrompts(slot_);
    // With nothing to choose, a single disabled item explains why, and no prompt actions are
    // added.
    if (available.empty()) {
        menu_->addAction(QuickSlotsViewModel::kNoPromptsAvailable)->setEnabled(false);
        return;
    }
    for (const Prompt& prompt : available) {
        // The tags stand in the menu's second column.
        QString text = menuItemText(*menu_, prompt.title);
        const std::string tags = QuickSlotsViewModel::tagLine(prompt);
        // QMenu draws the text after a tab in its right-hand column.
        if (!tags.empty()) text += '\t' + QString::fromStdString(tags);
        QAction* choose = menu_->addAction(text);
        choose->setObjectName(QString::fromStdString("prompt-" + prompt.id()));
        // The prompt is captured by value, so each action keeps its own copy after the local
        // vector is gone.
        connect(choose, &QAction::triggered, this, [this, prompt] { model_.assignPrompt(slot_, prompt); });
    }
}

// The flag and the repaint drive the hover wash in paintEvent().
void QuickSlotRow::enterEvent(QEnterEvent* event) {
    hovering_ = true;
    update();
    QWidget::enterEvent(event);
}

void QuickSlotRow::leaveEvent(QEvent* event) {
    hovering_ = false;
    update();
    QWidget::leaveEvent(event);
}

void QuickSlotRow::paintEvent(QPaintEvent*) {
    // Paints only while hovered: a 5% grey wash over the whole row, under its child widgets.
    if (!hovering_) return;
    QPainter(this).fillRect(rect(), design::withAlpha(QColor(128, 128, 128), 0.05));
}

}  // namespace quorvel
