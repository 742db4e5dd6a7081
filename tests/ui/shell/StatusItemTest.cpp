/*
 * Tests QtStatusItem, the tray icon and its menu. It covers the texts and enabled state each
 * StatusMenuItem gets, how key presses reach an open menu, which tray activations open it, and
 * that a new menu waits while the old one is open. Presses are sent as the native key code and
 * state that X11KeyMap makes from the program's codes and modifier flags, with no Qt key set. Two
 * screenshot tests get the menu the way the program builds it: MenuBarController, fed from a small
 * store, hands it to a FakeStatusBar. They check titles holding a tab or too long for the screen,
 * and save images.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QVBoxLayout>

#include "Screenshot.h"
#include "ShownLabel.h"
#include "X11KeyMap.h"
#include "fakes/FakeStatusBar.h"
#include "fakes/InsertionTestbed.h"
#include "foundation/ShortcutLabel.h"
#include "shell/MenuBarController.h"
#include "shell/QtStatusBar.h"

namespace quorvel {
namespace {

// The texts of a menu's actions as Qt shows them, separators as "-".
QStringList texts(const QMenu& menu) {
    QStringList result;
    for (const QAction* action : menu.actions()) result << (action->isSeparator() ? "-" : action->text());
    return result;
}

constexpr std::uint16_t kKey1 = 18, kKeyK = 40, kKeyComma = 43, kKeyN = 45, kKeyQ = 12;
// Command plus shift on kKey1; the menu shows it as Ctrl+Shift+1, the same label the controller
// gives slot 1 in the screenshot tests below.
const KeyboardShortcut kSlotKey(kKey1, kCommandModifier | kShiftModifier);

// An action item with an optional shortcut and no children.
StatusMenuItem item(const std::string& title, std::optional<KeyboardShortcut> key, std::function<void()> action) {
    return StatusMenuItem{StatusMenuItem::Kind::action, title, key, std::move(action), {}};
}
// A submenu item with no shortcut or action of its own, only `children`.
StatusMenuItem submenu(const std::string& title, StatusMenu children) {
    return StatusMenuItem{StatusMenuItem::Kind::submenu, title, std::nullopt, nullptr, std::move(children)};
}

// A press of the physical key as the X server reports it, with its modifiers.
void press(QWidget& receiver, std::uint16_t keyCode, std::uint64_t modifierFlags) {
    // Qt::Key_unknown and no Qt modifiers: only the native code and state describe the press, so
    // whatever matches shortcuts has to read those. The optional from x11Keycode is dereferenced,
    // so every code used here needs an X11 mapping.
    QKeyEvent event(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, *X11KeyMap::x11Keycode(keyCode), 0,
                    X11KeyMap::x11State(modifierFlags));
    QApplication::sendEvent(&receiver, &event);
}

TEST(StatusItemTest, TheMenuShowsTitlesWithTheirShortcutsAndRunsTheChosenItem) {
    QtStatusItem statusItem;
    std::vector<std::string> chosen;
    StatusMenu menu = {item("Greeting", kSlotKey, [&] { chosen.push_back("Greeting"); }),
                       {StatusMenuItem::Kind::separator, "", std::nullopt, nullptr, {}},
                       submenu("Recent Prompts", {item("Review", std::nullopt, [&] { chosen.push_back("Review"); })}),
                       submenu("Empty", {})};
    statusItem.setMenu(menu);

    // Each shortcut follows its title after a tab, and the separator item shows as "-".
    EXPECT_EQ(texts(statusItem.menu()), (QStringList{"Greeting\tCtrl+Shift+1", "-", "Recent Prompts", "Empty"}));
    const QList<QAction*> actions = statusItem.menu().actions();
    // Index 3 is the "Empty" submenu, which has no children.
    EXPECT_FALSE(actions[3]->isEnabled()) << "an empty submenu cannot be opened";
    actions[0]->trigger();
    // Triggering the action inside "Recent Prompts" runs the child's function, so submenu children
    // are wired up too.
    actions[2]->menu()->actions()[0]->trigger();
    EXPECT_EQ(chosen, (std::vector<std::string>{"Greeting", "Review"}));
}

// Stands for the program's own key handlers: an application filter installed at start.
class KeySpy final : public QObject {
public:
    // On the application, so it sees every key press sent to any object.
    KeySpy() { qApp->installEventFilter(this); }
    int presses = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) ++presses;
        // False lets every event go on to its receiver.
        return false;
    }
};

TEST(StatusItemTest, WhileTheMenuIsOpenEachCombinationItShowsChoosesThatItemAndClosesIt) {
    KeySpy programKeys;
    QtStatusItem statusItem;
    std::vector<std::string> chosen;
    // Each item's action records its title; `title` points to a literal, so copying the pointer is
    // enough.
    const auto choose = [&](const char* title) { return [&chosen, title] { chosen.push_back(title); }; };
    statusItem.setMenu(
        {item("Greeting", kSlotKey, choose("Greeting")),
         submenu("Recent Prompts", {item("Review", std::nullopt, choose("Review"))}),
         item("Quick Add from Clipboard", KeyboardShortcut(kKeyN, kCommandModifier), choose("Quick Add")),
         item("Settings...", KeyboardShortcut(kKeyComma, kCommandModifier), choose("Settings")),
         item("Quit Quorvel", KeyboardShortcut(kKeyQ, kCommandModifier), choose("Quit"))});
    QMenu& menu = statusItem.menu();
    // popup then makes the menu visible to Qt without drawing it on the screen.
    menu.setAttribute(Qt::WA_DontShowOnScreen);
    struct Case {
        std::uint16_t keyCode;
        std::uint64_t modifiers;
        std::vector<std::string> chosen;  // none: the menu stays open
    };
    // Only the exact combination an item shows chooses it. N with shift added, N alone, and K,
    // which no item has, all leave the menu open.
    const Case cases[] = {
        {kKeyN, kCommandModifier, {"Quick Add"}},
        {kKeyComma, kCommandModifier, {"Settings"}},
        {kKeyQ, kCommandModifier, {"Quit"}},
        {kKey1, kCommandModifier | kShiftModifier, {"Greeting"}},
        {kKeyN, kCommandModifier | kShiftModifier, {}},
        {kKeyN, 0, {}},
        {kKeyK, kCommandModifier, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(shortcutLabel(c.keyCode, c.modifiers));
        chosen.clear();
        programKeys.presses = 0;
        // The menu is opened afresh each round, because a chosen item closes it.
        menu.popup(QPoint(0, 0));
        ASSERT_TRUE(menu.isVisible());
        press(menu, c.keyCode, c.modifiers);
        EXPECT_EQ(chosen, c.chosen);
        EXPECT_EQ(menu.isVisible(), c.chosen.empty());
        // For a chosen item the spy must count no press, because the menu takes the combination
        // before the program's filter sees it. An unmatched press reaches the spy.
        EXPECT_EQ(programKeys.presses > 0, c.chosen.empty()) << "a chosen item's keys reached the program too";
        menu.hide();
    }
    // A closed menu takes no keys.
    chosen.clear();
    // The same combination that chose Quick Add above does nothing once the menu is hidden.
    press(menu, kKeyN, kCommandModifier);
    EXPECT_TRUE(chosen.empty());
}

// Qt reports a click soon after the one that opened the menu as a double click, also
// after the menu closed again (an item chosen by its keys): it opens the menu all the same.
TEST(StatusItemTest, EachLeftClickOnTheIconOpensTheMenu) {
    QtStatusItem statusItem;
    statusItem.setMenu({item("Settings...", std::nullopt, nullptr)});
    QMenu& menu = statusItem.menu();
    menu.setAttribute(Qt::WA_DontShowOnScreen);
    int clicks = 0;
    // The bool the signal carries is ignored here; only the number of emissions counts.
    auto observer = statusItem.clicked.connect([&](bool) { ++clicks; });
    // DoubleClick opens the menu as Trigger does. A middle click neither opens it nor counts as a
    // click.
    const std::pair<QSystemTrayIcon::ActivationReason, bool> cases[] = {
        {QSystemTrayIcon::Trigger, true},
        {QSystemTrayIcon::DoubleClick, true},
        {QSystemTrayIcon::MiddleClick, false},
    };
    for (const auto& [reason, opens] : cases) {
        SCOPED_TRACE(reason);
        clicks = 0;
        // Emits the tray icon's own signal, standing for the desktop reporting an activation.
        Q_EMIT statusItem.trayIcon().activated(reason);
        EXPECT_EQ(menu.isVisible(), opens);
        EXPECT_EQ(clicks, opens ? 1 : 0);
        menu.hide();
    }
}

TEST(StatusItemTest, AMenuTheTrayHostDrawsShowsNoCombinations) {
    QMenu menu;
    // With false, fill binds no item to keys and leaves the shortcut out of the title. It returns
    // the items it bound, so the result is empty.
    const auto keyed =
        QtStatusItem::fill(menu, {item("Settings...", KeyboardShortcut(kKeyComma, kCommandModifier), nullptr)}, false);
    EXPECT_EQ(texts(menu), QStringList{"Settings..."});
    EXPECT_TRUE(keyed.empty());
}

TEST(StatusItemTest, TitlesShowTheirAmpersands) {
    QtStatusItem statusItem;
    statusItem.setMenu(
        {item("Q&A Notes", kSlotKey, nullptr), submenu("Drafts & Notes", {item("R&D", std::nullopt, nullptr)})});
    const QList<QAction*> actions = statusItem.menu().actions();
    ASSERT_EQ(actions.size(), 2);
    // Compared through shownLabel, which gives the text as it shows on screen. A single ampersand
    // in a title must show as itself, in items and submenus alike.
    EXPECT_EQ(shownLabel(actions[0]->text()), "Q&A Notes\tCtrl+Shift+1");
    EXPECT_EQ(shownLabel(actions[1]->text()), "Drafts & Notes");
    EXPECT_EQ(shownLabel(actions[1]->menu()->actions()[0]->text()), "R&D");
}

TEST(StatusItemTest, AMenuThatArrivesWhileTheUserHasTheMenuOpenWaitsUntilItCloses) {
    QtStatusItem statusItem;
    statusItem.setMenu({item("Old", std::nullopt, nullptr)});
    statusItem.menu().setAttribute(Qt::WA_DontShowOnScreen);
    statusItem.menu().popup(QPoint(0, 0));
    ASSERT_TRUE(statusItem.menu().isVisible());

    statusItem.setMenu({item("New", std::nullopt, nullptr)});
    // The open menu keeps its old items.
    EXPECT_EQ(texts(statusItem.menu()), QStringList{"Old"});
    statusItem.menu().hide();
    // Once it is hidden, processing events lets the waiting menu take its place.
    QApplication::processEvents();
    EXPECT_EQ(texts(statusItem.menu()), QStringList{"New"});
}

// The tray menu as the program builds it from a small library, beside the icon and its check mark.
TEST(StatusItemScreenshotTest, TrayMenu) {
    InsertionTestbed bed;
    TestEnvironment& env = bed.env;
    PromptStore& store = bed.store;
    // Empty the store first, so the menu holds only the three prompts added below.
    store.prompts.set({});
    int slot = 1;
    for (const char* title : {"Code review", "Q&A notes", "Write unit tests"}) {
        // `slot` counts 1 to 3, giving each prompt its own slot shortcut in the menu.
        Prompt prompt(env.uuids, env.uuids.newUuid(), title, "text", {}, std::nullopt,
                      Enhancement::standard(PlacementMode::cursor), false, false, slot++, env.clock.now(),
                      env.clock.now(), 0, {}, 0);
        ASSERT_TRUE(store.addPrompt(prompt).accepted());
    }
    FakeStatusBar statusBar;
    // The menu the controller hands to the fake status bar is read back right after construction.
    MenuBarController controller(nullptr, store, bed.settings, {statusBar, env.preferences, env.loop, [] {}});
    const StatusMenu built = statusBar.item()->menu;

    saveScreenshots("tray-menu", [&] {
        auto backdrop = std::make_unique<QWidget>();
        auto* layout = new QHBoxLayout(backdrop.get());
        auto* icons = new QVBoxLayout;
        // Two icons, one for each look: the "text.bubble" symbol with no title, and no symbol with
        // the success-feedback title.
        for (const StatusItemLook& look : {StatusItemLook{"text.bubble", ""},
                                           StatusItemLook{std::nullopt, MenuBarController::kSuccessFeedbackTitle}}) {
            auto* icon = new QLabel;
            icon->setPixmap(QtStatusItem::iconFor(look).pixmap(22, 22));
            icons->addWidget(icon);
        }
        icons->addStretch();
        layout->addLayout(icons);
        auto* menu = new QMenu(backdrop.get());
        QtStatusItem::fill(*menu, built);
        // As a plain widget the menu lays out inside the backdrop beside the icons, not as a
        // popup.
        menu->setWindowFlags(Qt::Widget);
        layout->addWidget(menu);
        return backdrop;
    });
}

// A title with a tab and one far wider than the screen: each shows on one line beside its
// shortcut, in the tray's items and in Recent Prompts, the long one cut with "…", and the
// menus fit the screen.
TEST(StatusItemScreenshotTest, ATitleWithATabAndOneTooLongForTheScreen) {
    InsertionTestbed bed;
    TestEnvironment& env = bed.env;
    PromptStore& store = bed.store;
    std::string longTitle = "Summarize";
    while (longTitle.size() < 311) longTitle += " the meeting transcript into decisions";
    longTitle.resize(311);
    // The long title comes from a library written elsewhere: the editor takes no more than 100 characters.
    std::vector<Prompt> prompts;
    for (const std::string& title : {std::string("Ctl\tT review"), longTitle, std::string("Write unit tests")}) {
        // Slots follow list order, 1 to 3.
        const std::int64_t slot = std::ssize(prompts) + 1;
        prompts.push_back(Prompt(env.uuids, env.uuids.newUuid(), title, "text", {}, std::nullopt,
                                 Enhancement::standard(PlacementMode::cursor), false, false, slot, env.clock.now(),
                                 env.clock.now(), 0, {}, 0));
    }
    store.prompts.set(prompts);
    FakeStatusBar statusBar;
    MenuBarController controller(nullptr, store, bed.settings, {statusBar, env.preferences, env.loop, [] {}});
    const StatusMenu built = statusBar.item()->menu;

    QMenu menu;
    QtStatusItem::fill(menu, built);
    const QStringList items = texts(menu);
    // The tab inside the title shows as a space, so the only tab left is the one before the
    // shortcut.
    EXPECT_EQ(items[0], "Ctl T review\tCtrl+Shift+1");
    EXPECT_TRUE(items[1].startsWith("Summarize the meeting")) << items[1].toStdString();
    // The long title is cut with an ellipsis just before its tab and slot 2's shortcut.
    EXPECT_TRUE(items[1].endsWith(u8"\u2026\tCtrl+Shift+2")) << items[1].toStdString();
    QMenu* recent = nullptr;
    for (const QAction* action : menu.actions()) {
        if (action->text() == "Recent Prompts") recent = action->menu();
    }
    ASSERT_NE(recent, nullptr);
    // Recent Prompts items show no shortcut, so none of their texts may hold a tab.
    for (const QString& title : texts(*recent)) EXPECT_FALSE(title.contains(u'\t')) << title.toStdString();
    const int screenWidth = menu.screen()->availableGeometry().width();
    // Both menus' preferred widths must fit the screen's available width.
    EXPECT_LE(menu.sizeHint().width(), screenWidth);
    EXPECT_LE(recent->sizeHint().width(), screenWidth);

    saveScreenshots("tray-menu-tab-and-long-title", [&] {
        auto shownMenu = std::make_unique<QMenu>();
        QtStatusItem::fill(*shownMenu, built);
        shownMenu->setWindowFlags(Qt::Widget);
        return shownMenu;
    });
}

}  // namespace
}  // namespace quorvel
