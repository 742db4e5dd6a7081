/*
 * Lays out the Organization tab (category sidebar, palette sort-mode bar, toolbar, prompt table)
 * and keeps it in step with an OrganizationTabModel. Every control hands its action to a model
 * method; the model's `changed` signal runs refresh(), which redraws each part from the model and
 * opens or closes the category sheets, the delete alert and the editor sheet to match the model's
 * flags. The sidebar is torn down and rebuilt only when the category list or the selection differs
 * from what was last shown. Sheets live in QPointer members: one is created when its model flag
 * turns on and closed when it turns off.
 */
#include "OrganizationSettingsTab.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "CategorySheet.h"
#include "Design.h"
#include "LiteralLabel.h"
#include "PromptEditorSheet.h"
#include "PromptTableModel.h"
#include "PromptTableView.h"
#include "QtAlerts.h"
#include "SymbolCatalogue.h"
#include "common/LineBreaks.h"
#include "organization/OrganizationTabModel.h"

namespace quorvel {
namespace {

// Used both as the sidebar's fixed width and in showEntryTitle's room for a title, so the two stay
// in step.
constexpr int kSidebarWidth = 200;
// Applied on all four sides of the entry list; showEntryTitle subtracts it twice, for the left and
// right margins.
constexpr int kEntryListMargin = 8;
constexpr double kEntryPoints = 13;

QString qt(const std::string& text) { return QString::fromStdString(text); }

QColor tone(const DesignTokens::DynamicColor& color) { return design::color(color); }

// Shows `title` on a sidebar entry on one line, cut with "…" where it would reach past the
// sidebar beside a vertical scroll bar.
void showEntryTitle(QPushButton& entry, const QString& title) {
    const QString line = qt(oneLinePreview(title.toStdString()));
    entry.setText(literalLabel(line));
    // The room left for a whole entry, e.g. 200 - 2*8 - a 15 px scroll bar = 169 px, reserved even
    // when no scroll bar shows.
    const int room = kSidebarWidth - 2 * kEntryListMargin - entry.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Measured on the whole button (icon and padding included), so the overflow is exactly how
    // much the text must shrink.
    const int overflow = entry.sizeHint().width() - room;
    // An exact fit (overflow 0) keeps the full title.
    if (overflow <= 0) return;
    const QFontMetrics metrics = entry.fontMetrics();
    // Elides to the text's own advance minus the overflow: e.g. a 150 px title on a button 21 px
    // too wide is cut to fit 129 px.
    entry.setText(literalLabel(metrics.elidedText(line, Qt::ElideRight, metrics.horizontalAdvance(line) - overflow)));
}

// A one-pixel line across the whole width, or (vertical) down the whole height.
QFrame* divider(Qt::Orientation orientation) {
    QFrame* line = design::divider(orientation, tone(DesignTokens::separatorColor));
    // The vertical line is given an unbounded maximum and a zero minimum height, so the row's
    // layout can stretch it down the full height.
    if (orientation == Qt::Vertical) {
        line->setMaximumHeight(QWIDGETSIZE_MAX);
        line->setMinimumHeight(0);
    }
    return line;
}

// A bar of the main area, padded 12 left and right and 6 above and below, on the window
// background at `opacity`.
QWidget* bar(const QString& objectName, double opacity, QWidget* parent) {
    auto* widget = new QWidget(parent);
    widget->setObjectName(objectName);
    // Without this attribute a plain QWidget would not paint the style-sheet background set next.
    widget->setAttribute(Qt::WA_StyledBackground);
    // The colour is taken from the palette once, when the bar is built; later palette changes do
    // not reach it.
    widget->setStyleSheet(QStringLiteral("#%1 { background: %2; }")
                              .arg(objectName, design::styleSheetColor(design::withAlpha(
                                                   widget->palette().color(QPalette::Window), opacity))));
    // Callers fetch this layout with a static_cast to QHBoxLayout, so it has to stay a horizontal
    // box layout.
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(12, 6, 12, 6);
    return widget;
}

QToolButton* symbolButton(const QString& symbol, const QString& objectName, const QString& toolTip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(symbols::icon(symbol));
    button->setToolTip(toolTip);
    // Auto-raise keeps the button flat until hovered.
    button->setAutoRaise(true);
    return button;
}

// A segment of the palette's sort-mode control. Its style sheet draws no focus, so the
// segment rings itself where the keyboard put the focus, in the text colour, which stands
// out on the accent fill of the chosen segment and on the bar alike.
class SortModeSegment final : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent* event) override {
        QToolButton::paintEvent(event);
        // WA_KeyboardFocusChange is set on the window when focus last moved by keyboard, so a
        // mouse click leaves no ring.
        if (!hasFocus() || !window()->testAttribute(Qt::WA_KeyboardFocusChange)) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(tone(DesignTokens::primaryTextColor), 2));
        // A 2 px ring inset 3 px from each edge, with 3 px rounded corners.
        painter.drawRoundedRect(QRectF(rect()).adjusted(3, 3, -3, -3), 3, 3);
    }
};

QPushButton* smallButton(const QString& title, const QString& objectName, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setObjectName(objectName);
    button->setFont(design::font(DesignTokens::TextStyle::subheadline));
    return button;
}

// Closes a sheet or alert that the model no longer shows.
template <typename Sheet>
void closeSheet(QPointer<Sheet>& sheet) {
    // A sheet never shown, or already deleted, leaves nothing to do.
    if (!sheet) return;
    sheet->hide();
    // Deletion waits for the event loop, so a sheet that is closed from inside one of its own
    // handlers is not destroyed while that handler runs.
    sheet->deleteLater();
    // Cleared at once rather than when the deferred deletion happens, so a later sync that sees
    // the model showing the sheet again builds a new one.
    sheet = nullptr;
}

QLabel* captionLabel(const QString& text, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(design::font(DesignTokens::TextStyle::caption));
    // The colour goes through the palette's WindowText role rather than a style sheet.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

}  // namespace

OrganizationSettingsTab::OrganizationSettingsTab(PromptStore& store, MainLoop& loop, const Clock& clock,
                                                 UuidSource& uuids, std::function<FontSize()> fontSize, QWidget* parent)
    : QWidget(parent),
      model_(std::make_unique<OrganizationTabModel>(store, loop, clock, uuids)),
      uuids_(uuids),
      fontSize_(std::move(fontSize)) {
    setObjectName("organization-tab");
    // Lets a click on the tab's bare background give it the focus, where keyPressEvent can see
    // Return.
    setFocusPolicy(Qt::ClickFocus);

    // Tab and Shift+Tab follow the order in which the controls are made: the reading order.
    QWidget* sidebar = buildSidebar();
    auto* main = new QWidget(this);
    auto* column = new QVBoxLayout(main);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildSortModeBar());
    column->addWidget(divider(Qt::Horizontal));
    column->addWidget(buildToolbar());
    column->addWidget(divider(Qt::Horizontal));
    // The table comes after the toolbar so it follows it in the focus chain, and it must exist
    // before the first refresh() below.
    tableModel_ = new PromptTableModel(*model_, this);
    table_ = new PromptTableView(*model_, *tableModel_, this);
    column->addWidget(table_, 1);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(sidebar);
    row->addWidget(divider(Qt::Vertical));
    row->addWidget(main, 1);

    // The returned Connection is kept as a member for as long as the tab lives.
    modelChanges_ = model_->changed.connect([this] { refresh(); });
    // shownSelection_ starts empty, so this first pass always builds the sidebar entries.
    refresh();
}

OrganizationSettingsTab::~OrganizationSettingsTab() = default;

QWidget* OrganizationSettingsTab::buildSidebar() {
    auto* sidebar = new QWidget(this);
    sidebar->setObjectName("organization-sidebar");
    sidebar->setFixedWidth(kSidebarWidth);
    sidebar->setAttribute(Qt::WA_StyledBackground);
    sidebar->setStyleSheet(QStringLiteral("#organization-sidebar { background: %1; }")
                               .arg(design::styleSheetColor(tone(DesignTokens::controlBackgroundColor))));

    // Made without a parent: setWidget below reparents it into the scroll area.
    auto* list = new QWidget;
    list->setObjectName("organization-sidebar-list");
    entries_ = new QVBoxLayout(list);
    entries_->setContentsMargins(kEntryListMargin, kEntryListMargin, kEntryListMargin, kEntryListMargin);
    entries_->setSpacing(2);
    auto* scroll = new QScrollArea(sidebar);
    sidebarScroll_ = scroll;
    scroll->setWidget(list);
    // The list takes the scroll area's width; long titles are elided by showEntryTitle, not
    // scrolled sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The entries take the focus, not the area around them.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet("QScrollArea, #organization-sidebar-list { background: transparent; }");
    // The arrow keys move the focus from entry to entry.
    entryGroup_ = new QButtonGroup(sidebar);
    // Non-exclusive because the group only gathers the entries; the selection itself lives in the
    // model and is shown by colour.
    entryGroup_->setExclusive(false);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(8, 8, 8, 8);
    auto* add = symbolButton("plus", "add-category-button", tr("Add Category"), sidebar);
    renameButton_ = symbolButton("pencil", "rename-category-button", tr("Rename Category"), sidebar);
    deleteButton_ = symbolButton("trash", "delete-category-button", tr("Delete Category"), sidebar);
    // These three buttons call the model with no category name, unlike the entry context menu,
    // which passes the entry's name.
    connect(add, &QToolButton::clicked, this, [this] { model_->openAddCategory(); });
    connect(renameButton_, &QToolButton::clicked, this, [this] { model_->openRenameCategory(); });
    connect(deleteButton_, &QToolButton::clicked, this, [this] { model_->requestDeleteCategory(); });
    bottom->addWidget(add);
    bottom->addWidget(renameButton_);
    bottom->addWidget(deleteButton_);
    bottom->addStretch();

    auto* layout = new QVBoxLayout(sidebar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(scroll, 1);
    layout->addLayout(bottom);
    return sidebar;
}

QPushButton* OrganizationSettingsTab::sidebarEntry(const QString& title, const QString& symbol,
                                                   const QString& objectName, std::optional<std::string> entry) {
    // All Prompts passes nullopt and Uncategorized passes kUncategorizedEntry, so each entry
    // compares against the model's selection its own way.
    const bool selected = model_->selectedCategory() == entry;
    const QColor color = selected ? tone(DesignTokens::accentTextColor) : tone(DesignTokens::primaryTextColor);
    auto* button = new QPushButton(symbols::icon(symbol, color), QString());
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(design::font(kEntryPoints));
    // Read by refreshSidebar to find which new entry should take over the focus.
    button->setProperty("selectedEntry", selected);
    button->setStyleSheet(
        QStringLiteral("QPushButton { text-align: left; border: none; padding: 5px 6px; color: %1; }"
                       "QPushButton:hover { background: %2; border-radius: 5px; }")
            .arg(design::styleSheetColor(color), design::styleSheetColor(tone(DesignTokens::separatorColor))));
    showEntryTitle(*button, title);
    // The entry key is captured by value, so the handler needs nothing from the layout that may be
    // rebuilt.
    connect(button, &QPushButton::clicked, this, [this, entry] { model_->selectCategory(entry); });
    entryGroup_->addButton(button);
    // The tab's eventFilter scrolls the entry into view when it gains focus.
    button->installEventFilter(this);
    return button;
}

// Only entry buttons install this filter, so the cast holds; the event is never consumed.
bool OrganizationSettingsTab::eventFilter(QObject* watched, QEvent* event) {
    // An entry reached with the arrow keys scrolls into view, as one reached with Tab does.
    if (event->type() == QEvent::FocusIn) sidebarScroll_->ensureWidgetVisible(static_cast<QWidget*>(watched));
    return QWidget::eventFilter(watched, event);
}

void OrganizationSettingsTab::refreshSidebar() {
    const std::vector<std::string>& categories = model_->categories();
    // shownSelection_ wraps the selection in a second optional so its empty initial state never
    // equals any selection, not even nullopt for All Prompts.
    if (shownSelection_ == model_->selectedCategory() && shownCategories_ == categories) return;
    shownSelection_ = model_->selectedCategory();
    shownCategories_ = categories;

    // The new entries take over the keyboard focus from the old ones: the chosen entry has it.
    const auto* focus = qobject_cast<QAbstractButton*>(window()->focusWidget());
    const bool entryHadFocus = focus && focus->group() == entryGroup_;
    // The stretch item has no widget, so deleting its null widget does nothing; every item is
    // freed.
    while (QLayoutItem* item = entries_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    entries_->addWidget(sidebarEntry(tr("All Prompts"), "tray.2", "all-prompts-entry", std::nullopt));
    entries_->addWidget(
        sidebarEntry(tr("Uncategorized"), "folder", "uncategorized-entry", std::string(kUncategorizedEntry)));
    // Parentless until the layout adopts it.
    auto* heading = captionLabel(tr("Categories"), tone(DesignTokens::secondaryTextColor), nullptr);
    heading->setContentsMargins(6, 10, 0, 2);
    entries_->addWidget(heading);
    for (const std::string& name : categories) {
        // The object name embeds the category name as is.
        QPushButton* entry = sidebarEntry(qt(name), "folder.fill", qt("category-entry-" + name), name);
        entry->setContextMenuPolicy(Qt::CustomContextMenu);
        // Capturing the entry pointer is sound here because only that entry emits the request; the
        // menu actions capture the name instead.
        connect(entry, &QPushButton::customContextMenuRequested, this, [this, entry, name](const QPoint& at) {
            // The menu belongs to the tab: the entry may be rebuilt while it is open.
            auto* menu = new QMenu(this);
            menu->setObjectName("category-entry-menu");
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->addAction(tr("Rename..."), this, [this, name] { model_->openRenameCategory(name); });
            menu->addAction(tr("Delete"), this, [this, name] { model_->requestDeleteCategory(name); });
            menu->popup(entry->mapToGlobal(at));
        });
        entries_->addWidget(entry);
    }
    // The stretch keeps the entries packed at the top of the list.
    entries_->addStretch();

    // New widgets join the end of the focus chain; the entries belong before the bottom bar.
    QWidget* previous = this;
    // Deleted entries have already left the group, so this loops over the new entries alone, in
    // the order they were added.
    for (QAbstractButton* entry : entryGroup_->buttons()) {
        QWidget::setTabOrder(previous, entry);
        previous = entry;
        // Focus moves only if an entry had it before, and only onto the selected entry.
        if (entryHadFocus && entry->property("selectedEntry").toBool()) {
            entry->show();  // now rather than with the layout: a hidden widget takes no focus
            entry->setFocus();
        }
    }

    // Rename and Delete appear only while a real category, not All Prompts or Uncategorized, is
    // selected.
    renameButton_->setVisible(model_->isRealCategorySelected());
    deleteButton_->setVisible(model_->isRealCategorySelected());
}

QWidget* OrganizationSettingsTab::buildSortModeBar() {
    QWidget* sortBar = bar("palette-sort-mode-bar", 0.5, this);
    auto* layout = static_cast<QHBoxLayout*>(sortBar->layout());
    layout->addWidget(captionLabel(tr("Palette Sort Mode:"), tone(DesignTokens::primaryTextColor), sortBar));

    auto* segments = new QWidget(sortBar);
    segments->setObjectName("palette-sort-mode-picker");
    // The two Expanding segments share the 150 px equally.
    segments->setFixedWidth(150);
    auto* segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    // Captures by reference the locals `segments` and `segmentRow`, so it is only used within this
    // function.
    const auto segment = [&](const QString& title, const QString& symbol, const QString& objectName,
                             PaletteSortMode mode) {
        auto* button = new SortModeSegment(segments);
        button->setObjectName(objectName);
        button->setText(title);
        button->setIcon(symbols::icon(symbol));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setCheckable(true);
        // One choice at a time; the arrow keys move to the other one and choose it.
        button->setAutoExclusive(true);
        button->setFont(design::font(DesignTokens::TextStyle::subheadline));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // clicked, not toggled, so refresh() calling setChecked does not write the mode back to
        // the model.
        connect(button, &QToolButton::clicked, this, [this, mode] { model_->setPaletteSortMode(mode); });
        // The chosen segment's symbol is white like its title.
        connect(button, &QToolButton::toggled, button, [button, symbol](bool checked) {
            button->setIcon(symbols::icon(symbol, checked ? std::optional<QColor>(Qt::white) : std::nullopt));
        });
        segmentRow->addWidget(button);
        return button;
    };
    smartButton_ = segment(tr("Smart"), "sparkles", "palette-sort-smart", PaletteSortMode::smart);
    manualButton_ = segment(tr("Manual"), "list.number", "palette-sort-manual", PaletteSortMode::manual);
    const QColor accent = tone(DesignTokens::accentFillColor);
    // The Manual segment drops its left border so the edge it shares with Smart is drawn once, and
    // the radii round only the outer corners.
    segments->setStyleSheet(
        QStringLiteral("QToolButton { border: 1px solid %1; padding: 2px 6px; }"
                       "QToolButton:checked { background: %2; color: white; }"
                       "#palette-sort-smart { border-top-left-radius: 5px; "
                       "border-bottom-left-radius: 5px; }"
                       "#palette-sort-manual { border-top-right-radius: 5px; "
                       "border-bottom-right-radius: 5px; border-left: none; }")
            .arg(design::styleSheetColor(tone(DesignTokens::tertiaryTextColor)), design::styleSheetColor(accent)));
    layout->addWidget(segments);

    sortModeDescription_ = captionLabel({}, tone(DesignTokens::secondaryTextColor), sortBar);
    sortModeDescription_->setObjectName("palette-sort-mode-description");
    layout->addWidget(sortModeDescription_);
    layout->addStretch();
    return sortBar;
}

QWidget* OrganizationSettingsTab::buildToolbar() {
    QWidget* toolbar = bar("organization-toolbar", 1.0, this);
    auto* layout = static_cast<QHBoxLayout*>(toolbar->layout());

    bulkActions_ = new QWidget(toolbar);
    auto* bulk = new QHBoxLayout(bulkActions_);
    bulk->setContentsMargins(0, 0, 0, 0);
    // "Move to..." has no action of its own.
    bulk->addWidget(smallButton(tr("Move to..."), "move-to-button", bulkActions_));
    archiveButton_ = smallButton(tr("Archive"), "archive-button", bulkActions_);
    connect(archiveButton_, &QPushButton::clicked, this, [this] { model_->archiveOrUnarchiveSelected(); });
    bulk->addWidget(archiveButton_);
    auto* remove = smallButton(tr("Delete"), "delete-selected-button", bulkActions_);
    remove->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; }").arg(design::styleSheetColor(tone(DesignTokens::redTextColor))));
    connect(remove, &QPushButton::clicked, this, [this] { model_->deleteSelected(); });
    bulk->addWidget(remove);
    selectedCount_ = captionLabel({}, tone(DesignTokens::secondaryTextColor), bulkActions_);
    selectedCount_->setObjectName("selected-count-label");
    bulk->addWidget(selectedCount_);
    layout->addWidget(bulkActions_);
    // The stretch pushes New Prompt, Show Archived and the sort picker to the right end.
    layout->addStretch();

    auto* newPrompt = smallButton(tr("New Prompt"), "new-prompt-button", toolbar);
    newPrompt->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 5px; "
                       "padding: 3px 10px; }")
            .arg(design::styleSheetColor(tone(DesignTokens::accentFillColor))));
    connect(newPrompt, &QPushButton::clicked, this, [this] { model_->newPrompt(); });
    layout->addWidget(newPrompt);
    layout->addSpacing(12);

    showArchived_ = new QCheckBox(tr("Show Archived"), toolbar);
    showArchived_->setObjectName("show-archived-checkbox");
    showArchived_->setFont(design::font(DesignTokens::TextStyle::subheadline));
    connect(showArchived_, &QCheckBox::toggled, this, [this](bool on) { model_->setShowArchived(on); });
    layout->addWidget(showArchived_);

    auto* sortLabel = new QLabel(tr("Sort by"), toolbar);
    sortLabel->setFont(design::font(DesignTokens::TextStyle::subheadline));
    layout->addWidget(sortLabel);
    sortOrder_ = new QComboBox(toolbar);
    sortOrder_->setObjectName("sort-order-picker");
    sortOrder_->setFont(design::font(DesignTokens::TextStyle::subheadline));
    for (const OrganizationSortOrder order : kAllOrganizationSortOrders) {
        // Each item carries its enum value as data, which the activated handler converts back.
        sortOrder_->addItem(qt(std::string(displayText(order))), static_cast<int>(order));
    }
    // activated fires for user choices only, so setCurrentIndex in refreshToolbar does not call
    // the model back.
    connect(sortOrder_, &QComboBox::activated, this, [this](int index) {
        model_->setSortOrder(static_cast<OrganizationSortOrder>(sortOrder_->itemData(index).toInt()));
    });
    layout->addWidget(sortOrder_);
    return toolbar;
}

void OrganizationSettingsTab::refresh() {
    refreshSidebar();
    // The two segments are set explicitly from the model, not left to auto-exclusivity.
    const bool smart = model_->paletteSortMode() == PaletteSortMode::smart;
    smartButton_->setChecked(smart);
    manualButton_->setChecked(!smart);
    sortModeDescription_->setText(qt(model_->paletteSortModeDescription()));
    refreshToolbar();
    refreshTable();
    // Sheets are synced last, after every other part has been redrawn from the model.
    syncSheets();
}

void OrganizationSettingsTab::refreshToolbar() {
    // The ticked-prompt actions hide entirely when none are ticked.
    bulkActions_->setVisible(model_->selectedCount() > 0);
    archiveButton_->setText(qt(model_->archiveButtonTitle()));
    selectedCount_->setText(qt(model_->selectedCountText()));
    showArchived_->setChecked(model_->filter().showArchived);
    // Uses the enum value as the combo index, which matches only while kAllOrganizationSortOrders
    // lists the orders in enum order.
    sortOrder_->setCurrentIndex(static_cast<int>(model_->filter().sortOrder));
}

void OrganizationSettingsTab::refreshTable() {
    // The table model is refreshed inside keepingScrollPosition, and showCurrentPrompt runs
    // afterwards.
    table_->keepingScrollPosition([this] { tableModel_->refresh(); });
    table_->showCurrentPrompt();
}

void OrganizationSettingsTab::syncSheets() {
    // The add and rename sheets share one builder; the last argument picks the texts and handlers.
    syncCategorySheet(addSheet_, model_->isShowingAddCategory(), true);
    syncCategorySheet(renameSheet_, model_->isShowingRenameCategory(), false);
    syncDeleteAlert();
    syncEditorSheet();
}

void OrganizationSettingsTab::syncEditorSheet() {
    const std::optional<Prompt>& editing = model_->editingPrompt();
    // Returning the void call is just an early exit after closing.
    if (!editing) return closeSheet(editorSheet_);
    // An open editor is left alone; later changes to editingPrompt do not rebuild it.
    if (editorSheet_) return;
    editorSheet_ = new PromptEditorSheet(
        *editing, model_->categories(), fontSize_(), uuids_,
        [this](const Prompt& prompt) { return model_->saveEditedPrompt(prompt); }, [this] { model_->cancelEditing(); },
        this);
    stackAlert(*editorSheet_, this);
    editorSheet_->open();
}

void OrganizationSettingsTab::syncCategorySheet(QPointer<CategorySheet>& sheet, bool showing, bool adding) {
    if (!showing) return closeSheet(sheet);
    // A sheet already open stays as it is, keeping what the user has typed.
    if (sheet) return;
    CategorySheet::Handlers handlers;
    // Each handler writes to the model's own add or rename state, and the field starts from the
    // name the model already holds.
    if (adding) {
        handlers = {[this](const QString& text) { model_->setNewCategoryName(text.toStdString()); },
                    [this] { model_->addCategory(); }, [this] { model_->cancelAddCategory(); }};
        sheet = new CategorySheet({"add-category-sheet", tr("Add Category"), tr("Category Name"), tr("Add")},
                                  qt(model_->newCategoryName()), std::move(handlers), this);
    } else {
        handlers = {[this](const QString& text) { model_->setRenameCategoryName(text.toStdString()); },
                    [this] { model_->renameCategory(); }, [this] { model_->cancelRenameCategory(); }};
        sheet = new CategorySheet({"rename-category-sheet", tr("Rename Category"), tr("New Name"), tr("Rename")},
                                  qt(model_->renameCategoryName()), std::move(handlers), this);
    }
    stackAlert(*sheet, this);
    sheet->open();
}

void OrganizationSettingsTab::syncDeleteAlert() {
    if (!model_->isShowingDeleteConfirmation()) return closeSheet(deleteAlert_);
    // One alert per confirmation; its message is fixed when it is built.
    if (deleteAlert_) return;
    auto* alert = new QMessageBox(this);
    alert->setObjectName("delete-category-alert");
    alert->setWindowModality(Qt::WindowModal);
    alert->setIcon(QMessageBox::Warning);
    alert->setWindowTitle(tr("Delete Category"));
    alert->setText(tr("Delete Category"));
    alert->setInformativeText(qt(model_->deleteCategoryMessage()));
    QPushButton* cancel = alert->addButton(tr("Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName("delete-category-cancel-button");
    QPushButton* confirm = alert->addButton(tr("Delete"), QMessageBox::DestructiveRole);
    confirm->setObjectName("delete-category-confirm-button");
    keepKeysOffDestructiveButton(*alert, *confirm, *cancel);
    fitAlertToText(*alert);
    // Every way out ends here: a button, Escape, the title bar's close button or Alt+F4.
    connect(alert, &QMessageBox::finished, this, [this, alert, confirm] {
        if (alert->clickedButton() == confirm) {
            model_->confirmDeleteCategory();
        } else {
            model_->cancelDeleteCategory();
        }
    });
    // Stored before open(), so a sync during the alert's life finds it and does not build a second
    // one.
    deleteAlert_ = alert;
    stackAlert(*alert, this);
    alert->open();
}

void OrganizationSettingsTab::keyPressEvent(QKeyEvent* event) {
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Keypad Enter carries KeypadModifier, so that bit is masked off; any other modifier, such as
    // Ctrl, skips the model.
    if (isReturn && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && model_->handleReturnKey()) {
        event->accept();
        return;
    }
    // Keys the model did not take go to QWidget's default handling, which ignores them.
    QWidget::keyPressEvent(event);
}

}  // namespace quorvel
