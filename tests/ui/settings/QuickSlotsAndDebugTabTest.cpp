/*
 * Tests the Quick Slots and Debug settings tabs on the testbed's fakes. It covers assigning
 * prompts through each slot's menu, recording slot shortcuts with the fake key capture, and how
 * slot rows, menus and the inspector flatten or cut long and multi-line text. It also covers the
 * menu-bar controls, the Debug tab's actions, and the report it prints. The fixture resets the
 * store to three prompts tagged writing and daily, none in a slot, so each test starts from the
 * same library. Several tests grab widgets as images to check pixels, such as the focus ring or
 * the clear mark's room, or save screenshots.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <cstdio>
#include <functional>

#include "QtAppearance.h"
#include "Screenshot.h"
#include "SettingsUiTestbed.h"
#include "settings/DebugSettingsTab.h"
#include "settings/QuickSlotsSettingsTab.h"
#include "settings/RealLogViewer.h"
#include "settings/ShortcutFieldView.h"

namespace quorvel {
namespace {

// These are raw key codes for the fake key capture, named as they stand.
constexpr std::uint16_t kKeyK = 40, kCommand = 55, kShift = 56;

// The two tabs on the fakes, with a small library.
class TabsTest : public testing::Test, protected SettingsUiTestbed {
protected:
    TabsTest() {
        // The store is emptied first, so these three prompts make up the whole library.
        store.prompts.set({});
        for (const char* title : {"Summarize", "Code Review", "Explain"}) {
            // Each content has a second line, so slot rows can be checked to show only the first.
            Prompt prompt(env.uuids, env.uuids.newUuid(), title, std::string(title) + " the text below.\nSecond line",
                          {"writing", "daily"}, std::nullopt, Enhancement::standard(PlacementMode::cursor), false,
                          false, std::nullopt, env.clock.now(), env.clock.now(), 0, {}, 0);
            store.addPrompt(prompt);
        }
    }

    template <typename Widget>
    static Widget& find(QWidget& root, const QString& identifier) {
        auto* widget = root.findChild<Widget*>(identifier);
        // A missing widget throws logic_error naming the identifier, rather than returning a null
        // reference.
        if (!widget) throw std::logic_error("no " + identifier.toStdString());
        return *widget;
    }
    // Whether the keyboard's ring lies just left of `control` in its window's image.
    static bool ringedIn(const QImage& window, const QWidget& control) {
        // The point is taken on the control's left edge, halfway down, in window coordinates. The
        // pixel just left of it must match the focus ring colour derived from the application
        // palette.
        const QPoint leftEdge = control.mapTo(control.window(), QPoint(0, control.height() / 2));
        return window.pixelColor(leftEdge - QPoint(1, 0)) == focusRingColor(QApplication::palette());
    }
    const Prompt& named(const std::string& title) const {
        // The prompt is looked up by title in the store's current list, and logic_error is thrown
        // when no prompt has that title.
        for (const Prompt& prompt : store.prompts.get()) {
            if (prompt.title == title) return prompt;
        }
        throw std::logic_error("no prompt " + title);
    }
};

TEST_F(TabsTest, ChoosingAPromptInASlotMenuAssignsIt) {
    QuickSlotsSettingsTab tab(environment());
    tab.resize(900, 650);  // as the settings window holds it
    tab.show();
    QMenu& menu = find<QMenu>(tab, "quick-slot-menu-3");
    // Emitting aboutToShow fills the menu just as opening it would, without a real popup.
    Q_EMIT menu.aboutToShow();
    QStringList offered;
    for (QAction* action : menu.actions()) offered << action->text();
    // The prompts are listed by title in alphabetical order. Each title is followed by a tab and
    // its tags, sorted and joined with ", ".
    EXPECT_EQ(offered,
              (QStringList{"Code Review\tdaily, writing", "Explain\tdaily, writing", "Summarize\tdaily, writing"}));
    // Each prompt's action is named "prompt-" plus the prompt's id.
    find<QAction>(menu, QString::fromStdString("prompt-" + named("Explain").id())).trigger();

    EXPECT_EQ(named("Explain").quickSlot, 3);
    // Slot 3's row then shows the title and the content's first line.
    QWidget& row = find<QWidget>(tab, "quick-slot-row-3");
    QStringList texts;
    for (QLabel* label : row.findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains("Explain"));
    EXPECT_TRUE(texts.contains("Explain the text below."));

    // Once the slot is filled, refilling the menu puts "Clear Slot" first. Triggering it empties
    // the prompt's slot.
    Q_EMIT menu.aboutToShow();
    ASSERT_EQ(menu.actions().first()->text(), "Clear Slot");
    menu.actions().first()->trigger();
    EXPECT_FALSE(named("Explain").quickSlot);
}

// The menu opened from the keyboard highlights nothing: Return then only closes it, and
// the keys after it reach the tab, not the menu. Return on a highlighted prompt chooses it.
TEST_F(TabsTest, ReturnInASlotMenuAssignsOnlyAHighlightedPrompt) {
    const struct {
        const char* name;
        std::vector<Qt::Key> keys;
        std::optional<std::string> assigned;
    } cases[] = {
        {"nothing highlighted", {Qt::Key_Return}, std::nullopt},
        {"the first prompt highlighted", {Qt::Key_Down, Qt::Key_Return}, "Code Review"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Each case gets a fresh tab. Focusing the button with the Tab reason and pressing Space
        // opens the menu as the keyboard would.
        QuickSlotsSettingsTab tab(environment());
        tab.show();
        QApplication::setActiveWindow(&tab);
        auto& button = find<QPushButton>(tab, "quick-slot-menu-button-3");
        QMenu& menu = find<QMenu>(tab, "quick-slot-menu-3");
        button.setFocus(Qt::TabFocusReason);
        QTest::keyClick(&button, Qt::Key_Space);
        ASSERT_TRUE(menu.isVisible());
        // The keys go to the open menu. In both cases it has to close after Return.
        for (const Qt::Key key : testCase.keys) QTest::keyClick(&menu, key);
        EXPECT_FALSE(menu.isVisible());
        EXPECT_EQ(QApplication::focusWidget(), &button) << "the focus stays where it was";
        std::optional<std::string> assigned;
        // The store is scanned for whichever prompt now sits in slot 3.
        for (const Prompt& prompt : store.prompts.get()) {
            if (prompt.quickSlot == 3) assigned = prompt.title;
        }
        // Down highlights the first entry, which is "Code Review" in alphabetical order.
        EXPECT_EQ(assigned, testCase.assigned);
    }
}

TEST_F(TabsTest, OneRowRecordsAtATimeAndAChordWithoutCtrlAltOrSuperIsRefused) {
    QuickSlotsSettingsTab tab(environment());
    tab.show();
    QApplication::setActiveWindow(&tab);
    const auto fieldShown = [&](int slot) {
        return find<ShortcutFieldView>(tab, QString("quick-slot-shortcut-field-%1").arg(slot)).isVisible();
    };
    // Slot 3's badge shows that slot's default shortcut.
    EXPECT_EQ(find<QPushButton>(tab, "quick-slot-shortcut-3").text(), "Ctrl+Shift+3");
    find<QPushButton>(tab, "quick-slot-shortcut-3").click();
    EXPECT_TRUE(fieldShown(3));
    find<QPushButton>(tab, "quick-slot-shortcut-5").click();
    // Opening slot 5 closes slot 3's field, so only one row edits at a time.
    EXPECT_FALSE(fieldShown(3));
    EXPECT_TRUE(fieldShown(5));

    ShortcutFieldView& field = find<ShortcutFieldView>(tab, "quick-slot-shortcut-field-5");
    // The click at (10, 11) lands near the field's left end, away from the clear area at its
    // right, and starts recording.
    QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(10, 11));
    keyCapture.press(kShift);
    keyCapture.press(kKeyK);
    keyCapture.release(kKeyK);
    // Shift with K includes no Ctrl, Alt or Super, so it is refused. The field stays open, the
    // hint shows, and the stored shortcut is displayed again.
    keyCapture.release(kShift);
    EXPECT_TRUE(fieldShown(5));
    EXPECT_TRUE(find<QLabel>(tab, "quick-slot-hint-5").isVisible());
    EXPECT_EQ(field.displayedText(), "Ctrl+Shift+5");

    QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(10, 11));
    // Command and Shift are still held when K is released, so the chord is recorded. The field
    // closes and the badge shows the new shortcut.
    for (const std::uint16_t key : {kCommand, kShift, kKeyK}) keyCapture.press(key);
    keyCapture.release(kKeyK);
    EXPECT_FALSE(fieldShown(5));
    EXPECT_EQ(find<QPushButton>(tab, "quick-slot-shortcut-5").text(), "Ctrl+Shift+K");
}

// The badge and "Set Key" only show the row's field, idle: keys typed then record
// nothing. A click on the field, or Space while it has the focus, records.
TEST_F(TabsTest, TheShortcutBadgeOrSetKeyShowsTheFieldIdleAndAClickOrSpaceOnItRecords) {
    settings.setShortcut(ShortcutAction::quickSlot4, std::nullopt);
    QuickSlotsSettingsTab tab(environment());
    tab.show();
    QApplication::setActiveWindow(&tab);
    struct Case {
        const char* button;
        int slot;
        const char* idleText;
        bool bySpace;
    };
    for (const Case& c :
         {Case{"quick-slot-shortcut-3", 3, "Ctrl+Shift+3", false}, Case{"quick-slot-set-key-4", 4, "\u2013", true}}) {
        SCOPED_TRACE(c.button);
        find<QPushButton>(tab, c.button).click();
        ShortcutFieldView& field = find<ShortcutFieldView>(tab, QString("quick-slot-shortcut-field-%1").arg(c.slot));
        ASSERT_TRUE(field.isVisible());
        EXPECT_EQ(field.recorder().recordingState(), RecordingState::idle);
        EXPECT_EQ(field.displayedText(), QString::fromUtf8(c.idleText));
        EXPECT_TRUE(field.hasFocus());
        // Keys pressed while the field is idle must leave the displayed text unchanged.
        keyCapture.press(kCommand);
        keyCapture.press(kKeyK);
        keyCapture.release(kKeyK);
        keyCapture.release(kCommand);
        EXPECT_EQ(field.displayedText(), QString::fromUtf8(c.idleText)) << "recorded before a click or Space";

        if (c.bySpace) {
            QTest::keyClick(&field, Qt::Key_Space);
        } else {
            QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(10, 11));
        }
        // After the click or Space the field is recording and shows "Press keys...".
        EXPECT_EQ(field.displayedText(), "Press keys...");
        for (const std::uint16_t key : {kCommand, kShift, kKeyK}) keyCapture.press(key);
        keyCapture.release(kKeyK);
        for (const std::uint16_t key : {kShift, kCommand}) keyCapture.release(key);
        EXPECT_EQ(find<QPushButton>(tab, QString("quick-slot-shortcut-%1").arg(c.slot)).text(), "Ctrl+Shift+K");
    }
}

// The field takes the focus as the badge or "Set Key" was pressed: with the keyboard's ring
// after Space or Return, without one after a click.
TEST_F(TabsTest, AShortcutFieldOpenedFromTheKeyboardIsRinged) {
    settings.setShortcut(ShortcutAction::quickSlot4, std::nullopt);
    const struct {
        const char* what;
        const char* button;
        int slot;
        std::function<void(QPushButton&)> press;
        bool ringed;
    } cases[] = {
        {"badge-return", "quick-slot-shortcut-3", 3, [](QPushButton& b) { QTest::keyClick(&b, Qt::Key_Return); }, true},
        {"set-key-space", "quick-slot-set-key-4", 4, [](QPushButton& b) { QTest::keyClick(&b, Qt::Key_Space); }, true},
        {"badge-click", "quick-slot-shortcut-3", 3, [](QPushButton& b) { QTest::mouseClick(&b, Qt::LeftButton); },
         false},
    };
    // Every case runs under both the light and the dark style, since the ring colour comes from
    // the palette.
    QtAppearance appearance;
    for (const bool dark : {false, true}) {
        appearance.setStyle(dark ? Appearance::Style::dark : Appearance::Style::light);
        for (const auto& each : cases) {
            SCOPED_TRACE(std::string(each.what) + (dark ? " in dark" : " in light"));
            QuickSlotsSettingsTab tab(environment());
            tab.resize(900, 650);
            tab.show();
            QApplication::setActiveWindow(&tab);
            auto& button = find<QPushButton>(tab, each.button);
            auto& field = find<ShortcutFieldView>(tab, QString("quick-slot-shortcut-field-%1").arg(each.slot));
            // The focus is set first, so the Return and Space key clicks reach the button.
            button.setFocus(Qt::ShortcutFocusReason);

            each.press(button);
            ASSERT_TRUE(field.hasFocus());
            // grab() renders the tab into an image. It is saved under the case's name, and the
            // ring is then checked at the field's left edge.
            const QImage opened = tab.grab().toImage();
            opened.save(
                screenshotPath(QString("settings-quick-slot-field-%1-%2").arg(each.what, dark ? "dark" : "light")));
            EXPECT_EQ(ringedIn(opened, field), each.ringed);
        }
    }
    // The system style is restored after the loop, so the dark style does not carry into later
    // tests.
    appearance.setStyle(Appearance::Style::system);
}

// The clear mark keeps the right end of the field to itself: no text reaches the 25 px
// where a click clears, even the longest combination.
TEST_F(TabsTest, AnEditedSlotsShortcutLeavesRoomForTheClearMark) {
    constexpr std::uint16_t kKey4 = 21, kKey9 = 25;
    for (const KeyboardShortcut& shortcut :
         {KeyboardShortcut(kKey4, kCommandModifier | kShiftModifier),
          KeyboardShortcut(kKey9, kCommandModifier | kOptionModifier | kShiftModifier)}) {
        settings.setShortcut(ShortcutAction::quickSlot4, shortcut);
        QuickSlotsSettingsTab tab(environment());
        // startEditing(4) opens slot 4's field before the tab is shown.
        tab.model().startEditing(4);
        tab.show();
        ShortcutFieldView& field = find<ShortcutFieldView>(tab, "quick-slot-shortcut-field-4");
        SCOPED_TRACE(field.displayedText().toStdString());
        const QImage image = field.grab().toImage();
        const int clearArea = static_cast<int>(ShortcutRecorder::kClearAreaWidth);
        // The background colour is sampled at mid-width, three rows down. A column counts as inked
        // when any pixel from row 3 to 3 px above the bottom differs from it.
        const QRgb background = image.pixel(image.width() / 2, 3);
        const auto inked = [&](int x) {
            for (int y = 3; y < image.height() - 3; ++y) {
                if (image.pixel(x, y) != background) return true;
            }
            return false;
        };
        // The mark is drawn 20 px from the right edge; between it and the text stays room.
        for (int x = image.width() - clearArea; x < image.width() - 20; ++x) EXPECT_FALSE(inked(x)) << "column " << x;
        bool text = false;
        // Some column left of the clear area must carry text, so the blank strip cannot come from
        // an empty field.
        for (int x = 3; x < image.width() - clearArea; ++x) text = text || inked(x);
        EXPECT_TRUE(text);
    }
}

// A long prompt's title and first line are cut with "…" before the chevron, in the room
// the settings window gives the row.
TEST_F(TabsTest, ALongPromptInASlotIsCutWithAnEllipsisBeforeTheChevron) {
    // updatePrompt stores the edited Explain, now carrying the long title and content and placed
    // in slot 2.
    store.updatePrompt([&] {
        Prompt slotted = named("Explain");
        // As long as a title may be, in wide letters.
        slotted.title = "SUMMARIZE THE MEETING TRANSCRIPT INTO DECISIONS, OWNERS, DEADLINES, RISKS AND NEXT STEPS";
        slotted.content =
            "Read the whole transcript first, then list every decision with the person who owns it, "
            "the date it is due and what it depends on, and finish with the questions left open.\nMore";
        slotted.quickSlot = 2;
        return slotted;
    }());
    QuickSlotsSettingsTab tab(environment());
    tab.resize(900, 650);  // as the settings window holds it
    tab.show();
    // processEvents lets the layout settle before geometries are read.
    QApplication::processEvents();
    auto& button = find<QPushButton>(tab, "quick-slot-menu-button-2");
    const QWidget* chevron = nullptr;
    // The chevron is found among the button's children by its accessible name.
    for (const QWidget* part : button.findChildren<QWidget*>()) {
        if (part->accessibleName() == "chevron.up.chevron.down") chevron = part;
    }
    ASSERT_NE(chevron, nullptr);
    const QList<QLabel*> lines = button.findChildren<QLabel*>();
    // The button holds exactly two labels: the title and the content's first line.
    ASSERT_EQ(lines.size(), 2);
    for (const QLabel* line : lines) {
        SCOPED_TRACE(line->text().toStdString());
        EXPECT_TRUE(line->text().endsWith(u'\u2026'));
        // Each label ends before the chevron starts, and its text fits its contents rect, so it is
        // cut with an ellipsis and not clipped.
        EXPECT_LT(line->geometry().right(), chevron->geometry().left());
        EXPECT_LE(line->fontMetrics().horizontalAdvance(line->text()), line->contentsRect().width());
    }
}

// Every kind of line break ends the first line, and the title shows each break as a space;
// a tab shows as a space in both. Markup shows as the characters it is written with.
TEST_F(TabsTest, ASlotsTitleAndFirstLineEachShowOnOneLineWhateverBreaksTheyHold) {
    const struct {
        std::string title;
        std::string content;
        std::string shownTitle;
        std::string shownLine;
    } slots[] = {
        {"CR LF", "x\r\ny", "CR LF", "x"},
        {"Line separator", "line1\u2028line2", "Line separator", "line1"},
        {"Lone CR", "a\rb", "Lone CR", "a"},
        {"Paragraph separator", "para1\u2029para2", "Paragraph separator", "para1"},
        {"Title\r\non\rthree\u2029lines", "\r\n\u2029first\rsecond", "Title on three lines", "first"},
        {"Tab\tin title", "\nfirst\t<i>with</i> a tab\nsecond", "Tab in title", "first <i>with</i> a tab"},
    };
    store.prompts.set({});
    // Case i goes into slot i, which fills slots 1 to 6.
    for (int slot = 1; slot <= std::ssize(slots); ++slot) {
        const auto& [title, content, shownTitle, shownLine] = slots[slot - 1];
        Prompt prompt(env.uuids, env.uuids.newUuid(), title, content, {}, std::nullopt,
                      Enhancement::standard(PlacementMode::cursor), false, false, slot, env.clock.now(),
                      env.clock.now(), 0, {}, 0);
        store.addPrompt(prompt);
    }
    // One more prompt, with breaks in its title, sits in no slot. Slot 7's menu therefore offers
    // only that prompt.
    store.addPrompt(Prompt(env.uuids, env.uuids.newUuid(), "Not\r\nin\ra\u2028slot", "text", {}, std::nullopt,
                           Enhancement::standard(PlacementMode::cursor), false, false, std::nullopt, env.clock.now(),
                           env.clock.now(), 0, {}, 0));
    const auto makeTab = [&] {
        auto frame = std::make_unique<QWidget>();
        frame->setFixedSize(900, 650);  // as the settings window holds it
        (new QuickSlotsSettingsTab(environment(), frame.get()))->setGeometry(frame->rect());
        return frame;
    };
    // saveScreenshots builds frames of its own through makeTab. A separate frame is checked below.
    const QStringList files = saveScreenshots("settings-quick-slots-line-breaks", makeTab);
    for (const QString& file : files) EXPECT_TRUE(QFile::exists(file)) << file.toStdString();

    const std::unique_ptr<QWidget> tab = makeTab();
    tab->show();
    QApplication::processEvents();
    for (int slot = 1; slot <= std::ssize(slots); ++slot) {
        SCOPED_TRACE(slots[slot - 1].title);
        const QList<QLabel*> lines =
            find<QPushButton>(*tab, QString("quick-slot-menu-button-%1").arg(slot)).findChildren<QLabel*>();
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines[0]->text().toStdString(), slots[slot - 1].shownTitle);
        EXPECT_EQ(lines[1]->text().toStdString(), slots[slot - 1].shownLine);
        for (const QLabel* line : lines) {
            // A size hint below two line spacings means the label holds one line, and its width
            // holds the whole text.
            EXPECT_LT(line->sizeHint().height(), 2 * line->fontMetrics().lineSpacing());
            EXPECT_GE(line->sizeHint().width(), line->fontMetrics().horizontalAdvance(line->text()));
        }
    }
    QMenu& menu = find<QMenu>(*tab, "quick-slot-menu-7");
    Q_EMIT menu.aboutToShow();
    // Slot 7 is empty, so its menu has no "Clear Slot" entry, only the unslotted prompt with its
    // breaks shown as spaces.
    ASSERT_EQ(menu.actions().size(), 1);
    EXPECT_EQ(menu.actions().first()->text().toStdString(), "Not in a slot");
}

// In a slot's menu of prompts a title with a tab shows on one line with its tags alone in
// the second column, and a title wider than the screen is cut with "…": the menu fits the
// screen.
TEST_F(TabsTest, ASlotMenuShowsATitleWithATabAndOneTooLongForTheScreenOnOneLine) {
    std::string longTitle = "Summarize";
    while (longTitle.size() < 311) longTitle += " the meeting transcript into decisions";
    longTitle.resize(311);
    // The long title comes from a library written elsewhere: the editor takes no more than 100 characters.
    store.prompts.set({Prompt(env.uuids, env.uuids.newUuid(), "Ctl\tT review", "text", {"dev"}, std::nullopt,
                              Enhancement::standard(PlacementMode::cursor), false, false, std::nullopt, env.clock.now(),
                              env.clock.now(), 0, {}, 0),
                       Prompt(env.uuids, env.uuids.newUuid(), longTitle, "text", {}, std::nullopt,
                              Enhancement::standard(PlacementMode::cursor), false, false, std::nullopt, env.clock.now(),
                              env.clock.now(), 0, {}, 1)});
    const auto filledMenu = [&] {
        auto backdrop = std::make_unique<QWidget>();
        auto* tab = new QuickSlotsSettingsTab(environment(), backdrop.get());
        // The tab stays hidden. Its menu is filled through aboutToShow and then reparented as a
        // plain widget into the backdrop's layout, so it is drawn in place.
        tab->hide();
        QMenu& menu = find<QMenu>(*tab, "quick-slot-menu-1");
        Q_EMIT menu.aboutToShow();
        // Drawn in place, as the tray menu's screenshot is.
        menu.setParent(backdrop.get(), Qt::Widget);
        (new QVBoxLayout(backdrop.get()))->addWidget(&menu);
        return backdrop;
    };
    const QStringList files = saveScreenshots("settings-quick-slots-menu-tab-and-long-title", filledMenu);
    for (const QString& file : files) EXPECT_TRUE(QFile::exists(file)) << file.toStdString();

    const std::unique_ptr<QWidget> backdrop = filledMenu();
    QMenu& menu = *backdrop->findChild<QMenu*>("quick-slot-menu-1");
    ASSERT_EQ(menu.actions().size(), 2);
    // The tab inside the title becomes a space, leaving only the separating tab before the tags.
    EXPECT_EQ(menu.actions()[0]->text(), "Ctl T review\tdev");
    const QString cut = menu.actions()[1]->text();
    EXPECT_TRUE(cut.startsWith("Summarize the meeting")) << cut.toStdString();
    EXPECT_TRUE(cut.endsWith(u'\u2026')) << cut.toStdString();
    // The menu's size hint is no wider than the available width of its screen.
    EXPECT_LE(menu.sizeHint().width(), menu.screen()->availableGeometry().width());
}

TEST_F(TabsTest, MenuBarControlsFollowTheTrayIcon) {
    QuickSlotsSettingsTab tab(environment());
    QCheckBox& toggle = find<QCheckBox>(tab, "show-quick-slots-in-menu-bar-toggle");
    QSpinBox& stepper = find<QSpinBox>(tab, "menu-bar-slot-count-stepper");
    // Both controls start enabled.
    EXPECT_TRUE(toggle.isEnabled());
    EXPECT_TRUE(stepper.isEnabled());
    // Turning the toggle off writes the setting and disables the stepper. Hiding the tray icon
    // then disables the toggle as well.
    toggle.click();
    EXPECT_FALSE(settings.showQuickSlotsInMenuBar.get());
    EXPECT_FALSE(stepper.isEnabled());
    settings.showMenuBarIcon.set(false);
    EXPECT_FALSE(toggle.isEnabled());

    settings.showQuickSlotsInMenuBar.set(true);
    settings.showMenuBarIcon.set(true);
    // With both settings back on, stepDown lowers the count by one, to 4.
    stepper.stepDown();
    EXPECT_EQ(settings.menuBarQuickSlotCount.get(), 4);
}

TEST_F(TabsTest, DebugTabShowsTheInspectorAndRunsItsActions) {
    DebugSettingsTab tab(environment());
    tab.show();
    QWidget& inspector = find<QWidget>(tab, "display-order-inspector");
    EXPECT_FALSE(inspector.isVisible());
    // The inspector stays hidden until technical info is switched on. It then lists the fixture's
    // three prompts.
    find<QCheckBox>(tab, "technical-info-toggle").click();
    EXPECT_TRUE(settings.showTechnicalInfo.get());
    EXPECT_TRUE(inspector.isVisible());
    EXPECT_EQ(find<QListWidget>(tab, "display-order-list").count(), 3);
    EXPECT_EQ(find<QLabel>(tab, "library-count-label").text(), "Current prompts: 3");

    find<QPushButton>(tab, "export-debug-info-button").click();
    // Export copies a report to the fake pasteboard.
    EXPECT_TRUE(pasteboard.string()->starts_with("Quorvel Debug Information\n"));
    find<QPushButton>(tab, "view-logs-button").click();
    // The ASSERT keeps the visibility check from running on a null viewer.
    ASSERT_TRUE(tab.logViewer());
    EXPECT_TRUE(tab.logViewer()->isVisible());

    // Answer 0 confirms the clear. The count label and the list then drop to zero.
    alerts.answer = 0;
    find<QPushButton>(tab, "clear-prompts-button").click();
    EXPECT_EQ(find<QLabel>(tab, "library-count-label").text(), "Current prompts: 0");
    EXPECT_EQ(find<QListWidget>(tab, "display-order-list").count(), 0);
}

// Each title takes one row on one line, cut at the list's edge: the list never scrolls sideways.
TEST_F(TabsTest, TheInspectorShowsEachTitleOnOneLineWithinItsWidth) {
    // As a library file may hold them: the 300-character title is longer than the editor allows.
    std::vector<Prompt> prompts;
    for (const std::string& title : {std::string("Two\r\nLines\tTabbed"), std::string(300, 'w')}) {
        // Two titles are used: one with a CR LF and a tab, and one of 300 'w' characters. The last
        // argument is the prompt's position in the vector.
        prompts.emplace_back(env.uuids, env.uuids.newUuid(), title, "text", std::set<std::string>{}, std::nullopt,
                             Enhancement::standard(PlacementMode::cursor), false, false, std::nullopt, env.clock.now(),
                             env.clock.now(), 0, std::map<std::string, Enhancement>{}, std::int64_t(prompts.size()));
    }
    store.prompts.set(prompts);
    settings.showTechnicalInfo.set(true);
    DebugSettingsTab tab(environment());
    tab.resize(600, 900);
    tab.show();
    auto& list = find<QListWidget>(tab, "display-order-list");
    ASSERT_EQ(list.count(), 2);
    // A row reads as a two-digit number, two spaces and the title, with each break and the tab
    // shown as a space.
    EXPECT_EQ(list.item(0)->text(), "00  Two Lines Tabbed");
    // Each row may be at most one font line plus 2 px tall and must end inside the viewport.
    const int lineHeight = list.fontMetrics().height();
    for (int row = 0; row < list.count(); ++row) {
        const QRect shown = list.visualItemRect(list.item(row));
        EXPECT_LE(shown.right(), list.viewport()->width()) << row;
        EXPECT_LE(shown.height(), lineHeight + 2) << row;
    }
    EXPECT_EQ(list.horizontalScrollBar()->maximum(), 0);
}

// Started from a desktop launcher, the standard output is a pipe or a file, fully buffered.
TEST_F(TabsTest, PrintOrderWritesTheReportOutAtOnce) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // The read end is made non-blocking, so read() returns at once with whatever was flushed
    // instead of waiting.
    ASSERT_EQ(fcntl(ends[0], F_SETFL, O_NONBLOCK), 0);
    std::FILE* output = fdopen(ends[1], "w");
    ASSERT_NE(output, nullptr);
    // A 64 KiB full buffer means the report reaches the pipe only if the tab flushes it. Otherwise
    // read() finds nothing.
    std::setvbuf(output, nullptr, _IOFBF, 1 << 16);
    SettingsEnvironment printing = environment();
    printing.reportOutput = output;
    DebugSettingsTab tab(printing);

    find<QPushButton>(tab, "print-order-button").click();
    char buffer[4096];
    const ssize_t size = read(ends[0], buffer, sizeof buffer);
    // A failed or empty read gives an empty string, and the checks below then print it.
    const std::string written(buffer, size > 0 ? size : 0);
    EXPECT_TRUE(written.starts_with("\n=== DISPLAYORDER INSPECTOR ===\n")) << written;
    EXPECT_TRUE(written.ends_with("==============================\n\n")) << written;
    // fclose also closes the pipe's write end.
    std::fclose(output);
    close(ends[0]);
}

TEST_F(TabsTest, SystemInformationShowsEachCapabilityAsChecked) {
    // The checks read "granted" or "missing" from each capability label's accessible description.
    session.capabilities = {true, true, false};
    DebugSettingsTab tab(environment());
    EXPECT_EQ(find<QLabel>(tab, "permission-XTEST").accessibleDescription(), "granted");
    EXPECT_EQ(find<QLabel>(tab, "permission-XInput 2").accessibleDescription(), "missing");
    EXPECT_EQ(find<QLabel>(tab, "os-version-label").text(), "Debian GNU/Linux 12 (bookworm)");
}

TEST_F(TabsTest, Screenshots) {
    // Code Review is put in slot 1, and Explain goes in slot 2 with content long enough to be cut,
    // so the screenshots show filled rows.
    store.updatePrompt([&] {
        Prompt slotted = named("Code Review");
        slotted.quickSlot = 1;
        return slotted;
    }());
    store.updatePrompt([&] {
        Prompt slotted = named("Explain");
        slotted.content =
            "Explain the text below step by step, for a reader who is new to the subject, with an "
            "example for every idea and a short summary at the end.";
        slotted.quickSlot = 2;
        return slotted;
    }());
    settings.showTechnicalInfo.set(true);
    // Tall enough to show each whole page without scrolling.
    const auto page = [](QWidget* tab, int height) {
        // Each page reparents its tab into a frame 900 px wide, at the height given.
        auto frame = std::make_unique<QWidget>();
        frame->setFixedSize(900, height);
        tab->setParent(frame.get());
        tab->setGeometry(frame->rect());
        return frame;
    };
    const QStringList quickSlots = saveScreenshots("settings-quick-slots-tab", [&] {
        auto* tab = new QuickSlotsSettingsTab(environment());
        // Slot 4's field is open for editing in the screenshot.
        tab->model().startEditing(4);
        return page(tab, 1000);
    });
    const QStringList debug =
        saveScreenshots("settings-debug-tab", [&] { return page(new DebugSettingsTab(environment()), 1500); });
    for (const QString& file : quickSlots + debug) EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
}

}  // namespace
}  // namespace quorvel
