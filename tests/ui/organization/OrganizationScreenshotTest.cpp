// Renders the Organization tab offscreen to PNG files under the build tree's screenshots/,
// light and dark: a library of 30 prompts, a category selected, the editor sheet, the
// add-category sheet and the delete-category alert over the tab, and a title too long for
// its column.
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTest>

#include "Design.h"
#include "DrawnText.h"
#include "Screenshot.h"
#include "fakes/OrganizationTestbed.h"
#include "organization/OrganizationTabModel.h"
#include "settings/organization/CategorySheet.h"
#include "settings/organization/OrganizationSettingsTab.h"
#include "settings/organization/PromptEditorSheet.h"
#include "settings/organization/PromptTableModel.h"
#include "settings/organization/PromptTableView.h"

namespace quorvel {
namespace {

std::vector<PromptFields> thirtyPrompts() {
    static const char* const kTitles[] = {
        "Code review",        "Summarize article", "Explain like I'm five", "Write unit tests",  "Translate to French",
        "Commit message",     "Bug report",        "Meeting notes",         "Refactor function", "SQL query helper",
        "Email reply",        "Release notes",     "Brainstorm names",      "Regex explainer",   "Proofread text",
        "API design",         "Daily standup",     "Interview questions",   "Shell one-liner",   "Docstring",
        "Error analysis",     "Product pitch",     "Outline a talk",        "Tweet draft",       "Data cleanup",
        "Security checklist", "Onboarding guide",  "Weekly report",         "Chain of Thought",  "Step-by-Step"};
    // The empty entry stands for no category; the loop turns it into std::nullopt rather than
    // storing an empty name.
    static const char* const kCategories[] = {"Work", "Personal", "", "Deep Thinking"};
    std::vector<PromptFields> fields;
    for (int i = 0; i < 30; ++i) {
        const std::string category = kCategories[i % 4];
        // displayOrder follows the index, so the manual order matches kTitles.
        fields.push_back({.title = kTitles[i],
                          .category = category.empty() ? std::nullopt : std::optional<std::string>(category),
                          .displayOrder = i,
                          .isArchived = i == 7,
                          .usageCount = (i * 37) % 23});
    }
    return fields;
}

// The tab and the library it shows, kept together for one screenshot.
struct ShownTab : QWidget {
    // Declared before tab so that the testbed is built first: the tab's constructor takes its
    // store, loop, clock and uuid source, and members are initialized in declaration order.
    OrganizationTestbed bed{thirtyPrompts()};
    OrganizationSettingsTab* tab;

    ShownTab()
        : tab(new OrganizationSettingsTab(
              bed.store, bed.env.loop, bed.env.clock, bed.env.uuids, [] { return FontSize::medium; }, this)) {
        resize(900, 600);
        // The tab fills its holder, so a grab of the holder shows the whole tab at 900 by 600.
        tab->resize(size());
        // Tags, a few ticks and a favourite, as a library in use has them.
        auto prompts = bed.store.prompts.get();
        // Every third prompt gets the two tags: indices 0, 3, 6 … 27, ten in all.
        for (std::size_t i = 0; i < prompts.size(); i += 3) prompts[i].tags = {"dev", "daily"};
        // Written back as one change; the tab shows it only after the fake loop runs, which settle
        // does below.
        bed.store.prompts.set(prompts);
        // Two prompts are ticked, so the shots show a selection.
        tab->model().toggleSelection(bed.id("Code review"));
        tab->model().toggleSelection(bed.id("Commit message"));
        settle();
    }
    // Runs the fake loop until nothing is queued, so store changes reach the tab. It then lets Qt
    // handle its own posted events, such as layout and repaint requests. The loop goes first so
    // that events posted while it ran are handled too.
    void settle() {
        bed.env.loop.runUntilIdle();
        QApplication::processEvents();
    }
};

// A sheet or alert drawn over the dimmed tab, where the window manager would show it.
class SheetOverTab final : public QWidget {
public:
    // Takes ownership of the tab. `sheet` is only read here: both images are grabbed once and
    // every later paint reuses them, so later changes to the tab or the sheet do not show.
    SheetOverTab(std::unique_ptr<ShownTab> tab, QWidget& sheet) : tab_(std::move(tab)) {
        // Shown but never put on screen, so layouts run and grab() gets real geometry without a
        // visible window.
        tab_->setAttribute(Qt::WA_DontShowOnScreen);
        tab_->show();
        // Sized to its own size hint before the grab, so the picture is the sheet as it would
        // open.
        sheet.adjustSize();
        QApplication::processEvents();
        tabImage_ = tab_->grab();
        sheetImage_ = sheet.grab();
        // A tall sheet hangs below the tab, as its own window would.
        resize(tab_->width(), std::max(tab_->height(), kSheetTop + sheet.height()));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawPixmap(0, 0, tabImage_);
        // Dims only the tab's rectangle, with black at alpha 40 of 255; the strip a tall sheet
        // adds below the tab is not dimmed.
        painter.fillRect(tabImage_.rect(), QColor(0, 0, 0, 40));
        // deviceIndependentSize divides the pixmap's pixel size by its device pixel ratio, so
        // centring uses logical pixels on a high-DPI grab. A 900-wide window and a 500-wide sheet
        // put the sheet at x = 200.
        const QSize sheet = sheetImage_.deviceIndependentSize().toSize();
        painter.drawPixmap((width() - sheet.width()) / 2, kSheetTop, sheetImage_);
    }

private:
    static constexpr int kSheetTop = 28;
    std::unique_ptr<ShownTab> tab_;
    QPixmap tabImage_;
    QPixmap sheetImage_;
};

TEST(OrganizationScreenshotTest, Library) {
    // Two files: the light and the dark rendering.
    EXPECT_EQ(saveScreenshots("organization-tab", [] { return std::make_unique<ShownTab>(); }).size(), 2);
}

TEST(OrganizationScreenshotTest, CategorySelected) {
    const auto files = saveScreenshots("organization-tab-category", [] {
        auto shown = std::make_unique<ShownTab>();
        // Work holds indices 0, 4, … 28, eight prompts.
        shown->tab->model().selectCategory("Work");
        shown->settle();
        return shown;
    });
    EXPECT_EQ(files.size(), 2);
}

TEST(OrganizationScreenshotTest, EditorSheet) {
    const auto files = saveScreenshots("organization-editor-sheet", []() -> std::unique_ptr<QWidget> {
        auto shown = std::make_unique<ShownTab>();
        shown->tab->model().editPrompt(shown->bed.id("Code review"));
        shown->settle();
        auto* sheet = shown->tab->findChild<PromptEditorSheet*>("prompt-editor-sheet");
        // EXPECT rather than ASSERT, since gtest's ASSERT macros return void and cannot be used in
        // a lambda that returns a widget.
        EXPECT_NE(sheet, nullptr);
        return std::make_unique<SheetOverTab>(std::move(shown), *sheet);
    });
    EXPECT_EQ(files.size(), 2);
}

TEST(OrganizationScreenshotTest, AddCategorySheet) {
    const auto files = saveScreenshots("organization-add-category-sheet", []() -> std::unique_ptr<QWidget> {
        auto shown = std::make_unique<ShownTab>();
        shown->tab->model().openAddCategory();
        shown->settle();
        auto* sheet = shown->tab->findChild<CategorySheet*>("add-category-sheet");
        EXPECT_NE(sheet, nullptr);
        return std::make_unique<SheetOverTab>(std::move(shown), *sheet);
    });
    EXPECT_EQ(files.size(), 2);
}

TEST(OrganizationScreenshotTest, DeleteCategoryAlert) {
    const auto files = saveScreenshots("organization-delete-category-alert", []() -> std::unique_ptr<QWidget> {
        auto shown = std::make_unique<ShownTab>();
        shown->tab->model().requestDeleteCategory("Work");
        shown->settle();
        auto* alert = shown->tab->findChild<QMessageBox*>("delete-category-alert");
        EXPECT_NE(alert, nullptr);
        return std::make_unique<SheetOverTab>(std::move(shown), *alert);
    });
    EXPECT_EQ(files.size(), 2);
}

// A title too long for its column is cut with "…" inside its own cell, at least a space's
// width clear of the category beside it.
TEST(OrganizationScreenshotTest, ALongTitleIsCutWithinItsOwnCell) {
    const auto withLongTitle = [] {
        auto shown = std::make_unique<ShownTab>();
        auto prompts = shown->bed.store.prompts.get();
        // prompts[0] is the first prompt in the store. A short, fresh category name gives the
        // category cell a text of its own to measure against the long title.
        prompts[0].title = "Summarize the meeting transcript into decisions, owners, deadlines and risks, and that";
        prompts[0].category = "Cat1";
        shown->bed.store.prompts.set(prompts);
        shown->settle();
        return shown;
    };
    // Screenshots first; then a separate instance is shown and measured.
    EXPECT_EQ(saveScreenshots("organization-tab-long-title", withLongTitle).size(), 2);

    const std::unique_ptr<ShownTab> shown = withLongTitle();
    shown->show();
    shown->settle();
    PromptTableView& table = shown->tab->table();
    // Table order follows the tab's sort, not the store's, so the row is found by its id.
    int row = 0;
    while (row < table.model()->rowCount() &&
           table.model()->index(row, 0).data(PromptTableModel::IdRole).toString().toStdString() !=
               shown->bed.store.prompts.get()[0].id()) {
        ++row;
    }
    ASSERT_LT(row, table.model()->rowCount());
    // Paints one cell of that row with the table's own delegate, as the view would. It returns the
    // union of the boxes of every text drawnTexts reports for that painting; an empty rectangle
    // means no text was drawn.
    const auto drawnIn = [&](int column) {
        QStyleOptionViewItem option;
        // Takes the viewport's palette, font, state and direction, so the delegate paints as it
        // does in the view.
        option.initFrom(table.viewport());
        const QModelIndex index = table.model()->index(row, column);
        option.rect = table.visualRect(index);
        QRectF extent;
        for (const DrawnText& drawn : drawnTexts(table.viewport()->size(), [&](QPainter& painter) {
                 table.itemDelegate()->paint(&painter, option, index);
             })) {
            extent |= drawn.box;
        }
        return extent;
    };
    const QRectF title = drawnIn(PromptTableModel::titleColumn);
    const QRectF category = drawnIn(PromptTableModel::categoryColumn);
    ASSERT_FALSE(title.isEmpty());
    ASSERT_FALSE(category.isEmpty());
    const QRect titleCell = table.cellRect(row, PromptTableModel::titleColumn);
    // QRect::right() is left + width − 1 while QRectF::right() is left + width, hence the + 1. A
    // cell at x 100 that is 200 wide has right() 299, and its text may end at 300.
    EXPECT_LE(title.right(), titleCell.right() + 1);
    // The gap from the title's last glyph to the category's first must be at least the advance of
    // one space in design::font(13).
    EXPECT_GE(category.left() - title.right(), QFontMetrics(design::font(13)).horizontalAdvance(u' '));
}

// A category and a title pasted over lines and with a tab read alike, on one line, in the
// sidebar, the table, the table's category menu and the editor's Category box and menu; a
// name too long for the sidebar is cut there with "…".
TEST(OrganizationScreenshotTest, ATitleAndACategoryOverLinesShowOnOneLineEverywhere) {
    static constexpr const char* kLongName = "Research notes on distributed systems and database";
    // Holds a CR LF pair, a paragraph separator (U+2029) and a tab; each is expected to show as
    // one space, as in shownCategory.
    const std::string category = "Cat\r\nOne\u2029Two\tTab";
    const QString shownCategory = "Cat One Two Tab";
    const auto withLines = [&] {
        auto shown = std::make_unique<ShownTab>();
        // Both renames must succeed: the first makes the multi-line name a real category, the
        // second gives the sidebar a name too long for it.
        EXPECT_TRUE(shown->bed.store.renameCategory("Work", category));
        EXPECT_TRUE(shown->bed.store.renameCategory("Personal", kLongName));
        auto prompts = shown->bed.store.prompts.get();
        prompts[0].title = "Two\r\nLines\u2029Title\tT";
        shown->bed.store.prompts.set(prompts);
        // Selected by its stored name, breaks and all.
        shown->tab->model().selectCategory(category);
        shown->settle();
        return shown;
    };
    EXPECT_EQ(saveScreenshots("organization-tab-lines", withLines).size(), 2);
    // The editor sheet opened on that prompt and composited over the tab.
    const auto editing = [&]() -> std::unique_ptr<QWidget> {
        auto shown = withLines();
        shown->tab->model().editPrompt(shown->bed.store.prompts.get()[0].id());
        shown->settle();
        auto* sheet = shown->tab->findChild<PromptEditorSheet*>("prompt-editor-sheet");
        EXPECT_NE(sheet, nullptr);
        return std::make_unique<SheetOverTab>(std::move(shown), *sheet);
    };
    EXPECT_EQ(saveScreenshots("organization-editor-sheet-lines", editing).size(), 2);

    const std::unique_ptr<ShownTab> shown = withLines();
    shown->show();
    shown->settle();
    // Checks the shown text only for tabs and line feeds.
    const auto oneLine = [](const QString& text) { return !text.contains(u'\t') && !text.contains(u'\n'); };
    // The entry's object name is built from the stored name, breaks included, while its text is
    // the flattened name.
    auto* entry = shown->tab->findChild<QPushButton*>(QString::fromStdString("category-entry-" + category));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), shownCategory);
    // Less than two line spacings high, so the text sits on one line.
    EXPECT_LT(entry->sizeHint().height(), 2 * entry->fontMetrics().lineSpacing());
    auto* longEntry = shown->tab->findChild<QPushButton*>(QString("category-entry-") + kLongName);
    ASSERT_NE(longEntry, nullptr);
    // U+2026 is the ellipsis; the text is printed when the check fails.
    EXPECT_TRUE(longEntry->text().endsWith(u'\u2026')) << longEntry->text().toStdString();
    EXPECT_LE(longEntry->geometry().right(), longEntry->parentWidget()->width());
    // Its preferred width also fits within the width it was given.
    EXPECT_LE(longEntry->sizeHint().width(), longEntry->width());

    PromptTableView& table = shown->tab->table();
    ASSERT_GT(table.model()->rowCount(), 0);
    // Row 0 is the first prompt, which thirtyPrompts put in Work. Both its title and its renamed
    // category must show flattened.
    EXPECT_EQ(table.model()->index(0, PromptTableModel::titleColumn).data().toString(), "Two Lines Title T");
    EXPECT_EQ(table.model()->index(0, PromptTableModel::categoryColumn).data().toString(), shownCategory);
    // A click on the category cell opens the table's category menu.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {},
                      table.cellRect(0, PromptTableModel::categoryColumn).center());
    auto* categoryMenu = shown->tab->findChild<QMenu*>("category-menu");
    ASSERT_NE(categoryMenu, nullptr);
    QStringList menuTexts;
    for (const QAction* action : categoryMenu->actions()) menuTexts << action->text();
    EXPECT_TRUE(menuTexts.contains(shownCategory)) << menuTexts.join(", ").toStdString();
    EXPECT_TRUE(std::ranges::all_of(menuTexts, oneLine)) << menuTexts.join(", ").toStdString();
    // Closed before the editor opens, so the lookups that follow find the editor's widgets.
    categoryMenu->close();

    shown->tab->model().editPrompt(shown->bed.store.prompts.get()[0].id());
    shown->settle();
    auto* label = shown->tab->findChild<QLabel*>("prompt-category-label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), shownCategory);
    auto* items = shown->tab->findChild<QMenu*>("prompt-category-items");
    ASSERT_NE(items, nullptr);
    QStringList itemTexts;
    for (const QAction* action : items->actions()) itemTexts << action->text();
    EXPECT_TRUE(itemTexts.contains(shownCategory)) << itemTexts.join(", ").toStdString();
    EXPECT_TRUE(std::ranges::all_of(itemTexts, oneLine)) << itemTexts.join(", ").toStdString();
}

}  // namespace
}  // namespace quorvel
