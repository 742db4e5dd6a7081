#pragma once

#include <QDialog>
#include <QListView>
#include <QPersistentModelIndex>

class QComboBox;
class QLabel;
class QLineEdit;

namespace quorvel {

class LogListModel;
class LogService;

// The list of the log viewer. Entries arrive at the top; while the user has scrolled
// down, the view moves with them so the lines being read stay where they are.
class LogListView final : public QListView {
    Q_OBJECT

public:
    explicit LogListView(QWidget* parent = nullptr);
    void setModel(QAbstractItemModel* model) override;

protected:
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rememberTopRow();

    QPersistentModelIndex anchor_;
    int anchorTop_ = 0;
};

// The Debug tab's log viewer: the in-memory log, newest first, narrowed by a level menu
// and a search field, live as entries are logged; "Clear" empties the log, "Done" closes.
// Selected entries are copied with Ctrl+C or the context menu.
class RealLogViewer final : public QDialog {
    Q_OBJECT

public:
    explicit RealLogViewer(LogService& log, QWidget* parent = nullptr);

    LogListModel& model() const { return *model_; }

protected:
    // Return typed in the search field does nothing more: the default button stays unpressed.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyFilter();
    void copySelection();
    void updateEmptyState();

    LogService& log_;
    LogListModel* model_;
    QComboBox* level_;
    QLineEdit* search_;
    LogListView* list_;
    QLabel* empty_;
};

}  // namespace quorvel
