// Renders the Organization tab offscreen to PNG files under the build tree's screenshots/,
// light and dark: a library of 30 prompts, a category selected, the editor sheet, the
// add-category sheet and the delete-category alert over the tab, and a title too long for
// its column.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QStyleOptionViewItem>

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
    static const char* const kCategories[] = {"Work", "Personal", "", "Deep Thinking"};
    std::vector<PromptFields> fields;
    for (int i = 0; i < 30; ++i) {
        const std::string category = kCategories[i % 4];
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
    OrganizationTestbed bed{thirtyPrompts()};
    OrganizationSettingsTab* tab;

    ShownTab()
        : tab(new OrganizationSettingsTab(
              bed.store, bed.env.loop, bed.env.clock, bed.env.uuids, [] { return FontSize::medium; }, this)) {
        resize(900, 600);
        tab->resize(size());
        // Tags, a few ticks and a favourite, as a library in use has them.
        auto prompts = bed.store.prompts.get();
        for (std::size_t i = 0; i < prompts.size(); i += 3) prompts[i].tags = {"dev", "daily"};
        bed.store.prompts.set(prompts);
        tab->model().toggleSelection(bed.id("Code review"));
        tab->model().toggleSelection(bed.id("Commit message"));
        settle();
    }
    void settle() {
        bed.env.loop.runUntilIdle();
        QApplication::processEvents();
    }
};

// A sheet or alert drawn over the dimmed tab, where the window manager would show it.
class SheetOverTab final : public QWidget {
public:
    SheetOverTab(std::unique_ptr<ShownTab> tab, QWidget& sheet) : tab_(std::move(tab)) {
        tab_->setAttribute(Qt::WA_DontShowOnScreen);
        tab_->show();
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
        painter.fillRect(tabImage_.rect(), QColor(0, 0, 0, 40));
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
    EXPECT_EQ(saveScreenshots("organization-tab", [] { return std::make_unique<ShownTab>(); }).size(), 2);
}

TEST(OrganizationScreenshotTest, CategorySelected) {
    const auto files = saveScreenshots("organization-tab-category", [] {
        auto shown = std::make_unique<ShownTab>();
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
        prompts[0].title = "Summarize the meeting transcript into decisions, owners, deadlines and risks, and that";
        prompts[0].category = "Cat1";
        shown->bed.store.prompts.set(prompts);
        shown->settle();
        return shown;
    };
    EXPECT_EQ(saveScreenshots("organization-tab-long-title", withLongTitle).size(), 2);

    const std::unique_ptr<ShownTab> shown = withLongTitle();
    shown->show();
    shown->settle();
    PromptTableView& table = shown->tab->table();
    int row = 0;
    while (row < table.model()->rowCount() &&
           table.model()->index(row, 0).data(PromptTableModel::IdRole).toString().toStdString() !=
               shown->bed.store.prompts.get()[0].id()) {
        ++row;
    }
    ASSERT_LT(row, table.model()->rowCount());
    const auto drawnIn = [&](int column) {
        QStyleOptionViewItem option;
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
    EXPECT_LE(title.right(), titleCell.right() + 1);
    EXPECT_GE(category.left() - title.right(), QFontMetrics(design::font(13)).horizontalAdvance(u' '));
}

}  // namespace
}  // namespace quorvel
