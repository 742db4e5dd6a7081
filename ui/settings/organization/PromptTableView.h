#pragma once

#include <QBasicTimer>
#include <QPoint>
#include <QTableView>

class QDrag;
#include <functional>
#include <string>

namespace quorvel {

class OrganizationTabModel;
class PromptTableModel;

// The Organization tab's prompt table: one line per listed prompt with its drag handle,
// tick box, title, category menu, tags, usage count and edit button, drawn by a delegate
// (no widget per row). In Manual order a row is dragged by its handle onto another row; the
// drag carries the prompt's id as plain text.
class PromptTableView final : public QTableView {
public:
    static constexpr int kRowHeight = 30;
    static constexpr int kSidePadding = 12;

    PromptTableView(OrganizationTabModel& tab, PromptTableModel& model, QWidget* parent = nullptr);

    // Runs a started drag until it ends: QDrag::exec, whose platform loop delivers the
    // drag events; tests put a stand-in for that loop here.
    using DragLoop = std::function<void(QDrag&)>;
    void setDragLoop(DragLoop loop) { dragLoop_ = std::move(loop); }

    // Runs `change` (a refresh of the model) and scrolls back to where the table was.
    void keepingScrollPosition(const std::function<void()>& change);
    // Makes the tab's current prompt the current row; rows replaced by a refresh lose it.
    void showCurrentPrompt();
    // The row's rectangle of one column, in viewport coordinates (for tests and menus).
    QRect cellRect(int row, int column) const;
    int hoveredHandleRow() const { return hoveredHandleRow_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    class RowDelegate;

    void showCategoryMenu(int row);
    void startRowDrag(int row);
    void setHoveredHandleRow(int row);
    bool isOnHandle(const QModelIndex& index) const;
    // Tints the row under `position` as the drop target; false when no row is there.
    bool showDropTarget(const QPoint& position);
    void followDragToEdge(const QPoint& position);
    void stopEdgeScroll();

    OrganizationTabModel& tab_;
    PromptTableModel& model_;
    RowDelegate* delegate_;
    int hoveredHandleRow_ = -1;
    int pressedHandleRow_ = -1;
    QPoint pressPosition_;
    DragLoop dragLoop_;
    // Scrolls the table while a dragged row is held near its top or bottom edge; the
    // platform sends no drag events while the pointer rests, so the scrolling runs on a timer.
    QBasicTimer edgeScroll_;
    int edgeScrollStep_ = 0;
    QPoint edgeScrollPosition_;
};

}  // namespace quorvel
