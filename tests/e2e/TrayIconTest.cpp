// The tray icon under a real tray host: trayer, an XEmbed system tray, on the test
// server. Its quick-slot item pastes into the application in front.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include "E2eHarness.h"
#include "X11Display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace quorvel::e2e {
namespace {

// A window of the quorvel process embedded in the tray, 0 while there is none.
unsigned long embeddedIcon(const X11Display& display, unsigned long window, bool insideTray = false) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display.get(), window, &root, &parent, &children, &count)) return 0;
    unsigned long found = 0;
    for (unsigned int each = 0; each < count && !found; ++each) {
        XClassHint hint{};
        if (XGetClassHint(display.get(), children[each], &hint)) {
            const std::string name = hint.res_name ? hint.res_name : "";
            const bool tray = name == "trayer" || name == "panel";
            if (insideTray && name == "quorvel") found = children[each];
            XFree(hint.res_name);
            XFree(hint.res_class);
            if (!found) found = embeddedIcon(display, children[each], insideTray || tray);
        } else {
            found = embeddedIcon(display, children[each], insideTray);
        }
    }
    if (children) XFree(children);
    return found;
}

class TrayIconTest : public QuorvelWithEditorTest {
protected:
    TrayIconTest()
        : QuorvelWithEditorTest(
              quickSlotOneLibrary("9C2D1E4F-7A3B-4C5D-8E6F-1A2B3C4D5E6F", "Tray slot", "pasted from the tray")) {}

    void SetUp() override {
        const QString trayer = QStandardPaths::findExecutable("trayer");
        if (trayer.isEmpty()) GTEST_SKIP() << "trayer is not installed";
        tray_.start(trayer, {"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24"});
        ASSERT_TRUE(tray_.waitForStarted());
        Display* x = display_.get();
        const Atom selection = XInternAtom(x, ("_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(x))).c_str(), False);
        ASSERT_TRUE(waitUntil([&] { return XGetSelectionOwner(x, selection) != None; }, 10s));
        QuorvelWithEditorTest::SetUp();
    }
    void TearDown() override {
        if (tray_.state() == QProcess::NotRunning) return;
        QuorvelWithEditorTest::TearDown();
        tray_.terminate();
        tray_.waitForFinished();
    }

    static QString activeTitle() { return windowName(activeWindow()); }

    // The palette's Ctrl+N opens the editor on a new prompt, its title selected: types a new one.
    void typeDraftInTheEditor() {
        for (int attempt = 0; attempt < 8 && activeTitle() != kPaletteTitle; ++attempt) {
            xdotool({"key", "ctrl+shift+period"});
            waitUntil([&] { return activeTitle() == kPaletteTitle; }, 3s);
        }
        xdotool({"key", "ctrl+n"});
        ASSERT_TRUE(waitUntil([&] { return activeTitle() == "Edit Prompt"; }, 5s)) << activeTitle().toStdString();
        xdotool({"type", "--delay", "20", "Tray draft"});
    }

    static qsizetype shownWindows() {
        return runCommand("xdotool", {"search", "--onlyvisible", "--class", "quorvel"}).output.count('\n');
    }

    // Clicks the tray icon and waits for its menu: one more window of ours is shown.
    void openTrayMenu() {
        unsigned long icon = 0;
        ASSERT_TRUE(
            waitUntil([&] { return (icon = embeddedIcon(display_, DefaultRootWindow(display_.get()))) != 0; }, 10s));
        const auto before = shownWindows();
        xdotool({"mousemove", "--window", QString::number(icon), "4", "4", "click", "1"});
        ASSERT_TRUE(waitUntil([&] { return shownWindows() > before; }, 5s));
    }

    X11Display display_;
    QProcess tray_;
};

TEST_F(TrayIconTest, TheIconAppearsInTheTrayAndItsQuickSlotItemPastesIntoTheEditor) {
    openTrayMenu();
    // The menu opens with nothing chosen: the first item is the quick slot's prompt.
    xdotool({"key", "Down", "Return"});
    EXPECT_TRUE(waitUntil([&] { return editor.text() == "pasted from the tray"; }, 10s)) << editor.text().toStdString();
}

// While the menu is open, the keys it shows beside its items choose them.
TEST_F(TrayIconTest, TheKeysShownInTheMenuChooseTheirItems) {
    // The quick slot's item: the menu closes first, so the paste reaches the editor.
    openTrayMenu();
    xdotool({"key", "ctrl+shift+1"});
    EXPECT_TRUE(waitUntil([&] { return editor.text() == "pasted from the tray"; }, 10s)) << editor.text().toStdString();

    openTrayMenu();
    xdotool({"key", "ctrl+comma"});
    EXPECT_TRUE(waitUntil([] { return settingsWindow() != 0; }, 5s)) << "Ctrl+, did not open the settings";

    openTrayMenu();
    xdotool({"key", "ctrl+q"});
    EXPECT_EQ(quorvel.waitForExit(), 0);
}

// Escape closes the Recent Prompts submenu, then the menu: with another application in
// front, and with a window of ours in front, through which Qt passes the keys on.
TEST_F(TrayIconTest, EscapeClosesTheSubmenuThenTheMenu) {
    const auto escapeClosesSubmenuThenMenu = [&] {
        const auto closed = shownWindows();
        openTrayMenu();
        // Past the quick slot's item to "Recent Prompts", and into it.
        xdotool({"key", "--delay", "40", "Down", "Down", "Right"});
        ASSERT_TRUE(waitUntil([&] { return shownWindows() == closed + 2; }, 5s)) << "the submenu did not open";
        xdotool({"key", "Escape"});
        EXPECT_TRUE(waitUntil([&] { return shownWindows() == closed + 1; }, 5s)) << "the submenu stayed open";
        xdotool({"key", "Escape"});
        EXPECT_TRUE(waitUntil([&] { return shownWindows() == closed; }, 5s)) << "the menu stayed open";
    };
    escapeClosesSubmenuThenMenu();

    openTrayMenu();
    xdotool({"key", "ctrl+comma"});
    ASSERT_TRUE(waitUntil([] { return settingsWindow() != 0 && activeWindow() == settingsWindow(); }, 5s));
    escapeClosesSubmenuThenMenu();
}

TEST_F(TrayIconTest, QuitWithATypedDraftInTheEditorAsksFirstAndSaveKeepsIt) {
    typeDraftInTheEditor();

    // The last item of the menu: "Quit Quorvel". The question waits; Escape cancels.
    openTrayMenu();
    xdotool({"key", "Up", "Return"});
    EXPECT_FALSE(waitUntil([&] { return !quorvel.isRunning(); }, 1500ms)) << "quit without asking";
    xdotool({"key", "Escape"});
    EXPECT_FALSE(waitUntil([&] { return !quorvel.isRunning(); }, 1000ms)) << "Cancel quit all the same";

    // Save is the question's default button: the draft is stored, then the program ends.
    openTrayMenu();
    xdotool({"key", "Up", "Return"});
    ASSERT_TRUE(waitUntil([&] { return !activeTitle().isEmpty() && activeTitle() != "Edit Prompt"; }, 3s));
    xdotool({"key", "Return"});
    EXPECT_EQ(quorvel.waitForExit(), 0);
    QFile library(quorvel.configurationFolder() + "/prompts.json");
    ASSERT_TRUE(library.open(QIODevice::ReadOnly));
    EXPECT_TRUE(library.readAll().contains("Tray draft"));
}

// The editor stays above other windows; the question about its draft opens above it.
TEST_F(TrayIconTest, TheQuestionBeforeQuittingOpensAboveTheEditorItIsAbout) {
    typeDraftInTheEditor();
    const unsigned long promptEditor = activeWindow();
    openTrayMenu();
    xdotool({"key", "Up", "Return"});
    const unsigned long question = nextActiveWindowAfter(promptEditor);
    ASSERT_NE(question, 0u) << "the question takes the keyboard";
    EXPECT_EQ(stackingOrder().back(), question) << "the question is on top";
    EXPECT_TRUE(isViewable(question));
    xdotool({"key", "Escape"});
}

// The Organization tab's editor sheet is a window inside the settings window: quitting asks
// about its draft once, and Discard quits without storing it.
TEST_F(TrayIconTest, QuitWithADraftInTheOrganizationSheetAsksOnceAndDiscardQuits) {
    openTrayMenu();
    xdotool({"key", "ctrl+comma"});
    ASSERT_TRUE(waitUntil([] { return settingsWindow() != 0 && activeWindow() == settingsWindow(); }, 5s));
    // From the General tab's button on to the Organization tab's; past its sidebar (All
    // Prompts, Uncategorized, Personal, Work, the plus) and toolbar (the sort-mode segment,
    // New Prompt, Show Archived, Sort by) to the table: its first row is ticked and edited.
    xdotool({"key", "--delay", "40", "Right", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab",
             "space", "Return"});
    ASSERT_TRUE(waitUntil([&] { return activeTitle() == "Edit Prompt"; }, 5s)) << activeTitle().toStdString();
    const unsigned long sheet = activeWindow();
    xdotool({"type", "--delay", "20", "Sheet draft"});

    openTrayMenu();
    xdotool({"key", "Up", "Return"});
    ASSERT_NE(nextActiveWindowAfter(sheet), 0u) << "no question";
    // Save is the default button; Tab goes on to Discard.
    xdotool({"key", "--delay", "40", "Tab", "space"});
    EXPECT_EQ(quorvel.waitForExit(), 0);
    QFile library(quorvel.configurationFolder() + "/prompts.json");
    ASSERT_TRUE(library.open(QIODevice::ReadOnly));
    EXPECT_FALSE(library.readAll().contains("Sheet draft"));
}

TEST_F(TrayIconTest, SigtermWithADraftInTheEditorQuitsWithoutAsking) {
    typeDraftInTheEditor();
    EXPECT_EQ(quorvel.stop(), 0);
}

}  // namespace
}  // namespace quorvel::e2e
