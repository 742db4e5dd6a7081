/*
 * Drives the palette's real Qt widgets over a core built on fakes. The fixture seeds exactly three
 * prompts, wires the real coordinator, palette, window and keyboard controllers, brings a fake
 * editor to the front, records what each synthesized Command-V pastes, and opens the palette.
 * Tests locate widgets by object name inside the visible palette panel. They act through QTest
 * clicks and typing or through key events that carry an X keycode for the local key monitor.
 * Timers belong to the fake event loop, so insertion steps and the toast's hide run only when a
 * test advances it.
 */
#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVariantAnimation>

#include "ToastView.h"
#include "X11KeyMonitors.h"
#include "X11SynthesizedKeys.h"
#include "fakes/CoordinatorKeyboardDelegate.h"
#include "fakes/InsertionTestbed.h"
#include "foundation/ShortcutLabel.h"
#include "palette/PaletteController.h"
#include "palette/PaletteView.h"
#include "palette/PromptListModel.h"
#include "palette/QtPaletteWindows.h"
#include "palette/WindowController.h"
#include "shell/KeyboardController.h"
#include "shell/KeyboardControllerDelegate.h"
#include "shell/ServiceCoordinator.h"
#include "support/QtPolling.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;

// The palette's real widgets over the core on fakes: the palette keys come through the
// real local key monitor (a Qt event filter), the paste goes to a scripted editor.
class PaletteViewTest : public ::testing::Test, protected InsertionTestbed {
protected:
    // The store starts empty, so the rows are exactly these three, in this order.
    PaletteViewTest() {
        store.prompts.set({});
        for (const auto& [title, content] :
             {std::pair{"Code review", "Review this code"}, std::pair{"Debug helper", "Find the bug"},
              std::pair{"Summarize", "Summarize the text"}}) {
            // The final argument is the store's size before the add, so the prompts get order
            // values 0, 1 and 2, and manual sort keeps them in this sequence.
            Prompt prompt(env.uuids, env.uuids.newUuid(), title, content, {}, std::nullopt,
                          Enhancement::standard(PlacementMode::cursor), false, false, std::nullopt, env.clock.now(),
                          env.clock.now(), 0, {}, static_cast<std::int64_t>(store.prompts.get().size()));
            EXPECT_TRUE(store.addPrompt(prompt).accepted());
        }
        // Registration must come before showPalette below, which needs the palette and window
        // controllers in place.
        coordinator.registerControllers(&paletteController, nullptr, &keyboard, &windowController);
        coordinator.registerServices(&insertion, nullptr, nullptr);
        workspace.bringToFront(workspace.addApp(42, "editor", "Editor"));
        // Each paste step records the pasteboard text as it stands at that moment; an empty
        // pasteboard records an empty string.
        keys.onStep = [this](FakeKeySynthesizer::Step step) {
            if (step == FakeKeySynthesizer::Step::commandV) pasted.push_back(pasteboard.string().value_or(""));
        };
        coordinator.showPalette();
    }

    // Only a visible panel counts, and none throws logic_error, so a test that looks for widgets
    // after the palette hides fails at once instead of dereferencing null.
    QWidget& panel() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == "palette-panel" && widget->isVisible()) return *widget;
        }
        throw std::logic_error("no palette panel is shown");
    }
    template <typename Widget>
    Widget& find(const char* identifier) {
        Widget* widget = panel().findChild<Widget*>(identifier);
        if (!widget) throw std::logic_error(std::string("no ") + identifier);
        return *widget;
    }
    QLineEdit& field() { return find<QLineEdit>("search-field"); }
    QListView& list() { return find<QListView>("prompt-list"); }
    // Reads each row's IdentifierRole in the view's model order, so the result reflects both
    // filtering and sorting.
    std::vector<std::string> listedIdentifiers() {
        std::vector<std::string> identifiers;
        const QAbstractItemModel& model = *list().model();
        for (int row = 0; row < model.rowCount(); ++row) {
            identifiers.push_back(model.index(row, 0).data(PromptListModel::IdentifierRole).toString().toStdString());
        }
        return identifiers;
    }
    // The index refers to the store's order, 0 to 2 here, not to a row of the filtered list.
    std::string rowIdentifier(std::size_t index) { return "prompt-row-" + store.prompts.get()[index].id(); }
    // A key press as X11 delivers it: the palette key monitor reads its X keycode.
    void pressKey(int key, quint32 x11Keycode) {
        // The X keycode goes in the native scan code slot, with zero for the native virtual key
        // and native modifiers.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, x11Keycode, 0, 0);
        // Falls back to the search field when no widget has focus, so the event still reaches the
        // application's event filters.
        QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : &field(), &press);
    }
    void clickRow(int row, Qt::MouseButton button = Qt::LeftButton) {
        const QRect rect = list().visualRect(list().model()->index(row, 0));
        QTest::mouseClick(list().viewport(), button, Qt::NoModifier, rect.center());
    }
    // Two seconds of fake time lets the insertion's pending timed steps, the paste among them,
    // run.
    void finishInsertion() { env.loop.advance(2s); }

    // Members are built in declaration order: the monitors need synthesized, and the keyboard
    // needs the monitors and a delegate, which needs the coordinator and the palette controller;
    // reordering these lines would hand them unconstructed objects.
    X11SynthesizedKeys synthesized;
    X11KeyMonitors monitors{synthesized, env.loop};
    QtPaletteWindows windows;
    ServiceCoordinator coordinator{
        store, settings, {workspace, pasteboard, env.loop, env.uuids, env.clock}, [](const KeyboardShortcut& shortcut) {
            return shortcutLabel(shortcut);
        }};
    PaletteController paletteController{&store};
    WindowController windowController{nullptr, windows, env.preferences, env.loop};
    CoordinatorKeyboardDelegate delegate{coordinator, paletteController};
    KeyboardController keyboard{&delegate, settings, {monitors, workspace, trust, env.loop, env.clock, flag}};
    std::vector<std::string> pasted;
};

TEST_F(PaletteViewTest, TheSearchFieldHasTheFocusAndTypingFiltersTheRows) {
    ASSERT_TRUE(waitUntil([&] { return field().hasFocus(); }, 2s));
    EXPECT_EQ(listedIdentifiers(), (std::vector<std::string>{rowIdentifier(0), rowIdentifier(1), rowIdentifier(2)}));
    // Of the three titles, only "Debug helper" contains "debu".
    QTest::keyClicks(&field(), "debu");
    EXPECT_EQ(listedIdentifiers(), std::vector<std::string>{rowIdentifier(1)});
    EXPECT_EQ(find<QLabel>("prompt-count").text(), "1 enhancements");
    // The search is now "debuzz", which matches nothing, and the empty list shows the button that
    // clears the search.
    QTest::keyClicks(&field(), "zz");
    EXPECT_EQ(list().model()->rowCount(), 0);
    EXPECT_TRUE(find<QPushButton>("clear-search-results-button").isVisible());
}

TEST_F(PaletteViewTest, ReturnInsertsTheSelectedRowAndHidesThePalette) {
    // Filtering to the single "Summarize" row leaves it selected, so Return inserts it.
    QTest::keyClicks(&field(), "summ");
    QTest::keyClick(&field(), Qt::Key_Return);
    finishInsertion();
    EXPECT_EQ(pasted, std::vector<std::string>{"Summarize the text"});
    EXPECT_FALSE(coordinator.isPaletteVisible());
}

TEST_F(PaletteViewTest, ClicksOnRowsAndButtonsLeaveTheFocusInTheSearchField) {
    ASSERT_TRUE(waitUntil([&] { return field().hasFocus(); }, 2s));
    clickRow(2);
    EXPECT_EQ(paletteController.selectedIndex.get(), 2);
    // The initial mode is smart, so one click switches it to manual.
    QTest::mouseClick(&find<QToolButton>("sort-mode-button"), Qt::LeftButton);
    EXPECT_EQ(store.paletteSortMode.get(), PaletteSortMode::manual);
    QTest::keyClicks(&field(), "e");
    QTest::mouseClick(&find<QToolButton>("clear-search-button"), Qt::LeftButton);
    EXPECT_EQ(field().text(), "");
    EXPECT_TRUE(field().hasFocus());

    // Under manual order the rows keep their store order, so row 1 is still "Debug helper".
    clickRow(1);
    QTest::keyClick(&field(), Qt::Key_Return);
    finishInsertion();
    EXPECT_EQ(pasted, std::vector<std::string>{"Find the bug"});
}

TEST_F(PaletteViewTest, ADoubleClickInsertsTheRow) {
    const QRect rect = list().visualRect(list().model()->index(2, 0));
    QTest::mouseDClick(list().viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    finishInsertion();
    EXPECT_EQ(pasted, std::vector<std::string>{"Summarize the text"});
}

// The key monitor matches these X keycodes, not the Qt key codes.
TEST_F(PaletteViewTest, EscapeHidesThePaletteAndTheArrowsMoveTheSelection) {
    constexpr quint32 kX11Down = 116, kX11Escape = 9;
    pressKey(Qt::Key_Down, kX11Down);
    EXPECT_EQ(paletteController.selectedIndex.get(), 1);
    pressKey(Qt::Key_Escape, kX11Escape);
    // Hiding finishes on the fake loop, so one second is advanced before checking.
    env.loop.advance(1s);
    EXPECT_FALSE(coordinator.isPaletteVisible());
    EXPECT_TRUE(pasted.empty());
}

TEST_F(PaletteViewTest, AssistiveTechnologyReadsTheSelectedRowTheRowHintsAndTheSortHint) {
    // Offscreen Qt has no accessibility bridge to tell a cached interface of a model reset:
    // read a fresh one each time, as a screen reader does after the reset event.
    const auto table = [&]() -> QAccessibleTableInterface& {
        // The cached interface is deleted and queried again, so each read sees the current rows
        // and selection.
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(QAccessible::queryAccessibleInterface(&list())));
        return *QAccessible::queryAccessibleInterface(&list())->tableInterface();
    };
    const auto selectedCellName = [&] {
        const QList<QAccessibleInterface*> cells = table().selectedCells();
        // The name counts only when exactly one cell is selected; none, or several, read as an
        // empty string.
        return cells.size() == 1 ? cells.front()->text(QAccessible::Name).toStdString() : "";
    };
    const auto cellDescription = [&](int row) { return table().cellAt(row, 0)->text(QAccessible::Description); };

    EXPECT_EQ(selectedCellName(), "Code review, no variables. Content: Review this code");
    EXPECT_TRUE(table().cellAt(0, 0)->state().selected);
    // The hint alone: a screen reader speaks it on every row.
    EXPECT_EQ(cellDescription(0), "Press Enter to insert this prompt");
    EXPECT_EQ(cellDescription(1), "Press up or down arrow to select, Enter to insert");
    constexpr quint32 kX11Down = 116;
    pressKey(Qt::Key_Down, kX11Down);
    EXPECT_EQ(selectedCellName(), "Debug helper, no variables. Content: Find the bug");
    EXPECT_EQ(list().currentIndex().row(), 1);
    clickRow(2);
    EXPECT_EQ(selectedCellName(), "Summarize, no variables. Content: Summarize the text");
    // A list shrunk below the selection shows none until Down brings it back.
    QTest::keyClicks(&field(), "debu");
    EXPECT_EQ(selectedCellName(), "");
    pressKey(Qt::Key_Down, kX11Down);
    EXPECT_EQ(selectedCellName(), "Debug helper, no variables. Content: Find the bug");
    // "debuzz" leaves no rows, so nothing can be selected.
    QTest::keyClicks(&field(), "zz");
    EXPECT_EQ(selectedCellName(), "");

    QAccessibleInterface* sort = QAccessible::queryAccessibleInterface(&find<QToolButton>("sort-mode-button"));
    ASSERT_NE(sort, nullptr);
    EXPECT_EQ(sort->text(QAccessible::Name), "Toggle sort mode");
    EXPECT_EQ(sort->text(QAccessible::Description), "Currently Smart. Switch between smart and manual prompt ordering");
}

TEST_F(PaletteViewTest, TheSortToastShowsAtTheTopCentreAndGoesAfterTwoSeconds) {
    // With animations off, the toast appears at once rather than at the start of a fade.
    settings.enableAnimations.set(false);
    const ToastView& toast = find<ToastView>("toast");
    EXPECT_FALSE(toast.isVisible());
    QTest::mouseClick(&find<QToolButton>("sort-mode-button"), Qt::LeftButton);
    EXPECT_TRUE(toast.isVisible());
    EXPECT_EQ(toast.message(), "Manual sort enabled, set your custom sort in settings");
    EXPECT_EQ(toast.icon(), "list.number");
    const QRect area = toast.geometry();
    EXPECT_EQ(area.top(), 12);
    EXPECT_EQ(area.width(), ToastView::maximumToastWidth());
    EXPECT_EQ(area.center().x(), toast.parentWidget()->rect().center().x());
    // 1999 ms keeps the toast visible and one more millisecond hides it, so it lasts exactly two
    // seconds.
    env.loop.advance(1999ms);
    EXPECT_TRUE(toast.isVisible());
    env.loop.advance(1ms);
    EXPECT_FALSE(toast.isVisible());

    // A hide still pending when the palette closes finds no view to touch.
    QTest::mouseClick(&find<QToolButton>("sort-mode-button"), Qt::LeftButton);
    // The palette hides while the toast's hide is still pending; advancing three seconds fires
    // that hide after the toast it targeted is gone.
    coordinator.hidePalette();
    env.loop.advance(3s);
    coordinator.showPalette();
    EXPECT_FALSE(find<ToastView>("toast").isVisible());
}

TEST_F(PaletteViewTest, ArrowKeysCentreTheSelectedRowEasingThereWhenAnimationsAreOn) {
    for (int number = 0; number < 40; ++number) {
        // Order values 10 to 49 place these after the three seeded prompts, for 43 rows, enough to
        // scroll.
        Prompt prompt(env.uuids, env.uuids.newUuid(), "Extra " + std::to_string(number), "Text", {}, std::nullopt,
                      Enhancement::standard(PlacementMode::cursor), false, false, std::nullopt, env.clock.now(),
                      env.clock.now(), 0, {}, 10 + number);
        ASSERT_TRUE(store.addPrompt(prompt).accepted());
    }
    constexpr quint32 kX11Down = 116;
    const auto selectedRowCentre = [&] {
        return list().visualRect(list().model()->index(int(paletteController.selectedIndex.get()), 0)).center().y();
    };
    const int middle = list().viewport()->height() / 2;
    const int rowHeight = list().visualRect(list().model()->index(0, 0)).height();

    settings.enableAnimations.set(false);
    // Fifteen Down presses from row 0 select row 15; with animations off the list scrolls at once,
    // putting that row's centre within half a row of the viewport's middle.
    for (int press = 0; press < 15; ++press) pressKey(Qt::Key_Down, kX11Down);
    EXPECT_NEAR(selectedRowCentre(), middle, rowHeight / 2);

    settings.enableAnimations.set(true);
    const int before = list().verticalScrollBar()->value();
    // Five more presses select row 20; with animations on, the scroll starts as a running easing,
    // and the value has not yet moved.
    for (int press = 0; press < 5; ++press) pressKey(Qt::Key_Down, kX11Down);
    auto& easing = find<QVariantAnimation>("scroll-animation");
    ASSERT_EQ(easing.state(), QAbstractAnimation::Running);
    EXPECT_EQ(list().verticalScrollBar()->value(), before) << "jumped instead of easing";
    // Jumping the animation to its end applies the final scroll position, which must centre row
    // 20.
    easing.setCurrentTime(easing.duration());
    EXPECT_NEAR(selectedRowCentre(), middle, rowHeight / 2);

    // Typing while the list glides stops the glide where the new rows are.
    pressKey(Qt::Key_Down, kX11Down);
    ASSERT_EQ(easing.state(), QAbstractAnimation::Running);
    // Filtering changes the rows under the glide, so the running animation is stopped rather than
    // left to scroll the new list.
    QTest::keyClicks(&field(), "ex");
    EXPECT_EQ(easing.state(), QAbstractAnimation::Stopped);
}

}  // namespace
}  // namespace quorvel
