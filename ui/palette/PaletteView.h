#pragma once

#include <QElapsedTimer>
#include <QWidget>
#include <vector>

#include "common/Signal.h"
#include "foundation/FontSize.h"

class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QToolButton;
class QPushButton;
class QHBoxLayout;
class QVBoxLayout;
class QVariantAnimation;

namespace quorvel {

class PaletteViewModel;
class PromptListModel;
class PromptRowDelegate;
class ToastView;

// The palette's content: the search field with the clear and sort buttons, the list of
// prompts (or an empty state), the key hints and the count, with the sort-mode toast over
// them at the top. It draws its model and hands every input to it. Keys other than typing and Return reach the
// model through the palette key monitor; clicks never take the focus from the search field.
class PaletteView final : public QWidget {
    Q_OBJECT

public:
    PaletteView(PaletteViewModel& model, bool dark, QWidget* parent = nullptr);
    ~PaletteView() override;

    QLineEdit* searchField() const { return searchField_; }
    QListView* listView() const { return listView_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildFooter();
    QWidget* buildFirstUsePage();
    QWidget* buildNoResultsPage();
    QLabel* label(const QString& text, double points, bool secondary, int weight = 0);
    QLabel* symbolLabel(const char* name, int side);
    QVBoxLayout* emptyStateColumn(QWidget& page, const char* symbol, const QString& title);
    QColor tone(bool secondary) const;
    void rowsChanged();
    // The list's current and selected item follow the palette's selection.
    void mirrorSelection();
    void refreshSortButton();
    void scrollToRow(int row);
    void showToast();
    void placeToast();
    void handleRowPress(QMouseEvent* event, bool doubleClick);

    PaletteViewModel& model_;
    bool dark_;
    FontSize fontSize_;
    QLineEdit* searchField_ = nullptr;
    QToolButton* clearButton_ = nullptr;
    QToolButton* sortButton_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QListView* listView_ = nullptr;
    PromptListModel* listModel_ = nullptr;
    PromptRowDelegate* rowDelegate_ = nullptr;
    QLabel* noResultsMessage_ = nullptr;
    QLabel* countLabel_ = nullptr;
    ToastView* toast_ = nullptr;
    // Eases the list to the row the keyboard selected.
    QVariantAnimation* scrollAnimation_ = nullptr;
    // Qt reports a third quick click as a plain press: it is told apart by the time
    // since the double click.
    QElapsedTimer sinceDoubleClick_;
    std::int64_t shownSelection_ = 0;
    std::vector<Connection> subscriptions_;
};

}  // namespace quorvel
