/*
 * Drives the real Organization tab over an in-memory library and a fake loop, clock and uuid
 * source. It uses mouse clicks, key presses, context-menu, drag and focus events, and checks what
 * the tab model, the store and the widgets end up showing. Each fixture shows the tab and calls
 * settle after every action, because the tab only updates after a turn of the fake loop; settle
 * runs that loop until idle and then Qt's own queue. The keyboard fixture makes the tab's window
 * active, sends each key to whichever widget holds the focus, and walks the focus chain with
 * tabTo. A parameterized suite covers row-menu actions, a 300-prompt fixture covers scrolling, and
 * two tests reach the tab through the settings window.
 */
#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDialog>
#include <QDrag>
#include <QFocusEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <array>
#include <functional>
#include <utility>

#include "QtAlerts.h"
#include "ShownLabel.h"
#include "editor/PromptEditorView.h"
#include "fakes/FakeAlerts.h"
#include "fakes/OrganizationTestbed.h"
#include "organization/OrganizationTabModel.h"
#include "settings/SettingsUiTestbed.h"
#include "settings/SettingsView.h"
#include "settings/organization/CategorySheet.h"
#include "settings/organization/OrganizationSettingsTab.h"
#include "settings/organization/PromptEditorSheet.h"
#include "settings/organization/PromptTableModel.h"
#include "settings/organization/PromptTableView.h"
#include "shell/QuitFromMenu.h"

namespace quorvel {
namespace {

// Every third prompt, starting with Prompt 0, is in Work and the rest have no category. With six
// prompts, Work holds Prompt 0 and Prompt 3 and the others are uncategorized.
std::vector<PromptFields> library(int count) {
    std::vector<PromptFields> fields;
    for (int i = 0; i < count; ++i) {
        fields.push_back({.title = "Prompt " + std::to_string(i),
                          .category = i % 3 == 0 ? std::optional<std::string>("Work") : std::nullopt,
                          .displayOrder = i});
    }
    return fields;
}

// The real tab over the library on the fakes; the tab redraws one (fake) loop turn after a change.
class OrganizationTabTest : public ::testing::Test {
protected:
    // Six prompts unless a subclass asks for more; the tab is shown at 900 by 600 and settled
    // before any test step.
    explicit OrganizationTabTest(int prompts = 6) : bed(library(prompts)) {
        tab.resize(900, 600);
        tab.show();
        settle();
    }

    void settle() {
        bed.env.loop.runUntilIdle();
        QApplication::processEvents();
    }

    // Looks a widget up by object name anywhere under the tab. A miss records a failure that names
    // the widget and returns null.
    template <typename Widget>
    Widget* find(const QString& name) {
        auto* widget = tab.findChild<Widget*>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }

    void click(const QString& name) {
        QTest::mouseClick(find<QAbstractButton>(name), Qt::LeftButton);
        settle();
    }

    // Clicks the centre of the cell's rectangle in viewport coordinates, then settles so the
    // change shows.
    void clickCell(int row, int column) {
        QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, table().cellRect(row, column).center());
        settle();
    }

    PromptTableView& table() { return tab.table(); }
    QAbstractItemModel& rows() { return *table().model(); }
    // Titles in the table's current row order, after its filter and sort.
    std::vector<std::string> shownTitles() {
        std::vector<std::string> titles;
        for (int row = 0; row < rows().rowCount(); ++row) {
            titles.push_back(rows().index(row, PromptTableModel::titleColumn).data().toString().toStdString());
        }
        return titles;
    }
    const std::vector<std::string>& categories() { return bed.store.categoryManager().categories.get(); }
    // A sheet still present as a hidden child counts as closed.
    bool isOpen(const QString& sheetName) {
        auto* sheet = tab.findChild<QWidget*>(sheetName);
        return sheet && sheet->isVisible();
    }

    OrganizationTestbed bed;
    // Declared after bed, so it is built from a complete testbed and destroyed before it.
    OrganizationSettingsTab tab{bed.store, bed.env.loop, bed.env.clock, bed.env.uuids, [] { return FontSize::medium; }};
};

TEST_F(OrganizationTabTest, SidebarToolbarAndTableFollowTheControls) {
    EXPECT_EQ(shownTitles().size(), 6u);
    EXPECT_FALSE(find<QToolButton>("rename-category-button")->isVisibleTo(&tab));
    EXPECT_FALSE(find<QWidget>("archive-button")->isVisibleTo(&tab));

    // Work holds Prompt 0 and Prompt 3; selecting it shows the rename and delete buttons that were
    // hidden before.
    click("category-entry-Work");
    EXPECT_EQ(shownTitles(), (std::vector<std::string>{"Prompt 0", "Prompt 3"}));
    EXPECT_TRUE(find<QPushButton>("category-entry-Work")->property("selectedEntry").toBool());
    EXPECT_TRUE(find<QToolButton>("rename-category-button")->isVisibleTo(&tab));
    EXPECT_TRUE(find<QToolButton>("delete-category-button")->isVisibleTo(&tab));

    // Row 1 is Prompt 3; one tick brings up the count and the archive button.
    clickCell(1, PromptTableModel::selectColumn);
    EXPECT_EQ(find<QLabel>("selected-count-label")->text(), "1 selected");
    EXPECT_TRUE(find<QWidget>("archive-button")->isVisibleTo(&tab));
    EXPECT_TRUE(rows().index(1, 0).data(PromptTableModel::TickedRole).toBool());

    click("uncategorized-entry");
    EXPECT_EQ(shownTitles(), (std::vector<std::string>{"Prompt 1", "Prompt 2", "Prompt 4", "Prompt 5"}));
    EXPECT_FALSE(find<QToolButton>("rename-category-button")->isVisibleTo(&tab));
    EXPECT_EQ(find<QLabel>("selected-count-label")->text(), "1 selected");  // the hidden tick stays

    // With archived prompts shown, the same button reads Unarchive.
    click("show-archived-checkbox");
    EXPECT_EQ(find<QPushButton>("archive-button")->text(), "Unarchive");

    auto* sortOrder = find<QComboBox>("sort-order-picker");
    // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice, so
    // the signal is emitted by hand for the tab to react to.
    sortOrder->setCurrentIndex(1);
    Q_EMIT sortOrder->activated(1);
    settle();
    EXPECT_EQ(tab.model().filter().sortOrder, OrganizationSortOrder::name);
    // Under name order, row 0 reports that it cannot be dragged.
    EXPECT_FALSE(rows().index(0, 0).data(PromptTableModel::DraggableRole).toBool());

    // The palette's sort-mode segment changes both the store's mode and the description under it.
    click("palette-sort-manual");
    EXPECT_EQ(bed.store.paletteSortMode.get(), PaletteSortMode::manual);
    EXPECT_EQ(find<QLabel>("palette-sort-mode-description")->text(), "Uses your custom drag-and-drop order");
}

TEST_F(OrganizationTabTest, RowMenusChangeThePrompt) {
    // A mouse context-menu event on row 2, Prompt 2, opens the row menu; its Add to Favorites
    // action is triggered directly rather than clicked.
    const QPoint at = table().cellRect(2, PromptTableModel::titleColumn).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, table().viewport()->mapToGlobal(at));
    QApplication::sendEvent(table().viewport(), &event);
    auto* menu = find<QMenu>("prompt-row-menu");
    ASSERT_NE(menu, nullptr);
    for (QAction* action : menu->actions()) {
        if (action->text() == "Add to Favorites") action->trigger();
    }
    menu->close();
    settle();
    EXPECT_TRUE(bed.prompt("Prompt 2").isFavorite);

    clickCell(2, PromptTableModel::categoryColumn);
    auto* categoryMenu = find<QMenu>("category-menu");
    ASSERT_NE(categoryMenu, nullptr);
    QStringList titles;
    for (QAction* action : categoryMenu->actions()) {
        if (!action->isSeparator()) titles << action->text();
    }
    // With separators skipped: None first, then the two categories.
    EXPECT_EQ(titles, (QStringList{"None", "Personal", "Work"}));
    // The last action is Work, so Prompt 2 moves into Work.
    categoryMenu->actions().last()->trigger();
    categoryMenu->close();
    settle();
    EXPECT_EQ(bed.prompt("Prompt 2").category, "Work");

    // The edit cell opens the editor on that row's prompt.
    clickCell(2, PromptTableModel::editColumn);
    ASSERT_TRUE(tab.model().editingPrompt());
    EXPECT_EQ(tab.model().editingPrompt()->title, "Prompt 2");
}

TEST_F(OrganizationTabTest, CategoryNamesShowTheirAmpersandInTheSidebarAndTheMenu) {
    // Qt reads a single & in button and action text as a shortcut marker, so texts are compared
    // through shownLabel, which gives what the user sees, rather than raw.
    ASSERT_TRUE(bed.store.renameCategory("Personal", "R&D"));
    settle();
    EXPECT_EQ(shownLabel(find<QPushButton>("category-entry-R&D")->text()), "R&D");

    // Row 0 only serves to open the menu, which lists every category.
    clickCell(0, PromptTableModel::categoryColumn);
    auto* categoryMenu = find<QMenu>("category-menu");
    ASSERT_NE(categoryMenu, nullptr);
    QStringList shown;
    for (const QAction* action : categoryMenu->actions()) {
        if (!action->isSeparator()) shown << shownLabel(action->text());
    }
    EXPECT_TRUE(shown.contains("R&D")) << shown.join(", ").toStdString();
    categoryMenu->close();
}

TEST_F(OrganizationTabTest, ReturnInTheTabEditsTheOneTickedPrompt) {
    // With nothing ticked, Return opens no editor; with one prompt ticked (row 4, Prompt 4), it
    // opens that prompt.
    tab.setFocus();
    QTest::keyClick(&tab, Qt::Key_Return);
    settle();
    EXPECT_FALSE(tab.model().editingPrompt());

    clickCell(4, PromptTableModel::selectColumn);
    QTest::keyClick(&tab, Qt::Key_Return);
    settle();
    ASSERT_TRUE(tab.model().editingPrompt());
    EXPECT_EQ(tab.model().editingPrompt()->title, "Prompt 4");
}

// A press and a move on a row's handle start a real QDrag; the drag and drop events that
// the platform's drag loop would deliver reach the table through Qt's event dispatch.
TEST_F(OrganizationTabTest, DraggingARowByItsHandleMovesItBeforeTheRowItIsDroppedOn) {
    QWidget* viewport = table().viewport();
    const QPoint from = table().cellRect(4, PromptTableModel::handleColumn).center();
    const QPoint to = table().cellRect(1, PromptTableModel::titleColumn).center();
    QString carried;
    bool tinted = false;
    bool accepted = false;
    // Replaces the platform's drag loop with this function, which the table is expected to call
    // with the QDrag it starts. The function delivers enter, move and drop at row 1's title cell,
    // and records what the drag carried and whether the rows were tinted and the drop accepted.
    table().setDragLoop([&](QDrag& drag) {
        const QMimeData* data = drag.mimeData();
        carried = data->text();
        QDragEnterEvent enter(to, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(to, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        settle();
        // While hovering, row 1 is marked as the drop target and row 4 as the row being dragged.
        tinted = rows().index(1, 0).data(PromptTableModel::DropTargetRole).toBool() &&
                 rows().index(4, 0).data(PromptTableModel::DraggedRole).toBool();
        QDropEvent drop(to, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
        accepted = drop.isAccepted();
    });
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    // A move 20 px down with the button held is far enough to start the drag.
    QMouseEvent pull(QEvent::MouseMove, from + QPoint(0, 20), viewport->mapToGlobal(from + QPoint(0, 20)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &pull);
    settle();

    // The drag carries the dragged prompt's id as plain text.
    EXPECT_EQ(carried.toStdString(), bed.id("Prompt 4"));
    EXPECT_TRUE(tinted);
    EXPECT_TRUE(accepted);
    // Prompt 4 now sits just before Prompt 1, the row it was dropped on.
    EXPECT_EQ(shownTitles(),
              (std::vector<std::string>{"Prompt 0", "Prompt 4", "Prompt 1", "Prompt 2", "Prompt 3", "Prompt 5"}));
    // Both drag marks are cleared after the drop.
    EXPECT_FALSE(tab.model().draggedPromptId());
    EXPECT_FALSE(tab.model().dropTargetPromptId());

    // With the drag over, the same text dropped from elsewhere is refused.
    QMimeData outside;
    outside.setText(carried);
    QDragEnterEvent enter(to, Qt::CopyAction, &outside, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    EXPECT_FALSE(enter.isAccepted());
}

TEST_F(OrganizationTabTest, CategorySheetsTakeCtrlReturnNotReturnAndEscapeEmptiesThem) {
    struct Case {
        const char* button;
        const char* sheet;
        const char* typed;
        std::vector<std::string> categories;
    };
    // Work is selected first so the rename sheet acts on it. The two cases then run in order, the
    // second on the categories the first left.
    click("category-entry-Work");
    for (const Case& c :
         {Case{"add-category-button", "add-category-sheet", " Travel ", {"Personal", "Work", "Travel"}},
          Case{"rename-category-button", "rename-category-sheet", "Team", {"Personal", "Team", "Travel"}}}) {
        const std::vector<std::string> before = categories();
        click(c.button);
        ASSERT_TRUE(isOpen(c.sheet)) << c.sheet;
        auto* sheet = find<CategorySheet>(c.sheet);
        sheet->activateWindow();
        QLineEdit* field = sheet->field();
        // selectAll, so the typed text replaces whatever the field already holds.
        field->selectAll();
        QTest::keyClicks(field, c.typed);
        // Plain Return must leave the sheet open and the categories unchanged.
        QTest::keyClick(field, Qt::Key_Return);
        settle();
        EXPECT_TRUE(isOpen(c.sheet)) << "Return alone";
        EXPECT_EQ(categories(), before);

        // Ctrl+Return commits: " Travel " is added, trimmed, after the others; then Work is
        // renamed to Team in its place.
        QTest::keyClick(field, Qt::Key_Return, Qt::ControlModifier);
        settle();
        EXPECT_FALSE(isOpen(c.sheet));
        EXPECT_EQ(categories(), c.categories);

        // Escape leaves it without a change and empties what was typed.
        click(c.button);
        auto* again = find<CategorySheet>(c.sheet);
        QTest::keyClicks(again->field(), "Other");
        QTest::keyClick(again->field(), Qt::Key_Escape);
        settle();
        EXPECT_FALSE(isOpen(c.sheet));
        EXPECT_EQ(categories(), c.categories);
        // Escape clears the draft names of both sheets in the model.
        EXPECT_EQ(tab.model().newCategoryName(), "");
        EXPECT_EQ(tab.model().renameCategoryName(), "");
    }
    // The selection follows the renamed category.
    EXPECT_EQ(tab.model().selectedCategory(), "Team");
}

// The placeholder and the typed name keep clear of the field's rounded edges.
TEST_F(OrganizationTabTest, TheCategoryNameFieldPadsItsText) {
    // The field scrolls its text as it paints.
    const auto cursorX = [](QLineEdit& field) {
        field.repaint();
        return field.inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    };
    click("add-category-button");
    QLineEdit* field = find<CategorySheet>("add-category-sheet")->field();
    EXPECT_EQ(field->placeholderText(), "Category Name");
    // With nothing typed, the cursor stands at least 7 px in from the left edge.
    EXPECT_GE(cursorX(*field), 7);
    QTest::keyClicks(field, QString(50, 'W'));  // scrolled: the cursor at the right edge
    // Scrolled to the end, it stays at least 7 px in from the right edge.
    EXPECT_LE(cursorX(*field), field->width() - 7);
}

TEST_F(OrganizationTabTest, DeleteCategoryAlertAsksAndRemovesTheCategory) {
    click("category-entry-Work");
    click("delete-category-button");
    auto* alert = find<QMessageBox>("delete-category-alert");
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->informativeText(),
              "Are you sure you want to delete 'Work'? Prompts in this category will become uncategorized.");
    // Wide enough for lines of text, not a few words each, and for its title in the title bar.
    const QFontMetrics metrics = alert->fontMetrics();
    // The informative label must be at least 55 average characters wide, and the alert 100 px
    // wider than its title's text.
    EXPECT_GE(alert->findChild<QLabel*>("qt_msgbox_informativelabel")->width(), metrics.averageCharWidth() * 55);
    EXPECT_GE(alert->width(), metrics.horizontalAdvance(alert->windowTitle()) + 100);
    // Escape cancels: the alert closes and Work stays.
    QTest::keyClick(alert, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(isOpen("delete-category-alert"));
    EXPECT_EQ(categories(), (std::vector<std::string>{"Personal", "Work"}));

    click("delete-category-button");
    // Confirming removes Work, returns the sidebar to All Prompts, and leaves Prompt 0, which was
    // in Work, with no category.
    click("delete-category-confirm-button");
    EXPECT_EQ(categories(), (std::vector<std::string>{"Personal"}));
    EXPECT_TRUE(find<QPushButton>("all-prompts-entry")->property("selectedEntry").toBool());
    EXPECT_EQ(bed.prompt("Prompt 0").category, std::nullopt);
}

// The title bar's close button and Alt+F4 reject the alert without any of its buttons.
TEST_F(OrganizationTabTest, DeleteCategoryAlertClosedWithoutItsButtonsLetsTheNextDeleteAsk) {
    // Captureless lambdas convert to plain function pointers, so both ways of closing fit one
    // array.
    const std::pair<const char*, void (*)(QMessageBox&)> closings[] = {
        {"reject", [](QMessageBox& alert) { alert.reject(); }},
        {"close", [](QMessageBox& alert) { alert.close(); }},
    };
    click("category-entry-Work");
    for (const auto& [how, close] : closings) {
        click("delete-category-button");
        auto* alert = find<QMessageBox>("delete-category-alert");
        ASSERT_NE(alert, nullptr) << how;
        close(*alert);
        settle();
        // Deletions queued with deleteLater run only when their DeferredDelete events are sent,
        // which processEvents in a loop like settle's does not do. They are flushed by hand before
        // checking that the alert is gone.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The model no longer counts the confirmation as showing, so the next delete can ask
        // again.
        EXPECT_FALSE(tab.model().isShowingDeleteConfirmation()) << how;
        EXPECT_TRUE(tab.findChildren<QMessageBox*>().isEmpty()) << how << ": the closed alert is freed";
    }
    // After both closings, a third delete still opens the alert, and nothing has been deleted.
    click("delete-category-button");
    EXPECT_TRUE(isOpen("delete-category-alert"));
    EXPECT_EQ(categories(), (std::vector<std::string>{"Personal", "Work"}));
}

TEST_F(OrganizationTabTest, EditorSheetStaysOpenWithTheReasonWhenTheLibraryRefusesThePrompt) {
    click("new-prompt-button");
    ASSERT_TRUE(isOpen("prompt-editor-sheet"));
    auto* sheet = find<PromptEditorSheet>("prompt-editor-sheet");
    auto* title = sheet->findChild<QLineEdit*>("prompt-title-field");
    ASSERT_NE(title, nullptr);
    title->selectAll();
    // The library refuses this title, as the error below shows, while it accepts "Ratio".
    QTest::keyClicks(title, "Ratio: 2");
    QTest::keyClick(title, Qt::Key_Return);  // Return alone saves nothing
    settle();
    EXPECT_TRUE(isOpen("prompt-editor-sheet"));
    EXPECT_EQ(bed.store.prompts.get().size(), 6u);

    // Save keeps the sheet open, shows the library's reason and keeps what was typed; nothing is
    // added.
    QTest::mouseClick(sheet->findChild<QPushButton*>("save-button"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(isOpen("prompt-editor-sheet"));
    EXPECT_EQ(sheet->findChild<QLabel*>("prompt-editor-error")->text(), "Prompt title contains invalid characters");
    EXPECT_EQ(title->text(), "Ratio: 2");
    EXPECT_EQ(bed.store.prompts.get().size(), 6u);

    title->selectAll();
    QTest::keyClicks(title, "Ratio");
    // Ctrl+Return saves the accepted title, which lands as the last prompt.
    QTest::keyClick(title, Qt::Key_Return, Qt::ControlModifier);
    settle();
    EXPECT_FALSE(isOpen("prompt-editor-sheet"));
    EXPECT_EQ(bed.store.prompts.get().back().title, "Ratio");
}

TEST_F(OrganizationTabTest, EscapeClosesTheEditorSheetWithoutStoring) {
    clickCell(0, PromptTableModel::editColumn);
    auto* sheet = find<PromptEditorSheet>("prompt-editor-sheet");
    ASSERT_NE(sheet, nullptr);
    auto* title = sheet->findChild<QLineEdit*>("prompt-title-field");
    // Typed onto the existing title; Escape then discards it.
    QTest::keyClicks(title, " changed");
    QTest::keyClick(title, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(isOpen("prompt-editor-sheet"));
    EXPECT_FALSE(tab.model().editingPrompt());
    // The store still holds the old title.
    EXPECT_EQ(bed.prompt("Prompt 0").title, "Prompt 0");
}

// Quitting closes every window and stops at the first that refuses: an open sheet takes
// the close as a cancel and goes, so the quit goes on.
TEST_F(OrganizationTabTest, AnOpenSheetLetsAQuitCloseIt) {
    click("category-entry-Work");
    for (const auto& [opener, sheetName] : {std::pair{"add-category-button", "add-category-sheet"},
                                            std::pair{"rename-category-button", "rename-category-sheet"}}) {
        click(opener);
        ASSERT_TRUE(isOpen(sheetName)) << sheetName;
        // close() answers true: the sheet accepts the close as a cancel, so a quit going through
        // every window is not stopped by it.
        EXPECT_TRUE(find<QWidget>(sheetName)->close()) << sheetName;
        settle();
        EXPECT_FALSE(isOpen(sheetName)) << sheetName;
    }
    clickCell(0, PromptTableModel::editColumn);
    ASSERT_TRUE(isOpen("prompt-editor-sheet"));
    EXPECT_TRUE(find<QWidget>("prompt-editor-sheet")->close());
    settle();
    // Closing the editor also ends editing in the model.
    EXPECT_FALSE(tab.model().editingPrompt());
}

// "Quit Quorvel" with changes typed in the editor sheet, a window of its own inside the
// tab's window: one question, and Discard lets the program quit.
TEST_F(OrganizationTabTest, QuittingAsksOnceAboutTheSheetsUnsavedChanges) {
    clickCell(0, PromptTableModel::editColumn);
    auto* sheet = find<PromptEditorSheet>("prompt-editor-sheet");
    ASSERT_NE(sheet, nullptr);
    QTest::keyClicks(sheet->findChild<QLineEdit*>("prompt-title-field"), "Draft");
    FakeAlerts alerts;
    alerts.answer = 1;  // Discard
    // With Discard chosen, the quit goes ahead.
    EXPECT_TRUE(mayQuitFromMenu(alerts));
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].messageText, "Save changes to \u201CDraft\u201D before quitting?");
}

// Cancel on the question leaves the keyboard with the sheet, where it was, and not with
// the tab's window that the sheet blocks.
TEST_F(OrganizationTabTest, CancelOnTheQuitQuestionGivesTheKeyboardBackToTheSheet) {
    clickCell(0, PromptTableModel::editColumn);
    auto* sheet = find<PromptEditorSheet>("prompt-editor-sheet");
    ASSERT_NE(sheet, nullptr);
    auto* title = sheet->findChild<QLineEdit*>("prompt-title-field");
    // Made the active window, so the typed text and the focus are in the sheet.
    QApplication::setActiveWindow(sheet);
    QTest::keyClicks(title, "Draft");
    ASSERT_EQ(QApplication::focusWidget(), title);

    // Queued on the event loop, so it runs while the real question is open. It finds that question
    // as the active modal widget and presses Cancel.
    QTimer::singleShot(0, [] {
        auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(question, nullptr);
        for (QAbstractButton* button : question->buttons()) {
            if (button->text() == "Cancel") button->click();
        }
    });
    QtAlerts alerts;
    // Cancel stops the quit.
    EXPECT_FALSE(mayQuitFromMenu(alerts));
    // Lets the activation and focus changes that follow the question's closing arrive before the
    // checks.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), sheet);
    EXPECT_EQ(QApplication::focusWidget(), title);
    EXPECT_TRUE(isOpen("prompt-editor-sheet"));
}

// The tab worked from the keyboard alone: keys go to the widget that has the focus, as
// the window system would send them.
class OrganizationKeyboardTest : public OrganizationTabTest {
protected:
    OrganizationKeyboardTest() {
        // Made active and focused as if by Tab, so key presses reach the tab's widgets.
        QApplication::setActiveWindow(&tab);
        tab.setFocus(Qt::TabFocusReason);
    }

    static QString focused() {
        const QWidget* focus = QApplication::focusWidget();
        return focus ? focus->objectName() : QString();
    }

    // Sends the keys to the focus widget and settles, so each press reaches whatever widget the
    // previous press moved the focus to.
    void press(QKeyCombination keys) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "no widget has the keyboard focus";
        QTest::keyClick(focus, keys.key(), keys.keyboardModifiers());
        settle();
    }

    // Presses Tab until `name` has the focus; false when it never got it.
    bool tabTo(const QString& name) {
        // Capped at 40 presses, so a control outside the focus chain fails the test rather than
        // looping.
        for (int presses = 0; presses < 40 && focused() != name; ++presses) press(Qt::Key_Tab);
        return focused() == name;
    }
};

TEST_F(OrganizationKeyboardTest, TabAndShiftTabReachEveryControlInReadingOrder) {
    // Work is selected and Prompt 0 ticked, so the rename, delete and selection buttons are
    // visible and in the chain.
    tab.model().selectCategory("Work");
    tab.model().toggleSelection(bed.id("Prompt 0"));
    settle();
    const QStringList order = {"all-prompts-entry",      "uncategorized-entry",    "category-entry-Personal",
                               "category-entry-Work",    "add-category-button",    "rename-category-button",
                               "delete-category-button", "palette-sort-smart",     "move-to-button",
                               "archive-button",         "delete-selected-button", "new-prompt-button",
                               "show-archived-checkbox", "sort-order-picker",      "prompt-table"};
    QStringList forward;
    // Starting from the tab itself, the first Tab reaches the first entry.
    for (qsizetype step = 0; step < order.size(); ++step) {
        press(Qt::Key_Tab);
        forward << focused();
    }
    EXPECT_EQ(forward.join(", ").toStdString(), order.join(", ").toStdString());

    QStringList backward;
    // Starting on the table, order.size() − 1 Shift+Tabs walk back to the first entry.
    for (qsizetype step = 1; step < order.size(); ++step) {
        press(QKeyCombination(Qt::ShiftModifier, Qt::Key_Tab));
        backward << focused();
    }
    // The reverse of order without its last entry, the table the walk starts from.
    const QStringList reversed(order.crbegin() + 1, order.crend());
    EXPECT_EQ(backward.join(", ").toStdString(), reversed.join(", ").toStdString());
}

TEST_F(OrganizationKeyboardTest, EveryControlWorksFromTheKeyboard) {
    using Keys = std::vector<QKeyCombination>;
    const QKeyCombination space(Qt::Key_Space);
    struct Case {
        const char* control;
        Keys keys;
        std::function<bool()> done;
    };
    // The cases run in order on one tab, and each builds on the state the earlier ones left. Down
    // three times from All Prompts passes Uncategorized and Personal to reach Work. The table is
    // then sorted by name, so Down from its first row and Space tick Prompt 3, Return opens it,
    // and the archive button archives that ticked prompt. T, R, I, P without Shift type "trip".
    const Case cases[] = {
        {"all-prompts-entry", Keys{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, space},
         [&] { return tab.model().selectedCategory() == "Work"; }},
        {"palette-sort-smart", Keys{Qt::Key_Right},
         [&] { return bed.store.paletteSortMode.get() == PaletteSortMode::manual; }},
        {"sort-order-picker", Keys{Qt::Key_Down},
         [&] { return tab.model().filter().sortOrder == OrganizationSortOrder::name; }},
        // Under "Work" by name: Prompt 0, Prompt 3.
        {"prompt-table", Keys{Qt::Key_Down, space}, [&] { return tab.model().isSelected(bed.id("Prompt 3")); }},
        {"prompt-table", Keys{Qt::Key_Return},
         [&] { return tab.model().editingPrompt() && tab.model().editingPrompt()->title == "Prompt 3"; }},
        {"archive-button", Keys{space}, [&] { return bed.prompt("Prompt 3").isArchived; }},
        {"show-archived-checkbox", Keys{space}, [&] { return tab.model().filter().showArchived; }},
        {"new-prompt-button", Keys{space},
         [&] { return tab.model().editingPrompt() && tab.model().editingPrompt()->title == "New Prompt"; }},
        {"add-category-button",
         Keys{space, Qt::Key_T, Qt::Key_R, Qt::Key_I, Qt::Key_P, Qt::ControlModifier | Qt::Key_Return},
         [&] {
             return categories() == std::vector<std::string>{"Personal", "Work", "trip"};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        // tabTo presses nothing when the control already has the focus, so the Return case acts on
        // the row the previous case left current.
        ASSERT_TRUE(tabTo(c.control)) << "the focus is on " << focused().toStdString();
        for (const QKeyCombination keys : c.keys) press(keys);
        EXPECT_TRUE(c.done());
        // An editor the case opened is left with Escape; the window manager then hands the
        // keyboard back to the tab's window, whose focus is still in the tab.
        if (tab.model().editingPrompt()) press(Qt::Key_Escape);
        EXPECT_FALSE(tab.model().editingPrompt());
        QApplication::setActiveWindow(&tab);
        // Only requires the focus to be somewhere inside the tab.
        EXPECT_TRUE(tab.isAncestorOf(QApplication::focusWidget())) << focused().toStdString();
    }
}

// The sidebar's buttons below the entries take Return and Enter as they take Space.
TEST_F(OrganizationKeyboardTest, ReturnOrEnterPressesTheSidebarButtons) {
    tab.model().selectCategory("Work");
    settle();
    const struct {
        const char* button;
        QKeyCombination key;
        const char* opens;
    } cases[] = {
        {"add-category-button", QKeyCombination(Qt::Key_Return), "add-category-sheet"},
        {"rename-category-button", QKeyCombination(Qt::KeypadModifier, Qt::Key_Enter), "rename-category-sheet"},
        {"delete-category-button", QKeyCombination(Qt::Key_Return), "delete-category-alert"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        QApplication::setActiveWindow(&tab);
        ASSERT_TRUE(tabTo(c.button)) << "the focus is on " << focused().toStdString();
        press(c.key);
        EXPECT_TRUE(isOpen(c.opens));
        // Whatever opened is closed with reject, so the next case starts from the tab.
        if (auto* opened = tab.findChild<QDialog*>(c.opens)) opened->reject();
        settle();
    }
}

// The controls the tab draws itself show where the keyboard is: the chosen sort-mode
// segment is ringed, and so is the current row of the table while the table has the focus.
TEST_F(OrganizationKeyboardTest, TheKeyboardFocusIsRingedOnTheControlsTheTabDraws) {
    QWidget* segment = find<QWidget>("palette-sort-smart");
    // Grabbed before the segment has the focus, for comparison.
    const QImage plainSegment = segment->grab().toImage();
    ASSERT_TRUE(tabTo("palette-sort-smart"));
    EXPECT_NE(segment->grab().toImage(), plainSegment);

    const auto image = [&] { return table().viewport()->grab().toImage(); };
    // Taken while the table has no focus.
    const QImage unfocused = image();
    // Drawn when the row's top and bottom edges differ from the unfocused table.
    const auto ringAt = [&](int row) {
        const QRect cell = table().cellRect(row, PromptTableModel::titleColumn);
        const QImage now = image();
        // Both the top and the bottom pixel rows of the title cell must differ at its centre
        // column; a change on one edge alone does not count.
        return std::ranges::all_of(std::array{cell.top(), cell.bottom()}, [&](int y) {
            const QPoint at(cell.center().x(), y);
            return now.pixel(at) != unfocused.pixel(at);
        });
    };
    EXPECT_FALSE(ringAt(0));
    ASSERT_TRUE(tabTo("prompt-table"));
    EXPECT_TRUE(ringAt(0));
    press(Qt::Key_Down);
    EXPECT_FALSE(ringAt(0));
    EXPECT_TRUE(ringAt(1));
    // Shift+Tab takes the focus off the table, and the ring goes with it.
    press(QKeyCombination(Qt::ShiftModifier, Qt::Key_Tab));
    EXPECT_FALSE(ringAt(1));
}

// A row's own action, chosen from the row menu that the Menu key opens on the current row,
// leaves the table a current row for the next arrow key to move from.
struct RowMenuCase {
    // Names the instance in gtest's output.
    const char* name;
    int downs;  // from the first row to the row acted on
    bool showArchived;
    const char* item;
    // Title of the current row right after the action.
    const char* current;
    // Key pressed next; afterNext is the title current after it.
    Qt::Key next;
    const char* afterNext;
};

// Lets gtest print a case as its name instead of its bytes.
void PrintTo(const RowMenuCase& c, std::ostream* out) { *out << c.name; }

class OrganizationRowMenuTest : public OrganizationKeyboardTest, public testing::WithParamInterface<RowMenuCase> {
protected:
    // Title of the current row, read from the title column whatever column is current.
    std::string currentTitle() {
        return table().currentIndex().siblingAtColumn(PromptTableModel::titleColumn).data().toString().toStdString();
    }

    // The Menu key opens the menu on the current row, where QWidgetWindow places it.
    void chooseInRowMenu(const QString& item) {
        const QPoint at = table().inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        QContextMenuEvent event(QContextMenuEvent::Keyboard, at, table().mapToGlobal(at));
        QApplication::sendEvent(&table(), &event);
        auto* menu = find<QMenu>("prompt-row-menu");
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions()) {
            if (action->text() == item) action->trigger();
        }
        menu->close();
        settle();
        // The offscreen platform leaves no window active after a popup; a window manager
        // leaves the keyboard with the tab's window.
        QApplication::setActiveWindow(&tab);
        settle();
    }
};

TEST_P(OrganizationRowMenuTest, TheActionLeavesACurrentRowForTheArrowKeys) {
    const RowMenuCase& c = GetParam();
    // Whether archived rows stay in the table decides where the current row goes after Archive.
    tab.model().setShowArchived(c.showArchived);
    settle();
    ASSERT_TRUE(tabTo("prompt-table"));
    for (int down = 0; down < c.downs; ++down) press(Qt::Key_Down);
    chooseInRowMenu(c.item);
    EXPECT_EQ(currentTitle(), c.current);
    press(c.next);
    EXPECT_EQ(currentTitle(), c.afterNext);
}

// Six rows, Prompt 0 to Prompt 5. Duplicate on Prompt 2 makes the copy current, and Up from it
// reaches Prompt 5, so the copy is the last row. Archive with archived rows shown keeps Prompt 2
// current, while Archive with them hidden, or Delete, moves to the next row, Prompt 3. Deleting
// the last row, Prompt 5, falls back to Prompt 4.
INSTANTIATE_TEST_SUITE_P(
    RowActions, OrganizationRowMenuTest,
    testing::Values(RowMenuCase{"Duplicate", 2, false, "Duplicate", "Prompt 2 Copy", Qt::Key_Up, "Prompt 5"},
                    RowMenuCase{"ArchiveShown", 2, true, "Archive", "Prompt 2", Qt::Key_Down, "Prompt 3"},
                    RowMenuCase{"ArchiveHidden", 2, false, "Archive", "Prompt 3", Qt::Key_Down, "Prompt 4"},
                    RowMenuCase{"Delete", 2, false, "Delete", "Prompt 3", Qt::Key_Down, "Prompt 4"},
                    RowMenuCase{"DeleteTheLastRow", 5, false, "Delete", "Prompt 4", Qt::Key_Up, "Prompt 3"}),
    [](const testing::TestParamInfo<RowMenuCase>& info) { return std::string(info.param.name); });

// Clicks the tab button `button` of `view`; answers the Organization tab then shown, if any.
OrganizationSettingsTab* showSettingsTab(SettingsView& view, SettingsUiTestbed& bed, const char* button) {
    QTest::mouseClick(view.findChild<QAbstractButton*>(button), Qt::LeftButton);
    // Runs only the fake loop after the click, not Qt's event queue.
    bed.env.loop.runUntilIdle();
    return view.findChild<OrganizationSettingsTab*>("organization-tab");
}

TEST(OrganizationInSettingsTest, TheSettingsWindowBuildsTheTabAfreshAtEachVisit) {
    SettingsUiTestbed bed;
    SettingsView view(bed.environment());
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    const auto show = [&](const char* button) { return showSettingsTab(view, bed, button); };
    OrganizationSettingsTab* tab = show("organization-settings-tab");
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->table().model()->rowCount(), static_cast<int>(bed.store.prompts.get().size()));
    tab->model().selectCategory("Work");

    // While another tab shows, no Organization tab exists under the view.
    EXPECT_EQ(show("general-settings-tab"), nullptr);
    tab = show("organization-settings-tab");
    ASSERT_NE(tab, nullptr);
    // The new tab starts with no category selected, though Work was selected on the old one.
    EXPECT_EQ(tab->model().selectedCategory(), std::nullopt);
}

// The settings window outlives a change of the font size: an editor sheet opened after it
// takes the size of the moment, as the palette's editor does, up and down.
TEST(OrganizationInSettingsTest, TheEditorSheetOpensAtTheFontSizeOfTheMoment) {
    SettingsUiTestbed bed;
    SettingsView view(bed.environment());
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    const auto show = [&](const char* button) { return showSettingsTab(view, bed, button); };
    show("organization-settings-tab");
    // Sizes are visited out of order, so the editor is checked after both a larger and a smaller
    // setting.
    for (const FontSize fontSize : {FontSize::extraLarge, FontSize::medium, FontSize::large, FontSize::small}) {
        SCOPED_TRACE(rawValue(fontSize));
        show("general-settings-tab");
        // Changed while the general tab shows, so the Organization tab is rebuilt after the
        // change.
        bed.settings.fontSizeString.set(std::string(rawValue(fontSize)));
        OrganizationSettingsTab* tab = show("organization-settings-tab");
        tab->model().editPrompt(bed.store.prompts.get().front().id());
        bed.env.loop.runUntilIdle();
        auto* sheet = tab->findChild<PromptEditorSheet*>("prompt-editor-sheet");
        ASSERT_NE(sheet, nullptr);
        const PromptEditorView& editor = sheet->editor();
        EXPECT_EQ(rawValue(editor.model().fontSize()), rawValue(fontSize));
        // The width is the base form width, scaled by the size's factor and rounded.
        EXPECT_EQ(editor.width(), qRound(PromptEditorViewModel::kBaseFormSize.width * windowScaleFactor(fontSize)));
        // Closed before the next size.
        sheet->reject();
    }
}

class OrganizationLargeTabTest : public OrganizationTabTest {
protected:
    // 300 prompts, so the table can scroll.
    OrganizationLargeTabTest() : OrganizationTabTest(300) {}
};

TEST_F(OrganizationLargeTabTest, TheTableKeepsItsScrollPositionAcrossChanges) {
    QScrollBar* scroll = table().verticalScrollBar();
    // setValue clamps to the scroll bar's maximum, so position is what was actually reached.
    scroll->setValue(3000);
    const int position = scroll->value();
    ASSERT_GT(position, 0);

    tab.model().toggleFavorite(bed.id("Prompt 150"));  // a row changes in place
    settle();
    EXPECT_EQ(scroll->value(), position);
    tab.model().toggleArchived(bed.id("Prompt 10"));  // a row leaves the table
    settle();
    // Prompt 10 is now archived and hidden, leaving 299 rows.
    EXPECT_EQ(rows().rowCount(), 299);
    EXPECT_EQ(scroll->value(), position);
}

// A row held still near the table's top or bottom edge scrolls the table that way, one
// step per tick of the view's timer, until the drag leaves the table.
// Tab and Shift+Tab reach the table at its first row; the focus given back when a row's
// menu, a sheet or another window closes leaves the table scrolled where it was.
TEST_F(OrganizationLargeTabTest, OnlyTabReachingTheTableMovesItToItsFirstRow) {
    const struct {
        const char* name;
        Qt::FocusReason reason;
        bool startsAtFirstRow;
    } cases[] = {
        {"Tab", Qt::TabFocusReason, true},
        {"Shift+Tab", Qt::BacktabFocusReason, true},
        {"a menu closed", Qt::PopupFocusReason, false},
        {"a window came back", Qt::ActiveWindowFocusReason, false},
        {"a click", Qt::MouseFocusReason, false},
    };
    QScrollBar* scroll = table().verticalScrollBar();
    for (const auto& focus : cases) {
        SCOPED_TRACE(focus.name);
        // With no current row, a move to the first row shows.
        table().setCurrentIndex({});
        scroll->setValue(3000);
        const int position = scroll->value();
        ASSERT_GT(position, 0);

        // Only the focus reason differs between the cases.
        QFocusEvent focusIn(QEvent::FocusIn, focus.reason);
        QApplication::sendEvent(&table(), &focusIn);
        settle();
        if (focus.startsAtFirstRow) {
            EXPECT_EQ(table().currentIndex().row(), 0);
            EXPECT_EQ(scroll->value(), 0);
        } else {
            EXPECT_EQ(scroll->value(), position);
        }
    }
}

TEST_F(OrganizationLargeTabTest, ADragHeldAtAnEdgeScrollsTheTable) {
    QWidget* viewport = table().viewport();
    QScrollBar* scroll = table().verticalScrollBar();
    const std::string dragged = bed.id("Prompt 150");
    QMimeData data;
    data.setText(QString::fromStdString(dragged));
    // Ids of the timers registered on the table, so the one a drag move starts can be told apart.
    const auto timerIds = [&] {
        QSet<int> ids;
        for (const auto& timer : QAbstractEventDispatcher::instance()->registeredTimers(&table())) ids << timer.timerId;
        return ids;
    };

    // 4 px inside the viewport's bottom, then its top; direction is the sign of the expected
    // scroll.
    const struct {
        const char* edge;
        int y;
        int direction;
    } edges[] = {{"bottom", viewport->height() - 4, +1}, {"top", 4, -1}};
    for (const auto& edge : edges) {
        scroll->setValue(3000);
        // The model is put into a drag of Prompt 150 directly, without a QDrag.
        tab.model().beginDrag(dragged);
        const QPoint at(viewport->width() / 2, edge.y);
        // The pointer is moved there too, for code that reads the cursor position rather than the
        // event's.
        QCursor::setPos(viewport->mapToGlobal(at));
        QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        const QSet<int> before = timerIds();
        QDragMoveEvent move(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        EXPECT_TRUE(move.isAccepted()) << edge.edge;

        // The one new timer is the autoscroll timer.
        const QSet<int> autoScroll = timerIds() - before;
        ASSERT_EQ(autoScroll.size(), 1) << edge.edge;
        // The pointer rests, so no further drag event comes: the scrolling goes on by itself,
        // well past the edge's margin.
        for (int tick = 0; tick < 10; ++tick) {
            // Ten timer ticks are sent by hand instead of waiting for real time.
            QTimerEvent event(*autoScroll.begin());
            QApplication::sendEvent(&table(), &event);
        }
        // From 3000, at least three rows' height further in the edge's direction: down for the
        // bottom, up for the top.
        EXPECT_GE((scroll->value() - 3000) * edge.direction, 3 * PromptTableView::kRowHeight)
            << edge.edge << ": " << scroll->value();
        const int rowUnderPointer = table().indexAt(at).row();
        // The drop-target mark names the prompt now under the resting pointer.
        EXPECT_EQ(tab.model().dropTargetPromptId(), static_cast<PromptTableModel&>(rows()).promptId(rowUnderPointer))
            << edge.edge << ": the tint follows the rows";

        QDragLeaveEvent leave;
        QApplication::sendEvent(viewport, &leave);
        EXPECT_FALSE(timerIds().contains(*autoScroll.begin())) << edge.edge << ": leaving stops it";
        // Ends the model's drag, so the next edge starts clean.
        tab.model().endDrag();
        settle();
    }
}

}  // namespace
}  // namespace quorvel
