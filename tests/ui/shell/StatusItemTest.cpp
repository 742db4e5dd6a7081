#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include "Screenshot.h"
#include "ShownLabel.h"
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

StatusMenuItem item(const std::string& title, const std::string& shortcut, std::function<void()> action) {
    return StatusMenuItem{StatusMenuItem::Kind::action, title, shortcut, std::move(action), {}};
}

TEST(StatusItemTest, TheMenuShowsTitlesWithTheirShortcutsAndRunsTheChosenItem) {
    QtStatusItem statusItem;
    std::vector<std::string> chosen;
    StatusMenu menu = {item("Greeting", "Ctrl+Shift+1", [&] { chosen.push_back("Greeting"); }),
                       {StatusMenuItem::Kind::separator, "", "", nullptr, {}},
                       {StatusMenuItem::Kind::submenu, "Recent Prompts", "", nullptr,
                        {item("Review", "", [&] { chosen.push_back("Review"); })}},
                       {StatusMenuItem::Kind::submenu, "Empty", "", nullptr, {}}};
    statusItem.setMenu(menu);

    EXPECT_EQ(texts(statusItem.menu()), (QStringList{"Greeting\tCtrl+Shift+1", "-", "Recent Prompts", "Empty"}));
    const QList<QAction*> actions = statusItem.menu().actions();
    EXPECT_FALSE(actions[3]->isEnabled()) << "an empty submenu cannot be opened";
    actions[0]->trigger();
    actions[2]->menu()->actions()[0]->trigger();
    EXPECT_EQ(chosen, (std::vector<std::string>{"Greeting", "Review"}));
}

TEST(StatusItemTest, TitlesShowTheirAmpersands) {
    QtStatusItem statusItem;
    statusItem.setMenu({item("Q&A Notes", "Ctrl+Shift+1", nullptr),
                        {StatusMenuItem::Kind::submenu, "Drafts & Notes", "", nullptr, {item("R&D", "", nullptr)}}});
    const QList<QAction*> actions = statusItem.menu().actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(shownLabel(actions[0]->text()), "Q&A Notes\tCtrl+Shift+1");
    EXPECT_EQ(shownLabel(actions[1]->text()), "Drafts & Notes");
    EXPECT_EQ(shownLabel(actions[1]->menu()->actions()[0]->text()), "R&D");
}

TEST(StatusItemTest, AMenuThatArrivesWhileTheUserHasTheMenuOpenWaitsUntilItCloses) {
    QtStatusItem statusItem;
    statusItem.setMenu({item("Old", "", nullptr)});
    statusItem.menu().setAttribute(Qt::WA_DontShowOnScreen);
    statusItem.menu().popup(QPoint(0, 0));
    ASSERT_TRUE(statusItem.menu().isVisible());

    statusItem.setMenu({item("New", "", nullptr)});
    EXPECT_EQ(texts(statusItem.menu()), QStringList{"Old"});
    statusItem.menu().hide();
    QApplication::processEvents();
    EXPECT_EQ(texts(statusItem.menu()), QStringList{"New"});
}

// The tray menu as the program builds it from a small library, beside the icon and its check mark.
TEST(StatusItemScreenshotTest, TrayMenu) {
    InsertionTestbed bed;
    TestEnvironment& env = bed.env;
    PromptStore& store = bed.store;
    store.prompts.set({});
    int slot = 1;
    for (const char* title : {"Code review", "Q&A notes", "Write unit tests"}) {
        Prompt prompt(env.uuids, env.uuids.newUuid(), title, "text", {}, std::nullopt,
                      Enhancement::standard(PlacementMode::cursor), false, false, slot++, env.clock.now(),
                      env.clock.now(), 0, {}, 0);
        ASSERT_TRUE(store.addPrompt(prompt).accepted());
    }
    FakeStatusBar statusBar;
    MenuBarController controller(nullptr, store, bed.settings, {statusBar, env.preferences, env.loop, [] {}});
    const StatusMenu built = statusBar.item()->menu;

    saveScreenshots("tray-menu", [&] {
        auto backdrop = std::make_unique<QWidget>();
        auto* layout = new QHBoxLayout(backdrop.get());
        auto* icons = new QVBoxLayout;
        for (const StatusItemLook& look :
             {StatusItemLook{"text.bubble", ""}, StatusItemLook{std::nullopt, MenuBarController::kSuccessFeedbackTitle}}) {
            auto* icon = new QLabel;
            icon->setPixmap(QtStatusItem::iconFor(look).pixmap(22, 22));
            icons->addWidget(icon);
        }
        icons->addStretch();
        layout->addLayout(icons);
        auto* menu = new QMenu(backdrop.get());
        QtStatusItem::fill(*menu, built);
        menu->setWindowFlags(Qt::Widget);
        layout->addWidget(menu);
        return backdrop;
    });
}

}  // namespace
}  // namespace quorvel
