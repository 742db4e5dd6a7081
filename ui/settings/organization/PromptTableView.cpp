/*
 * Shows the organization tab's prompts through RowDelegate, which paints every cell, and turns
 * clicks, keys, double clicks and context-menu choices into OrganizationTabModel calls by prompt
 * id. Qt's own press handling and selection are bypassed: ticking and the current prompt live in
 * tab_. A row drag runs in a fixed order. A press on the handle records the row and point. Moving
 * past the drag distance calls startRowDrag(), which calls tab_.beginDrag(), runs dragLoop_, then
 * stops edge scrolling and calls tab_.endDrag(). While that loop runs, the drag enter, move and
 * drop events validate the drag, tint the target row and perform the drop through tab_, and a
 * timer scrolls the table near its edges.
 */
#include "PromptTableView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "Design.h"
#include "MenuItemText.h"
#include "PromptTableModel.h"
#include "SymbolCatalogue.h"
#include "organization/OrganizationTabModel.h"

namespace quorvel {
namespace {

// Column widths; the outer two also hold the row's side padding.
constexpr int kColumnWidths[PromptTableModel::kColumnCount] = {42 + PromptTableView::kSidePadding, 50, 0, 120, 150, 60,
                                                               30 + PromptTableView::kSidePadding};
// The side of the square that each cell symbol and the drag preview's handle are drawn in.
constexpr int kSymbolSide = 14;
constexpr int kTextGap = 8;  // between a cell's text and the next column's
// Point sizes passed to design::font: the first for the title and category, the second for the
// tags and usage.
constexpr double kTextPoints = 13;
constexpr double kCaptionPoints = 11;

QColor tone(const DesignTokens::DynamicColor& color) { return design::color(color); }

}  // namespace

// Paints one cell. The row's looks (tint of a ticked row, of the drop target, the faded
// dragged row and the divider) belong to Manual order, where rows can be dragged.
class PromptTableView::RowDelegate final : public QStyledItemDelegate {
public:
    // Parented to the view, so it is deleted with the view; delegate_ only points at it.
    explicit RowDelegate(PromptTableView& view) : QStyledItemDelegate(&view), view_(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // save/restore keep the opacity, font, pen and antialiasing set for this cell from leaking
        // into the next one.
        painter->save();
        const bool draggable = index.data(PromptTableModel::DraggableRole).toBool();
        if (draggable) paintRowLooks(*painter, option.rect, index);
        // The dragged row is faded to half opacity. An archived title halves it again, so it is
        // drawn at 0.25.
        if (draggable && index.data(PromptTableModel::DraggedRole).toBool()) painter->setOpacity(0.5);
        paintContent(*painter, option, index, draggable);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        // Heights are fixed. The title column's width of 0 is overridden, because the header
        // stretches that column.
        return QSize(kColumnWidths[index.column()], kRowHeight);
    }

private:
    void paintRowLooks(QPainter& painter, const QRect& cell, const QModelIndex& index) const {
        const QColor accent = tone(DesignTokens::accentColor);
        // A ticked row gets a 0.1 accent tint, and the drop target gets 0.2 layered on top.
        if (index.data(PromptTableModel::TickedRole).toBool()) painter.fillRect(cell, design::withAlpha(accent, 0.1));
        if (index.data(PromptTableModel::DropTargetRole).toBool()) {
            painter.fillRect(cell, design::withAlpha(accent, 0.2));
        }
        // Every row but the last gets a 1px divider on its bottom edge at half the separator's
        // alpha, for example 0.8 becomes 0.4.
        if (index.row() + 1 < index.model()->rowCount()) {
            const QColor separator = tone(DesignTokens::separatorColor);
            painter.fillRect(QRect(cell.left(), cell.bottom(), cell.width(), 1),
                             design::withAlpha(separator, separator.alphaF() * 0.5));
        }
    }

    void paintContent(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                      bool draggable) const {
        const QRect cell = option.rect;
        const QColor secondary = tone(DesignTokens::secondaryTextColor);
        const QString text = index.data(Qt::DisplayRole).toString();
        switch (index.column()) {
            case PromptTableModel::handleColumn:
                if (draggable) {
                    // hoveredHandleRow() is kept up to date by the view's mouseMoveEvent and
                    // leaveEvent.
                    const bool hovered = view_.hoveredHandleRow() == index.row();
                    // The column is 42 plus kSidePadding wide; removing the padding on the left
                    // centres the symbol in the remaining 42px.
                    paintSymbol(painter, cell.adjusted(kSidePadding, 0, 0, 0), "line.3.horizontal",
                                hovered ? tone(DesignTokens::accentColor) : secondary);
                }
                return;
            case PromptTableModel::selectColumn:
                paintTickBox(painter, cell, index.data(PromptTableModel::TickedRole).toBool());
                return;
            case PromptTableModel::titleColumn: {
                // Halves the current opacity only for this cell; paint() restores it afterwards.
                if (index.data(PromptTableModel::ArchivedRole).toBool()) painter.setOpacity(painter.opacity() * 0.5);
                paintText(painter, cell.adjusted(0, 0, -kTextGap, 0), text, design::font(kTextPoints),
                          tone(DesignTokens::primaryTextColor), Qt::AlignLeft);
                return;
            }
            case PromptTableModel::categoryColumn: {
                const QFont font = design::font(kTextPoints);
                // Leaves 24px for the chevron. The chevron is placed 2px after the elided text's
                // actual width, so it follows short text: text 60px wide puts it at left + 62.
                const QString elided = QFontMetrics(font).elidedText(text, Qt::ElideRight, cell.width() - 24);
                const int textWidth = QFontMetrics(font).horizontalAdvance(elided);
                paintText(painter, cell, elided, font, secondary, Qt::AlignLeft);
                const QRect chevron(cell.left() + textWidth + 2, cell.center().y() - 4, 9, 9);
                symbols::paint(painter, chevron, "chevron.down", secondary);
                return;
            }
            case PromptTableModel::tagsColumn:
                paintText(painter, cell.adjusted(0, 0, -kTextGap, 0), text, design::font(kCaptionPoints), secondary,
                          Qt::AlignLeft);
                return;
            case PromptTableModel::usageColumn:
                // Right-aligned, 4px in from the cell's right edge.
                paintText(painter, cell.adjusted(0, 0, -4, 0), text, design::font(kCaptionPoints), secondary,
                          Qt::AlignRight);
                return;
            case PromptTableModel::editColumn:
                // Centred in the 30px part, leaving out the right side padding.
                paintSymbol(painter, cell.adjusted(0, 0, -kSidePadding, 0), "pencil", secondary);
                return;
        }
    }

    static void paintText(QPainter& painter, const QRect& rect, const QString& text, const QFont& font,
                          const QColor& color, Qt::Alignment alignment) {
        painter.setFont(font);
        painter.setPen(color);
        // Text wider than the rect ends with an ellipsis rather than spilling into the next
        // column.
        const QString elided = QFontMetrics(font).elidedText(text, Qt::ElideRight, rect.width());
        painter.drawText(rect, int(alignment | Qt::AlignVCenter), elided);
    }

    static void paintSymbol(QPainter& painter, const QRect& area, const QString& name, const QColor& color) {
        QRect square(0, 0, kSymbolSide, kSymbolSide);
        square.moveCenter(area.center());
        symbols::paint(painter, square, name, color);
    }

    // A rounded tick box: an outline while off, filled with the accent colour and a
    // white tick while on; legible on the light and the dark background alike.
    static void paintTickBox(QPainter& painter, const QRect& cell, bool ticked) {
        QRectF box(0, 0, 14, 14);
        // The 14×14 box is centred in the cell; the half-pixel inset puts the 1px outline on whole
        // pixels.
        box.moveCenter(QRectF(cell).center());
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath outline;
        outline.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        if (ticked) {
            painter.fillPath(outline, tone(DesignTokens::accentColor));
            symbols::paint(painter, box.adjusted(2, 2, -2, -2), "checkmark", Qt::white);
        } else {
            painter.fillPath(outline, tone(DesignTokens::controlBackgroundColor));
            painter.setPen(QPen(tone(DesignTokens::secondaryTextColor), 1));
            painter.drawPath(outline);
        }
    }

    PromptTableView& view_;
};

// By default the drag runs through QDrag::exec, which blocks until the drag ends; setDragLoop()
// replaces this.
PromptTableView::PromptTableView(OrganizationTabModel& tab, PromptTableModel& model, QWidget* parent)
    : QTableView(parent), tab_(tab), model_(model), delegate_(new RowDelegate(*this)), dragLoop_([](QDrag& drag) {
          drag.exec(Qt::MoveAction);
      }) {
    setObjectName("prompt-table");
    setModel(&model_);
    setItemDelegate(delegate_);
    setShowGrid(false);
    // Ticking goes through tab_, not Qt's selection. The current index is still used for the
    // keyboard and the focus ring.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The arrow keys move the current row, Space ticks it; Return passes on to the tab, and
    // Tab and Shift+Tab leave the table.
    setFocusPolicy(Qt::StrongFocus);
    // Without this, Tab would move between cells instead of leaving the table.
    setTabKeyNavigation(false);
    setFrameShape(QFrame::NoFrame);
    // Needed so that mouseMoveEvent sees hovering over a handle with no button held.
    setMouseTracking(true);
    viewport()->setAcceptDrops(true);
    // The delegate tints the drop target itself, so Qt's indicator is turned off.
    setDropIndicatorShown(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);

    verticalHeader()->hide();
    // Rows have a fixed kRowHeight, which matches the delegate's sizeHint.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    verticalHeader()->setMinimumSectionSize(kRowHeight);

    QHeaderView* header = horizontalHeader();
    header->setObjectName("prompt-table-header");
    // Header clicks do nothing; the sort order comes from tab_.filter().
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setFont(design::font(DesignTokens::TextStyle::caption));
    // Lets the small fixed widths in kColumnWidths be applied as they are.
    header->setMinimumSectionSize(1);
    for (int column = 0; column < PromptTableModel::kColumnCount; ++column) {
        if (column == PromptTableModel::titleColumn) {
            // The title takes whatever width the fixed columns leave.
            header->setSectionResizeMode(column, QHeaderView::Stretch);
        } else {
            header->setSectionResizeMode(column, QHeaderView::Fixed);
            header->resizeSection(column, kColumnWidths[column]);
        }
    }
    // The first arg() fills %1 to %3 with the colours, and the second fills %4 with the side
    // padding of the first section.
    header->setStyleSheet(QStringLiteral("QHeaderView::section { background: %1; color: %2; border: none; "
                                         "border-bottom: 1px solid %3; padding: 8px 0px; }"
                                         "QHeaderView::section:first { padding-left: %4px; }")
                              .arg(design::styleSheetColor(tone(DesignTokens::controlBackgroundColor)),
                                   design::styleSheetColor(tone(DesignTokens::secondaryTextColor)),
                                   design::styleSheetColor(tone(DesignTokens::separatorColor)))
                              .arg(kSidePadding));
}

void PromptTableView::keepingScrollPosition(const std::function<void()>& change) {
    // Read before change(), because a reset can shrink the range and clamp the value.
    const int position = verticalScrollBar()->value();
    change();
    // The scroll range follows the new rows now rather than at the next layout.
    updateGeometries();
    verticalScrollBar()->setValue(position);
}

void PromptTableView::showCurrentPrompt() {
    const std::optional<std::string>& promptId = tab_.currentPromptId();
    const int row = promptId ? model_.rowOf(*promptId) : -1;
    // Returns early when nothing would change. Otherwise setCurrentIndex would run currentChanged
    // and hand the same id back to tab_.
    if (row == currentIndex().row()) return;
    // A prompt that is not listed clears the current index. currentChanged then leaves tab_'s
    // current prompt as it is.
    setCurrentIndex(row < 0 ? QModelIndex() : model_.index(row, PromptTableModel::titleColumn));
}

QRect PromptTableView::cellRect(int row, int column) const { return visualRect(model_.index(row, column)); }

bool PromptTableView::isOnHandle(const QModelIndex& index) const {
    // The handle only counts as one in manual order, where isDraggable() holds.
    return index.isValid() && index.column() == PromptTableModel::handleColumn && model_.isDraggable();
}

void PromptTableView::keyPressEvent(QKeyEvent* event) {
    const QModelIndex current = currentIndex();
    // Only a bare Space ticks; everything else, such as the arrow keys, goes to QTableView.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier && current.isValid()) {
        tab_.toggleSelection(model_.promptId(current.row()));
        return;
    }
    QTableView::keyPressEvent(event);
}

void PromptTableView::focusInEvent(QFocusEvent* event) {
    // Reached with Tab or Shift+Tab, the table starts at its first row when no row is current
    // (also after a new order or filter replaced the rows). The focus that comes back when a
    // menu, a sheet or another window closes leaves the rows where the user scrolled them.
    const bool reachedByTab = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    if (!currentIndex().isValid() && reachedByTab && model_.rowCount() > 0) {
        setCurrentIndex(model_.index(0, PromptTableModel::titleColumn));
    }
    QTableView::focusInEvent(event);
}

void PromptTableView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // An invalid current index, as after a model reset, leaves tab_'s current prompt unchanged.
    if (current.isValid()) tab_.setCurrentPromptId(model_.promptId(current.row()));
    // The ring goes around the whole row, not only the current cell.
    viewport()->update();
}

// The delegate paints cell by cell; the keyboard's ring goes around the current row on top.
void PromptTableView::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    const QModelIndex current = currentIndex();
    // The ring is drawn only while the table has focus and the window's focus last moved by
    // keyboard.
    if (!hasFocus() || !window()->testAttribute(Qt::WA_KeyboardFocusChange) || !current.isValid()) return;
    // Joining the first and last cells' rectangles gives the whole row.
    const QRect row = visualRect(current.siblingAtColumn(0))
                          .united(visualRect(current.siblingAtColumn(PromptTableModel::kColumnCount - 1)));
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(tone(DesignTokens::accentColor), 2));
    // The 1px inset keeps the 2px pen inside the row.
    painter.drawRoundedRect(QRectF(row).adjusted(1, 1, -1, -1), 4, 4);
}

void PromptTableView::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // Cleared on every press, so only a left press on a handle can arm a drag.
    pressedHandleRow_ = -1;
    if (!index.isValid() || event->button() != Qt::LeftButton) return;
    const std::string id = model_.promptId(index.row());
    // QTableView's own press handling is never called, so a click does not move the current index.
    switch (index.column()) {
        case PromptTableModel::handleColumn:
            if (isOnHandle(index)) {
                pressedHandleRow_ = index.row();
                pressPosition_ = event->position().toPoint();
            }
            return;
        case PromptTableModel::selectColumn: tab_.toggleSelection(id); return;
        case PromptTableModel::categoryColumn: showCategoryMenu(index.row()); return;
        case PromptTableModel::editColumn: tab_.editPrompt(id); return;
        default: return;  // a single click on the row does nothing
    }
}

void PromptTableView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint position = event->position().toPoint();
    if (pressedHandleRow_ >= 0 && (event->buttons() & Qt::LeftButton) &&
        (position - pressPosition_).manhattanLength() >= QApplication::startDragDistance()) {
        // Clearing pressedHandleRow_ first ensures one press starts at most one drag.
        const int row = std::exchange(pressedHandleRow_, -1);
        startRowDrag(row);
        return;
    }
    const QModelIndex index = indexAt(position);
    // Hover is tracked only while no drag is being started.
    setHoveredHandleRow(isOnHandle(index) ? index.row() : -1);
}

// A release before the drag distance drops the pending press, so later moves do not drag.
void PromptTableView::mouseReleaseEvent(QMouseEvent*) { pressedHandleRow_ = -1; }

void PromptTableView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // The first press of a double click already went through mousePressEvent, so in the tick
    // column the prompt is toggled twice, like two single clicks.
    if (!index.isValid() || event->button() != Qt::LeftButton) return;
    // The tick box and the menu take their clicks; a double click elsewhere edits.
    if (index.column() == PromptTableModel::selectColumn) {
        tab_.toggleSelection(model_.promptId(index.row()));
    } else if (index.column() != PromptTableModel::categoryColumn) {
        tab_.editPrompt(model_.promptId(index.row()));
    }
}

void PromptTableView::leaveEvent(QEvent* event) {
    // The handle hover and its cursor end when the pointer leaves the table.
    setHoveredHandleRow(-1);
    QTableView::leaveEvent(event);
}

void PromptTableView::setHoveredHandleRow(int row) {
    // Skipping unchanged rows avoids a repaint on every mouse move.
    if (row == hoveredHandleRow_) return;
    hoveredHandleRow_ = row;
    viewport()->setCursor(row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    viewport()->update();
}

void PromptTableView::contextMenuEvent(QContextMenuEvent* event) {
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid()) return;
    const std::string id = model_.promptId(index.row());
    // Read when the menu opens, so the labels reflect the state at that moment.
    const bool favorite = index.data(PromptTableModel::FavoriteRole).toBool();
    const bool archived = index.data(PromptTableModel::ArchivedRole).toBool();

    // The menu deletes itself on close, and popup() does not block.
    auto* menu = new QMenu(this);
    menu->setObjectName("prompt-row-menu");
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Each action captures the id by value, so it still acts on that prompt if the rows are
    // refreshed before a choice is made.
    menu->addAction(tr("Edit"), this, [this, id] { tab_.editPrompt(id); });
    menu->addSeparator();
    menu->addAction(favorite ? tr("Remove from Favorites") : tr("Add to Favorites"), this,
                    [this, id] { tab_.toggleFavorite(id); });
    menu->addAction(tr("Duplicate"), this, [this, id] { tab_.duplicatePrompt(id); });
    menu->addSeparator();
    menu->addAction(archived ? tr("Unarchive") : tr("Archive"), this, [this, id] { tab_.toggleArchived(id); });
    QAction* remove = menu->addAction(tr("Delete"), this, [this, id] { tab_.deletePrompt(id); });
    remove->setIcon(symbols::icon("trash", tone(DesignTokens::redColor)));
    menu->popup(event->globalPos());
}

void PromptTableView::showCategoryMenu(int row) {
    const std::string id = model_.promptId(row);
    auto* menu = new QMenu(this);
    menu->setObjectName("category-menu");
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // None passes std::nullopt, which the model then shows as the uncategorized entry.
    menu->addAction(tr("None"), this, [this, id] { tab_.setCategory(id, std::nullopt); });
    menu->addSeparator();
    for (const std::string& name : tab_.categories()) {
        menu->addAction(menuItemText(*menu, name), this, [this, id, name] { tab_.setCategory(id, name); });
    }
    // Opens below the category cell's bottom-left corner, mapped from viewport to global
    // coordinates.
    menu->popup(viewport()->mapToGlobal(cellRect(row, PromptTableModel::categoryColumn).bottomLeft()));
}

void PromptTableView::startRowDrag(int row) {
    const std::string id = model_.promptId(row);
    const QString title = model_.index(row, PromptTableModel::titleColumn).data().toString();
    // Called before the drag runs, so DraggedRole fades this row for the whole drag.
    tab_.beginDrag(id);

    // The preview: the handle's symbol and the title on a small rounded card.
    const QFont font = design::font(kTextPoints);
    // The width is 8 padding, the symbol, an 8 gap, the title and 8 padding. A 100px title gives 8
    // + 14 + 8 + 100 + 8 = 138.
    const QSize size(8 + kSymbolSide + 8 + QFontMetrics(font).horizontalAdvance(title) + 8, kRowHeight);
    const qreal ratio = devicePixelRatioF();
    // The pixmap is sized in device pixels and tagged with the ratio, so the preview stays sharp
    // on high-density screens.
    QPixmap preview(size * ratio);
    preview.setDevicePixelRatio(ratio);
    preview.fill(Qt::transparent);
    {
        QPainter painter(&preview);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        card.addRoundedRect(QRectF(QPointF(), size), 4, 4);
        painter.fillPath(card, tone(DesignTokens::controlBackgroundColor));
        symbols::paint(painter, QRectF(8, (size.height() - kSymbolSide) / 2.0, kSymbolSide, kSymbolSide),
                       "line.3.horizontal", tone(DesignTokens::secondaryTextColor));
        painter.setFont(font);
        painter.setPen(tone(DesignTokens::primaryTextColor));
        painter.drawText(QRect(8 + kSymbolSide + 8, 0, size.width(), size.height()), Qt::AlignVCenter, title);
    }

    auto* mime = new QMimeData;
    mime->setText(QString::fromStdString(id));
    // The drag is parented to the view and takes over the mime data.
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setPixmap(preview);
    // Returns only when the drag has ended; the drag events below arrive while it runs.
    dragLoop_(*drag);
    // Dropped, released elsewhere or cancelled: no drag is in progress any more.
    stopEdgeScroll();
    tab_.endDrag();
}

void PromptTableView::dragEnterEvent(QDragEnterEvent* event) {
    // The text must be an id that tab_ accepts. An ignored enter gets no move or drop events.
    if (event->mimeData()->hasText() && tab_.validateDrop(event->mimeData()->text().toStdString())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void PromptTableView::dragMoveEvent(QDragMoveEvent* event) {
    // Runs before the target check, so the edge step follows every move, even over no row.
    followDragToEdge(event->position().toPoint());
    // Outside any row the move is ignored, so the drop is shown as not allowed there.
    if (!showDropTarget(event->position().toPoint())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

bool PromptTableView::showDropTarget(const QPoint& position) {
    const QModelIndex index = indexAt(position);
    if (!index.isValid()) {
        tab_.dropExited();
        return false;
    }
    const std::string id = model_.promptId(index.row());
    // tab_ is only told again when the row under the pointer changes.
    if (tab_.dropTargetPromptId() != id) {
        // Leaving the old row clears its tint; the dragged prompt's own row takes none.
        tab_.dropExited();
        tab_.dropEntered(id);
    }
    return true;
}

void PromptTableView::dragLeaveEvent(QDragLeaveEvent*) {
    // The pointer left the table during the drag: edge scrolling and the tint end.
    stopEdgeScroll();
    tab_.dropExited();
}

// Qt's own auto-scroll measures from the last drag event's point, which moves with the
// rows, so with the pointer at rest it stopped after scrolling one margin.
void PromptTableView::followDragToEdge(const QPoint& position) {
    const int margin = autoScrollMargin();
    // With kRowHeight 30 each tick scrolls 10px; at 50ms a tick that is 200px per second.
    const int step = kRowHeight / 3;
    edgeScrollPosition_ = position;
    // Above the top margin the step is -10, inside the bottom margin +10, and anywhere else 0.
    edgeScrollStep_ = position.y() < margin ? -step : position.y() >= viewport()->height() - margin ? step : 0;
    if (edgeScrollStep_ == 0) {
        stopEdgeScroll();
    } else if (!edgeScroll_.isActive()) {
        edgeScroll_.start(50, this);
    }
}

void PromptTableView::stopEdgeScroll() {
    edgeScroll_.stop();
    edgeScrollStep_ = 0;
}

void PromptTableView::timerEvent(QTimerEvent* event) {
    // Timers other than the edge scroll, such as QAbstractItemView's own, go to the base class.
    if (event->timerId() != edgeScroll_.timerId()) {
        QTableView::timerEvent(event);
        return;
    }
    QScrollBar* scroll = verticalScrollBar();
    // The scroll bar clamps the value, so at either end the ticks just stop moving the rows.
    scroll->setValue(scroll->value() + edgeScrollStep_);
    // The rows move under the resting pointer: the tint follows to the row now under it.
    showDropTarget(edgeScrollPosition_);
}

void PromptTableView::dropEvent(QDropEvent* event) {
    stopEdgeScroll();
    // The target row is taken at the drop point. tab_.performDrop decides with the target id and
    // the dragged text.
    const QModelIndex index = indexAt(event->position().toPoint());
    const std::string text = event->mimeData()->text().toStdString();
    // A drop outside any row, or one that tab_ refuses, is ignored.
    if (index.isValid() && tab_.performDrop(model_.promptId(index.row()), text)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

}  // namespace quorvel
