/*
 * Tests RealLogViewer on the shared LogService. It covers list order and live updates, the level
 * picker and search filter, the scroll position as entries arrive, copying, initial keyboard
 * focus, wrapping of long messages, the level label and the Done button. Each fixture shows a
 * fresh viewer on that service, and most tests clear the log first so earlier entries do not show.
 * Entries logged through the helpers reach the list once the test environment's loop runs. Rows
 * are read back through LogListModel's roles.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "DrawnText.h"
#include "Screenshot.h"
#include "fakes/TestEnvironment.h"
#include "settings/LogListModel.h"
#include "settings/RealLogViewer.h"

namespace quorvel {
namespace {

class LogViewerTest : public testing::Test {
protected:
    LogViewerTest() { viewer.show(); }

    template <typename Widget>
    Widget& find(const char* identifier) {
        auto* widget = viewer.findChild<Widget*>(identifier);
        if (!widget) throw std::logic_error(std::string("no ") + identifier);
        return *widget;
    }
    QListView& list() { return find<QListView>("log-list"); }
    std::vector<std::string> listedMessages() {
        std::vector<std::string> messages;
        // Each row's MessageRole text is read from the view's model top row first, which is newest
        // first, as the first test checks.
        for (int row = 0; row < list().model()->rowCount(); ++row) {
            messages.push_back(list().model()->index(row, 0).data(LogListModel::MessageRole).toString().toStdString());
        }
        return messages;
    }
    void logLines(int count, const std::string& prefix, LogLevel level = LogLevel::info) {
        for (int i = 0; i < count; ++i) {
            // Each message carries its index, so every line differs, and is long enough to wrap at
            // some widths. The trailing empty strings and 0 fill the remaining arguments.
            log.log(level, "UI", prefix + " " + std::to_string(i) + " with a message long enough to wrap at times", "",
                    "", 0);
        }
    }

    // The environment is declared before the viewer, so the viewer is built after it and destroyed
    // before it.
    TestEnvironment env;
    LogService& log = LogService::shared();
    RealLogViewer viewer{log};
};

TEST_F(LogViewerTest, ListsNewestFirstAndFollowsTheLogLive) {
    log.clearLogs();
    // Clearing the log itself leaves one entry behind.
    EXPECT_EQ(listedMessages(), std::vector<std::string>{"Logs cleared by user"});
    logInfo("Settings window created", LogCategory::window);
    env.loop.runUntilIdle();
    // The new entry shows only after the loop runs, and it goes above the older one.
    EXPECT_EQ(listedMessages(), (std::vector<std::string>{"Settings window created", "Logs cleared by user"}));
    // A row's identifier is "log-entry-" plus the entry's id. logs().back() is the newest entry
    // and is shown in row 0.
    EXPECT_EQ(list().model()->index(0, 0).data(LogListModel::IdentifierRole).toString().toStdString(),
              "log-entry-" + log.logs().back().id);

    // Beyond the log's size the oldest rows go as the log drops them.
    logLines(1005, "line");
    EXPECT_EQ(list().model()->rowCount(), 1000);
    EXPECT_EQ(listedMessages().back(), log.logs().front().message);
}

TEST_F(LogViewerTest, LevelMenuAndSearchNarrowTheListAndClearKeepsThem) {
    log.clearLogs();
    logInfo("Settings window created", LogCategory::window);
    logError("Monitor failed", LogCategory::keyboard);
    env.loop.runUntilIdle();

    // With ERROR chosen, only the error entry remains. The search then narrows further by text,
    // and nothing matches both.
    find<QComboBox>("log-level-picker").setCurrentText("ERROR");
    EXPECT_EQ(listedMessages(), std::vector<std::string>{"Monitor failed"});
    QTest::keyClicks(&find<QLineEdit>("log-search-field"), "window");
    EXPECT_TRUE(listedMessages().empty());
    // When no row matches, the "no logs" label takes the list's place.
    EXPECT_TRUE(find<QLabel>("no-logs-label").isVisible());
    EXPECT_FALSE(list().isVisible());

    find<QComboBox>("log-level-picker").setCurrentText("All");
    // Back at All, only the search applies, and it leaves the info entry.
    EXPECT_EQ(listedMessages(), std::vector<std::string>{"Settings window created"});
    // Entries logged meanwhile pass the same filter.
    logError("Window moved off screen", LogCategory::window);
    logError("Unrelated", LogCategory::app);
    // The new entries are filtered as they arrive. "Unrelated" matches no search text, so it stays
    // out.
    env.loop.runUntilIdle();
    EXPECT_EQ(listedMessages(), (std::vector<std::string>{"Window moved off screen", "Settings window created"}));

    // Clear empties the log and leaves its "Logs cleared by user" entry. That entry does not match
    // "window", so the list stays empty until the search is cleared. This shows the filters
    // survive Clear.
    find<QPushButton>("log-clear-button").click();
    EXPECT_TRUE(listedMessages().empty());
    find<QLineEdit>("log-search-field").clear();
    EXPECT_EQ(listedMessages(), std::vector<std::string>{"Logs cleared by user"});
}

TEST_F(LogViewerTest, EntriesArrivingKeepTheScrollPosition) {
    log.clearLogs();
    // Two hundred entries make the list tall enough to scroll.
    logLines(200, "old");
    QApplication::processEvents();
    QScrollBar& bar = *list().verticalScrollBar();
    ASSERT_GT(bar.maximum(), 0);
    // The view is scrolled to mid-range, and the top visible row and its pixel offset are
    // recorded.
    bar.setValue(bar.maximum() / 2);
    QApplication::processEvents();
    const QModelIndex top = list().indexAt(QPoint(0, 0));
    const std::string topMessage = top.data(LogListModel::MessageRole).toString().toStdString();
    const int topOffset = list().visualRect(top).top();

    // New entries go in above the visible rows. The view has to shift so the same row stays at the
    // same offset.
    logLines(30, "new");
    QApplication::processEvents();
    const QModelIndex after = list().indexAt(QPoint(0, 0));
    EXPECT_EQ(after.data(LogListModel::MessageRole).toString().toStdString(), topMessage);
    EXPECT_EQ(list().visualRect(after).top(), topOffset);

    // At the top, new entries show at the top.
    bar.setValue(0);
    logLines(1, "newest");
    QApplication::processEvents();
    EXPECT_EQ(bar.value(), 0);
    EXPECT_EQ(list().indexAt(QPoint(0, 0)).row(), 0);
}

TEST_F(LogViewerTest, CopiesTheSelectedEntriesOldestFirst) {
    log.clearLogs();
    logInfo("first", LogCategory::app);
    logInfo("second", LogCategory::app);
    env.loop.runUntilIdle();
    // Both entries are selected. The clipboard text must equal exportLogs() for the whole log.
    list().selectAll();
    QAction& copy = find<QAction>("log-copy-action");
    // The copy action uses the platform's standard copy key sequence.
    EXPECT_EQ(copy.shortcut(), QKeySequence(QKeySequence::Copy));
    EXPECT_TRUE(list().actions().contains(&copy));  // the context menu lists it
    copy.trigger();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), log.exportLogs());
}

// Letters typed as the viewer opens search the log: they do not choose a level.
TEST_F(LogViewerTest, OpensWithTheKeyboardInTheSearchField) {
    // Activating the window gives the focus to its first focus widget. Typed letters must land in
    // the search field and leave the level picker at index 0.
    QApplication::setActiveWindow(&viewer);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClicks(focus, "error");
    EXPECT_EQ(find<QLineEdit>("log-search-field").text().toStdString(), "error");
    EXPECT_EQ(find<QComboBox>("log-level-picker").currentIndex(), 0);
    // Return there does nothing more: the viewer stays open.
    QTest::keyClick(focus, Qt::Key_Return);
    EXPECT_TRUE(viewer.isVisible());
}

// A message without a blank (a usage event's JSON, a path) breaks within its one word: every
// character shows inside the row, which grows to hold the lines, and nothing scrolls sideways.
TEST_F(LogViewerTest, AMessageWithoutBlanksWrapsWithinTheRow) {
    log.clearLogs();
    logLines(100, "filler");
    std::string word = "{\"event\":\"prompt_used\",\"properties\":{\"digest\":\"";
    while (word.size() < 400) word += "0f3a9c1b7e";
    word.resize(400);
    log.log(LogLevel::info, "Analytics", word, "", "", 0);
    env.loop.runUntilIdle();
    QApplication::processEvents();

    const QModelIndex newest = list().model()->index(0, 0);
    const QRect row = list().visualRect(newest);
    // The wrapped row must be more than three times the height of the last row.
    EXPECT_GT(row.height(), 3 * list().visualRect(list().model()->index(list().model()->rowCount() - 1, 0)).height());
    EXPECT_FALSE(list().horizontalScrollBar()->isVisible());
    EXPECT_EQ(list().horizontalScrollBar()->maximum(), 0);
    QString drawn;
    // drawnTexts records each text run that the delegate paints onto a canvas the size of the
    // viewport. Each run must end inside the viewport's width and above the row's bottom.
    for (const DrawnText& text : drawnTexts(list().viewport()->size(), [&](QPainter& painter) {
             QStyleOptionViewItem option;
             option.rect = row;
             list().itemDelegate()->paint(&painter, option, newest);
         })) {
        EXPECT_LE(text.box.right(), list().viewport()->width()) << text.text.toStdString();
        EXPECT_LE(text.box.bottom(), row.bottom() + 1) << text.text.toStdString();
        drawn += text.text;
    }
    // With line breaks removed, the joined runs must contain the whole word, so no character is
    // dropped or elided.
    EXPECT_TRUE(drawn.remove(u'\n').contains(QString::fromStdString(word)));

    const QStringList files =
        saveScreenshots("log-viewer-long-message", [&] { return std::make_unique<RealLogViewer>(log); });
    for (const QString& file : files) EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
}

// The level menu is labelled where the user sees it, not only for assistive technology.
TEST_F(LogViewerTest, TheLevelMenuHasAVisibleLabel) {
    const QLabel& label = find<QLabel>("log-level-label");
    EXPECT_EQ(label.text(), "Level");
    EXPECT_TRUE(label.isVisible());
    // The label's buddy is the picker, which links the two.
    EXPECT_EQ(label.buddy(), &find<QComboBox>("log-level-picker"));
}

TEST_F(LogViewerTest, DoneCloses) {
    find<QPushButton>("log-done-button").click();
    // Done hides the viewer.
    EXPECT_FALSE(viewer.isVisible());
}

TEST(LogViewerScreenshotTest, EveryLevel) {
    TestEnvironment env;
    LogService& log = LogService::shared();
    // The log is cleared first, then one entry is logged for each level, so the screenshot shows
    // them all.
    log.clearLogs();
    logInfo("Settings window created", LogCategory::window);
    logSuccess("Global event monitor registered successfully", LogCategory::keyboard);
    logDebug("Palette shown at the centre of the screen, 640 x 420", LogCategory::ui);
    logWarning("Accessibility permissions not granted, monitors may not receive events until permission is granted",
               LogCategory::keyboard);
    logError("Failed to register global event monitor", LogCategory::keyboard);
    logInfo("Updating prompt: Code Review", LogCategory::prompt);
    env.loop.runUntilIdle();
    const QStringList files = saveScreenshots("log-viewer", [&] { return std::make_unique<RealLogViewer>(log); });
    for (const QString& file : files) EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
}

}  // namespace
}  // namespace quorvel
