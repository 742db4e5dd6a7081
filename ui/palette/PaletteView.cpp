/*
 * Lays out the palette. A header holds the search field and the clear and sort buttons; a stacked
 * body holds the prompt list or one of three empty states; a footer holds the key hints and a
 * prompt count; and a toast floats over everything. The view only mirrors a PaletteViewModel: the
 * constructor subscribes to the model's signals, and rowsChanged, mirrorSelection, scrollToRow and
 * showToast bring the widgets in line with it. Input goes back as model calls such as
 * setSearchText, submit, clearSearch, toggleSortMode and clickRow. The list never takes focus or
 * selects on its own, so the keyboard stays in the search field and the model owns selection and
 * scrolling.
 */
#include "PaletteView.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

#include "Design.h"
#include "KeyHintWidget.h"
#include "PromptListModel.h"
#include "PromptRowDelegate.h"
#include "SymbolCatalogue.h"
#include "ToastView.h"
#include "palette/PaletteViewModel.h"

namespace quorvel {
namespace {

// The values are indices into body_, so they must follow the order in which the constructor adds
// its pages.
enum Page { listPage, firstUsePage, noResultsPage, emptyPage };

constexpr int kHeaderPadding = 12;
constexpr int kFooterPadding = 8;
constexpr int kListPadding = 4;
constexpr int kEmptyStateSpacing = 20;
constexpr int kSortButtonSide = 28;
constexpr int kToastTopPadding = 12;

QString qt(const std::string& text) { return QString::fromStdString(text); }

// A button that acts on a click without taking the keyboard focus.
template <typename Button>
Button* unfocusedButton(const QString& objectName) {
    auto* button = new Button;
    button->setObjectName(objectName);
    // With no focus, a click leaves the keyboard with whatever had it, such as the search field,
    // so typing continues after pressing the button.
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

PaletteView::PaletteView(PaletteViewModel& model, bool dark, QWidget* parent)
    : QWidget(parent), model_(model), dark_(dark), fontSize_(model.fontSize()) {
    setObjectName("palette-view");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const QColor separator = design::toQColor(DesignTokens::separatorColor.resolved(dark_));

    layout->addWidget(buildHeader());
    layout->addWidget(design::divider(Qt::Horizontal, separator));

    body_ = new QStackedWidget;
    listView_ = new QListView;
    listView_->setObjectName("prompt-list");
    // The list never takes the keyboard, so keys stay with the search field.
    listView_->setFocusPolicy(Qt::NoFocus);
    listView_->setFrameShape(QFrame::NoFrame);
    // Every row has the same height, which lets the view skip measuring each one.
    listView_->setUniformItemSizes(true);
    // The selection model mirrors the palette's selection for assistive technology; the
    // list itself neither selects nor scrolls on its own.
    listView_->setSelectionMode(QAbstractItemView::SingleSelection);
    // With auto-scroll off, setting the current index in mirrorSelection does not move the list.
    // Scrolling comes only from scrollToRow and from the user.
    listView_->setAutoScroll(false);
    listView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listView_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Left unfilled so the panel's background shows through the list.
    listView_->viewport()->setAutoFillBackground(false);
    // A thin overlay-style scroll bar, as launchers have, instead of the style's arrows and trough.
    listView_->setStyleSheet(
        QStringLiteral("QListView { background: transparent; padding: %1px; }"
                       "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px 2px 2px 0; }"
                       "QScrollBar::handle:vertical { background: %2; border-radius: 3px; min-height: 28px;"
                       " margin: 0 2px; }"
                       "QScrollBar::handle:vertical:hover { background: %3; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
            .arg(kListPadding)
            .arg(design::styleSheetColor(design::withAlpha(tone(true), 0.35)),
                 design::styleSheetColor(design::withAlpha(tone(true), 0.6))));
    listModel_ = new PromptListModel(model_, this);
    rowDelegate_ = new PromptRowDelegate(fontSize_, dark_, this);
    listView_->setModel(listModel_);
    listView_->setItemDelegate(rowDelegate_);
    // Mouse presses on the rows go to eventFilter instead of the view's own handling.
    listView_->viewport()->installEventFilter(this);
    body_->addWidget(listView_);
    body_->addWidget(buildFirstUsePage());
    body_->addWidget(buildNoResultsPage());
    // The empty-body page is a blank widget.
    body_->addWidget(new QWidget);
    layout->addWidget(body_, 1);

    layout->addWidget(design::divider(Qt::Horizontal, separator));
    layout->addWidget(buildFooter());

    // Over everything else, at the top centre.
    toast_ = new ToastView(this);
    scrollAnimation_ = new QVariantAnimation(this);
    scrollAnimation_->setObjectName("scroll-animation");
    // The glide lasts the design's ease-out duration, and OutCubic slows it near the target.
    scrollAnimation_->setDuration(static_cast<int>(DesignTokens::easeOutDuration.count()));
    scrollAnimation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(scrollAnimation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { listView_->verticalScrollBar()->setValue(value.toInt()); });

    // The row the list last showed as selected. On the next selection change, the list model is
    // told both the old row and the new one.
    shownSelection_ = model_.selectedIndex();
    subscriptions_.push_back(model_.rowsChanged.connect([this] { rowsChanged(); }));
    subscriptions_.push_back(model_.selectionChanged.connect([this](std::int64_t row) {
        listModel_->selectionMoved(static_cast<int>(shownSelection_), static_cast<int>(row));
        shownSelection_ = row;
        mirrorSelection();
    }));
    subscriptions_.push_back(
        model_.scrollToRow.connect([this](std::int64_t row) { scrollToRow(static_cast<int>(row)); }));
    subscriptions_.push_back(model_.focusSearchField.connect([this] { searchField_->setFocus(Qt::OtherFocusReason); }));
    subscriptions_.push_back(model_.toastChanged.connect([this] { showToast(); }));
    // Fills the list, the texts and the body page with the model's current state before any signal
    // arrives. A toast that is already visible is shown the same way.
    rowsChanged();
    if (model_.toast().visible) showToast();
}

PaletteView::~PaletteView() = default;

QColor PaletteView::tone(bool secondary) const {
    return design::toQColor(secondary ? DesignTokens::secondaryTextColor.resolved(dark_)
                                      : DesignTokens::primaryTextColor.resolved(dark_));
}

QLabel* PaletteView::label(const QString& text, double points, bool secondary, int weight) {
    auto* result = new QLabel(text);
    result->setFont(design::scaledFont(points, fontSize_, static_cast<DesignTokens::FontWeight>(weight)));
    QPalette palette = result->palette();
    palette.setColor(QPalette::WindowText, tone(secondary));
    result->setPalette(palette);
    return result;
}

QWidget* PaletteView::buildHeader() {
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(kHeaderPadding, kHeaderPadding, kHeaderPadding, kHeaderPadding);
    row->setSpacing(8);

    // The magnifying glass is sized from the scaled 15-point text so it matches the field's font.
    row->addWidget(symbolLabel("magnifyingglass", symbols::sizeForText(DesignTokens::scaledTextSize(15, fontSize_))));

    searchField_ = new QLineEdit;
    searchField_->setObjectName("search-field");
    searchField_->setAccessibleName("Search prompts");
    searchField_->setAccessibleDescription("Type to search through your saved prompts");
    searchField_->setPlaceholderText("Type to search...");
    searchField_->setFrame(false);
    searchField_->setFont(design::scaledFont(15, fontSize_));
    QPalette fieldPalette = searchField_->palette();
    fieldPalette.setColor(QPalette::Base, Qt::transparent);
    fieldPalette.setColor(QPalette::Text, tone(false));
    fieldPalette.setColor(QPalette::PlaceholderText, tone(true));
    fieldPalette.setColor(QPalette::Highlight, design::toQColor(DesignTokens::accentFillColor.resolved(dark_)));
    searchField_->setPalette(fieldPalette);
    // textEdited, unlike textChanged, fires only for the user's edits, so the setText in
    // rowsChanged does not send the text back to the model.
    connect(searchField_, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.setSearchText(text.toStdString()); });
    connect(searchField_, &QLineEdit::returnPressed, this, [this] { model_.submit(); });
    row->addWidget(searchField_, 1);

    clearButton_ = unfocusedButton<QToolButton>("clear-search-button");
    clearButton_->setAccessibleName("Clear search");
    clearButton_->setAutoRaise(true);
    clearButton_->setIcon(symbols::icon("xmark.circle.fill", tone(true)));
    clearButton_->setStyleSheet("QToolButton { border: none; background: transparent; }");
    connect(clearButton_, &QToolButton::clicked, this, [this] { model_.clearSearch(); });
    row->addWidget(clearButton_);

    row->addWidget(design::divider(Qt::Vertical, design::toQColor(DesignTokens::separatorColor.resolved(dark_))));

    sortButton_ = unfocusedButton<QToolButton>("sort-mode-button");
    sortButton_->setAccessibleName("Toggle sort mode");
    sortButton_->setFixedSize(kSortButtonSide, kSortButtonSide);
    // The sort icon scales with the font size, while the button itself stays kSortButtonSide
    // square.
    const int sortIcon = design::pixels(DesignTokens::scaledTextSize(14, fontSize_));
    sortButton_->setIconSize(QSize(sortIcon, sortIcon));
    sortButton_->setStyleSheet(
        QStringLiteral("QToolButton { border: none; border-radius: 5px; background: transparent; }"
                       "QToolButton:hover { background: %1; }")
            .arg(design::styleSheetColor(design::withAlpha(tone(true), 0.15))));
    connect(sortButton_, &QToolButton::clicked, this, [this] { model_.toggleSortMode(); });
    row->addWidget(sortButton_);
    // Gives the button its first icon, tooltip and description before any rows arrive.
    refreshSortButton();
    return header;
}

QWidget* PaletteView::buildFooter() {
    auto* footer = new QWidget;
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(kFooterPadding, kFooterPadding, kFooterPadding + 4, kFooterPadding);
    row->setSpacing(6);
    bool first = true;
    for (const PaletteViewModel::KeyHint& hint : model_.keyHints()) {
        // A bullet goes between hints, never before the first one.
        if (!first) row->addWidget(label(QStringLiteral("•"), 11, true));
        first = false;
        QStringList keys;
        for (const std::string& key : hint.keys) keys << qt(key);
        row->addWidget(new KeyHintWidget(keys, qt(hint.label), fontSize_, dark_));
    }
    // The stretch pushes the count to the right end of the footer.
    row->addStretch(1);
    countLabel_ = label(QString(), 11, true);
    countLabel_->setObjectName("prompt-count");
    row->addWidget(countLabel_);
    return footer;
}

QLabel* PaletteView::symbolLabel(const char* name, int side) {
    auto* symbol = new QLabel;
    // Rendered at device pixels and tagged with the device pixel ratio, so the symbol shows at
    // `side` logical pixels and stays sharp on high-density screens.
    const QImage image = symbols::image(name, QSize(side, side) * devicePixelRatioF(), tone(true));
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(devicePixelRatioF());
    symbol->setPixmap(pixmap);
    return symbol;
}

// A column centred in the body: flexible space, the state's symbol and title, then
// what the caller adds, then flexible space (the caller's addStretch).
QVBoxLayout* PaletteView::emptyStateColumn(QWidget& page, const char* symbol, const QString& title) {
    auto* column = new QVBoxLayout(&page);
    column->setSpacing(kEmptyStateSpacing);
    column->addStretch(1);
    column->addWidget(symbolLabel(symbol, design::pixels(DesignTokens::scaledTextSize(48, fontSize_))), 0,
                      Qt::AlignHCenter);
    column->addWidget(label(title, 17, false, static_cast<int>(DesignTokens::FontWeight::semibold)), 0,
                      Qt::AlignHCenter);
    return column;
}

QWidget* PaletteView::buildFirstUsePage() {
    auto* page = new QWidget;
    QVBoxLayout* column = emptyStateColumn(*page, "doc.text", "No Prompts Yet");
    column->addWidget(label("Create your first prompt to get started", 13, true), 0, Qt::AlignHCenter);
    // Decided once at build time; the button does not appear or vanish later.
    if (model_.hasNewPromptAction()) {
        auto* create = unfocusedButton<QPushButton>("create-new-prompt-button");
        create->setText("Create New Prompt");
        create->setFont(design::scaledFont(13, fontSize_));
        const QColor fill = design::toQColor(DesignTokens::accentFillColor.resolved(dark_));
        create->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: "
                                             "6px; padding: 5px 14px; } QPushButton:pressed { background: %2; }")
                                  .arg(design::styleSheetColor(fill), design::styleSheetColor(fill.darker(115))));
        connect(create, &QPushButton::clicked, this, [this] { model_.createNewPrompt(); });
        column->addWidget(create, 0, Qt::AlignHCenter);
    }
    // The shortcut line appears only when the model provides one.
    if (const auto hint = model_.firstUseShortcutText())
        column->addWidget(label(qt(*hint), 11, true), 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

QWidget* PaletteView::buildNoResultsPage() {
    auto* page = new QWidget;
    QVBoxLayout* column = emptyStateColumn(*page, "magnifyingglass", "No Results");
    noResultsMessage_ = label(QString(), 13, true);
    noResultsMessage_->setObjectName("no-results-message");
    noResultsMessage_->setWordWrap(true);
    noResultsMessage_->setAlignment(Qt::AlignCenter);
    noResultsMessage_->setContentsMargins(16, 0, 16, 0);
    // Caps the message at two lines' height plus 2 px, however long the message is.
    noResultsMessage_->setMaximumHeight(QFontMetrics(noResultsMessage_->font()).lineSpacing() * 2 + 2);
    column->addWidget(noResultsMessage_);

    auto* clear = unfocusedButton<QPushButton>("clear-search-results-button");
    clear->setText("Clear Search");
    clear->setFont(design::scaledFont(13, fontSize_));
    const QColor secondary = tone(true);
    clear->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3; border-radius: "
                                        "6px; padding: 5px 14px; } QPushButton:pressed { background: %3; }")
                             .arg(design::styleSheetColor(tone(false)),
                                  design::styleSheetColor(design::withAlpha(secondary, 0.12)),
                                  design::styleSheetColor(design::withAlpha(secondary, 0.3))));
    connect(clear, &QPushButton::clicked, this, [this] { model_.clearSearch(); });
    column->addWidget(clear, 0, Qt::AlignHCenter);
    if (const auto hint = model_.noResultsShortcutText()) {
        column->addWidget(label(qt(*hint), 11, true), 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    return page;
}

void PaletteView::rowsChanged() {
    // A glide started for the old rows would carry the new list to a place nobody chose.
    scrollAnimation_->stop();
    listModel_->reload();
    mirrorSelection();
    const QString text = qt(model_.searchText());
    // Set only when the text differs, because setText would move the cursor to the end while the
    // user is typing.
    if (searchField_->text() != text) searchField_->setText(text);
    // The clear button shows only while there is search text.
    clearButton_->setVisible(!text.isEmpty());
    countLabel_->setText(qt(model_.countText()));
    switch (model_.body()) {
        case PaletteViewModel::Body::list: body_->setCurrentIndex(listPage); break;
        case PaletteViewModel::Body::firstUse: body_->setCurrentIndex(firstUsePage); break;
        case PaletteViewModel::Body::noResults:
            // The message is updated only when this page is chosen.
            noResultsMessage_->setText(qt(model_.noResultsMessage()));
            body_->setCurrentIndex(noResultsPage);
            break;
        case PaletteViewModel::Body::empty: body_->setCurrentIndex(emptyPage); break;
    }
    // Runs after every row change, so the sort button's icon and texts follow the model's current
    // sort mode.
    refreshSortButton();
}

void PaletteView::mirrorSelection() {
    const QModelIndex selected = listModel_->index(static_cast<int>(model_.selectedIndex()));
    QItemSelectionModel& selection = *listView_->selectionModel();
    // A selected index outside the rows gives an invalid QModelIndex, and then the selection is
    // cleared.
    if (selected.isValid()) {
        selection.setCurrentIndex(selected, QItemSelectionModel::ClearAndSelect);
    } else {
        selection.clear();
    }
}

void PaletteView::refreshSortButton() {
    const PaletteViewModel::SortButton face = model_.sortButton();
    const QColor color = face.accented ? design::toQColor(DesignTokens::accentColor.resolved(dark_)) : tone(true);
    sortButton_->setIcon(symbols::icon(qt(face.icon), color));
    sortButton_->setToolTip(qt(face.toolTip));
    // Value and hint are joined with ". " so they read as two sentences in one description.
    sortButton_->setAccessibleDescription(qt(face.accessibilityValue + ". " + face.accessibilityHint));
}

// Centres the row; with animations on, the list eases there from where it stands.
void PaletteView::scrollToRow(int row) {
    QScrollBar& bar = *listView_->verticalScrollBar();
    // Read before stopping, so a new glide starts where a running glide has left the list.
    const int from = bar.value();
    scrollAnimation_->stop();
    // scrollTo jumps straight to the target, and the bar's new value is read back as the end of
    // the glide.
    listView_->scrollTo(listModel_->index(row), QAbstractItemView::PositionAtCenter);
    if (!model_.animatesTransitions() || bar.value() == from) return;
    scrollAnimation_->setStartValue(from);
    scrollAnimation_->setEndValue(bar.value());
    // Example: from 120 to 480, the bar jumps to 480, is put back to 120, and the animation then
    // eases it from 120 to 480. With animations off, or when the bar did not move, the jump
    // stands.
    bar.setValue(from);
    scrollAnimation_->start();
}

void PaletteView::showToast() {
    const PaletteViewModel::Toast& toast = model_.toast();
    toast_->setContent(qt(toast.icon), qt(toast.message));
    placeToast();
    toast_->setShown(toast.visible, model_.animatesTransitions());
}

void PaletteView::placeToast() {
    // Example: a 600 px view with a 400 px maximum toast width puts the toast at x = 100. A view
    // narrower than the maximum gets a toast as wide as itself, at x = 0.
    const int toastWidth = std::min(ToastView::maximumToastWidth(), width());
    toast_->setGeometry((width() - toastWidth) / 2, kToastTopPadding, toastWidth, toast_->heightForWidth(toastWidth));
    // Raised each time it is placed, so it stays above the view's other children.
    toast_->raise();
}

void PaletteView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Keeps the toast centred and sized for the new width.
    placeToast();
}

bool PaletteView::eventFilter(QObject* watched, QEvent* event) {
    // Every press and double-click on the viewport is consumed, whatever the button, so the list
    // never changes its selection or current row itself. Only left-button presses reach the model.
    if (watched == listView_->viewport() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) handleRowPress(mouse, event->type() == QEvent::MouseButtonDblClick);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void PaletteView::handleRowPress(QMouseEvent* event, bool doubleClick) {
    const QModelIndex index = listView_->indexAt(event->position().toPoint());
    int clickCount = 1;
    if (doubleClick) {
        clickCount = 2;
        // A double-click starts the timer. A single press within the double-click interval after
        // it counts as a triple click.
        sinceDoubleClick_.start();
    } else if (sinceDoubleClick_.isValid() && sinceDoubleClick_.elapsed() < QApplication::doubleClickInterval()) {
        clickCount = 3;
        // Invalidating ends the run, so a fourth press counts as a single click again.
        sinceDoubleClick_.invalidate();
    }
    // Presses outside any row still update the click counting but call nothing on the model.
    if (index.isValid()) model_.clickRow(index.row(), clickCount);
}

}  // namespace quorvel
