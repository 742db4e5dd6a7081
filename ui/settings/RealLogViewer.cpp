/*
 * Implements the debug log dialog and its list view. The dialog holds a header with a level
 * picker, Clear and Done, then a search field, then a LogListView that shows a LogListModel
 * through a LogEntryDelegate. Changing the level or the search text builds a new filter for the
 * model. Model resets, inserts and removals switch between the list and a "No logs found" label.
 * LogListView keeps the rows being read in place as new entries arrive at the top: it remembers
 * the top visible row before an insert and scrolls by however far that row moved.
 */
#include "settings/RealLogViewer.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include "Design.h"
#include "Divider.h"
#include "SymbolView.h"
#include "TintedLabel.h"
#include "settings/LogEntryDelegate.h"
#include "settings/LogListModel.h"

namespace quorvel {

using namespace DesignTokens;

namespace {

constexpr int kMargin = 16;
constexpr int kSpacing = 8;

}  // namespace

// Rows differ in height because messages wrap, so item sizes are not uniform and scrolling is by
// pixel rather than by item.
LogListView::LogListView(QWidget* parent) : QListView(parent) {
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(false);
    setSpacing(0);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setFrameShape(QFrame::NoFrame);
}

void LogListView::setModel(QAbstractItemModel* model) {
    QListView::setModel(model);
    // rowsAboutToBeInserted fires before the new row shifts the others, so the remembered position
    // is the one the user was looking at.
    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] { rememberTopRow(); });
}

void LogListView::rememberTopRow() {
    // Only a list scrolled away from the top keeps an anchor. At the top no anchor is kept, and
    // new rows come into view at the top.
    anchor_ = verticalScrollBar()->value() > 0 ? QPersistentModelIndex(indexAt(QPoint(0, 0))) : QPersistentModelIndex();
    if (anchor_.isValid()) anchorTop_ = visualRect(anchor_).top();
}

void LogListView::rowsInserted(const QModelIndex& parent, int start, int end) {
    QListView::rowsInserted(parent, start, end);
    if (!anchor_.isValid()) return;
    // Lay the rows out now to learn where the remembered row went, then follow it.
    executeDelayedItemsLayout();
    // If a new 25-pixel row pushes the anchor from 0 to 25, the scroll bar moves 25 pixels down
    // and the anchor is back where it was.
    verticalScrollBar()->setValue(verticalScrollBar()->value() + visualRect(anchor_).top() - anchorTop_);
    anchor_ = QPersistentModelIndex();
}

// Rows wrap their messages at the viewport's width. A list that runs top to bottom lays its
// rows out anew only when its height changes: a vertical scroll bar that comes or goes would
// leave them as wide as before, cut at the edge and scrolled sideways.
void LogListView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    // Only a width change schedules a new layout; a height change already leads to one, as the
    // comment above explains.
    if (event->size().width() != event->oldSize().width()) scheduleDelayedItemsLayout();
}

RealLogViewer::RealLogViewer(LogService& log, QWidget* parent)
    : QDialog(parent), log_(log), model_(new LogListModel(log, this)) {
    setObjectName(QStringLiteral("log-viewer"));
    setWindowTitle(QStringLiteral("Debug Logs"));
    setFixedSize(800, 600);

    auto* title = new QLabel(QStringLiteral("Debug Logs"), this);
    title->setFont(design::font(TextStyle::headline));
    level_ = new QComboBox(this);
    level_->setObjectName(QStringLiteral("log-level-picker"));
    level_->setAccessibleName(QStringLiteral("Level"));
    level_->setFixedWidth(100);
    // The "All" item carries -1; each level carries its int value, which applyFilter() reads back.
    level_->addItem(QString::fromUtf8(LogFilter::kAllLevels), -1);
    for (const LogLevel each : kAllLogLevels) {
        level_->addItem(QString::fromUtf8(rawValue(each).data(), static_cast<int>(rawValue(each).size())),
                        static_cast<int>(each));
    }
    auto* clear = new QPushButton(QStringLiteral("Clear"), this);
    clear->setObjectName(QStringLiteral("log-clear-button"));
    auto* done = new QPushButton(QStringLiteral("Done"), this);
    done->setObjectName(QStringLiteral("log-done-button"));
    // Done is the default button. keyPressEvent() keeps Return in the search field from reaching
    // it.
    done->setDefault(true);

    // Nested in a column without spacing, the rows would inherit none.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    header->setSpacing(kSpacing);
    header->addWidget(title);
    header->addStretch();
    auto* levelLabel = new QLabel(QStringLiteral("Level"), this);
    levelLabel->setObjectName(QStringLiteral("log-level-label"));
    levelLabel->setBuddy(level_);
    header->addWidget(levelLabel);
    header->addWidget(level_);
    header->addWidget(clear);
    header->addWidget(done);

    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("log-search-field"));
    search_->setPlaceholderText(QStringLiteral("Search logs..."));
    search_->setClearButtonEnabled(true);
    // Typed letters search the log; on the level menu they would choose a level.
    search_->setFocus();
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(kMargin, 0, kMargin, kMargin / 2);
    searchRow->setSpacing(kSpacing);
    auto* magnifier = new SymbolView(QStringLiteral("magnifyingglass"), 13, secondaryTextColor, this);
    magnifier->setObjectName(QStringLiteral("log-search-symbol"));
    searchRow->addWidget(magnifier);
    searchRow->addWidget(search_);

    list_ = new LogListView(this);
    list_->setObjectName(QStringLiteral("log-list"));
    list_->setModel(model_);
    // The delegate is given the viewport, so row heights follow the viewport's width.
    list_->setItemDelegate(new LogEntryDelegate(list_->viewport(), list_));
    auto* copy = new QAction(QStringLiteral("Copy"), list_);
    copy->setObjectName(QStringLiteral("log-copy-action"));
    copy->setShortcut(QKeySequence::Copy);
    // Copy works only while the list has focus, and it also appears in the list's context menu.
    copy->setShortcutContext(Qt::WidgetShortcut);
    list_->addAction(copy);
    list_->setContextMenuPolicy(Qt::ActionsContextMenu);

    empty_ = new TintedLabel(QStringLiteral("No logs found"), secondaryTextColor, this);
    empty_->setObjectName(QStringLiteral("no-logs-label"));
    empty_->setContentsMargins(kMargin, kMargin, kMargin, kMargin);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(header);
    column->addLayout(searchRow);
    column->addWidget(new Divider);
    // Both take the stretch, and updateEmptyState() shows only one of them at a time.
    column->addWidget(empty_, 1, Qt::AlignTop);
    column->addWidget(list_, 1);

    connect(level_, &QComboBox::currentIndexChanged, this, &RealLogViewer::applyFilter);
    connect(search_, &QLineEdit::textChanged, this, &RealLogViewer::applyFilter);
    // Only the service is asked to clear; the model reloads when the service signals that it was
    // cleared.
    connect(clear, &QPushButton::clicked, this, [this] { log_.clearLogs(); });
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    connect(copy, &QAction::triggered, this, &RealLogViewer::copySelection);
    connect(model_, &QAbstractItemModel::modelReset, this, &RealLogViewer::updateEmptyState);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &RealLogViewer::updateEmptyState);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &RealLogViewer::updateEmptyState);
    // Sets the label or the list for the rows already loaded.
    updateEmptyState();
}

void RealLogViewer::keyPressEvent(QKeyEvent* event) {
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Return in the search field is accepted and dropped, so it does not press Done and close the
    // dialog.
    if (isReturn && search_->hasFocus()) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void RealLogViewer::applyFilter() {
    const int level = level_->currentData().toInt();
    // A negative value means no level is chosen, so entries of every level pass.
    const std::optional<LogLevel> chosen = level < 0 ? std::nullopt : std::optional(static_cast<LogLevel>(level));
    model_->setFilter(LogFilter(chosen, search_->text().toStdString()));
}

void RealLogViewer::copySelection() {
    QModelIndexList rows = list_->selectionModel()->selectedRows();
    // Sorted by row, so the copy follows list order, newest first, whatever order the rows were
    // selected in.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::vector<const LogEntry*> entries;
    for (const QModelIndex& row : rows) entries.push_back(&model_->entry(row.row()));
    // With nothing selected the clipboard is left as it was.
    if (!entries.empty()) QApplication::clipboard()->setText(QString::fromStdString(copiedLogText(entries)));
}

void RealLogViewer::updateEmptyState() {
    const bool empty = model_->rowCount() == 0;
    empty_->setVisible(empty);
    list_->setVisible(!empty);
}

}  // namespace quorvel
