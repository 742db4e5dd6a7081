// Renders the palette offscreen to PNG files under the build tree's screenshots/, light and
// dark, at the Medium and Extra Large sizes, with results, with no results and on first use,
// with the sort-mode toast, and with rows whose text holds each kind of line break.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QListView>
#include <QStyleOptionViewItem>

#include "Design.h"
#include "DrawnText.h"
#include "Screenshot.h"
#include "fakes/PaletteTestbed.h"
#include "foundation/ShortcutLabel.h"
#include "palette/PaletteGeometry.h"
#include "palette/PalettePanelWidget.h"
#include "palette/PaletteViewModel.h"
#include "palette/PromptListModel.h"

namespace quorvel {
namespace {

enum class Content { results, noResults, firstUse, sortToast };

class PaletteScreenshotTest : public ::testing::Test, protected PaletteTestbed {
protected:
    // The palette as it looks right after opening, at this size and with this content.
    QStringList shoot(const QString& name, FontSize size, Content content) {
        settings.fontSizeString.set(std::string(rawValue(size)));
        if (content == Content::firstUse) store.prompts.set({});
        return saveScreenshots(name, [&, content]() -> std::unique_ptr<QWidget> {
            // Each widget keeps its own model: the helper may still hold the previous widget.
            auto& model = models.emplace_back(
                makeModel({[](const Prompt&) {}, [] {}, [] {}},
                          [](const KeyboardShortcut& shortcut) { return shortcutLabel(shortcut); }));
            model->appear();
            model->setSearchText(content == Content::noResults ? "kubernetes" : "");
            if (content == Content::results) controller.navigateDown();
            if (content == Content::sortToast) {
                settings.enableAnimations.set(false);  // drawn at once, not at the start of its fade
                model->toggleSortMode();
            }
            const Size panelSize = paletteSize(size);
            return std::make_unique<PalettePanelWidget>(
                *model, QSize(qRound(panelSize.width), qRound(panelSize.height)), design::isDarkAppearance(), true);
        });
    }

    std::vector<std::unique_ptr<PaletteViewModel>> models;
};

// The texts a row of the palette's list draws, in order: its title, then its content lines.
std::vector<std::string> drawnRow(QListView& list, int row) {
    QStyleOptionViewItem option;
    option.initFrom(list.viewport());
    const QModelIndex index = list.model()->index(row, 0);
    option.rect = list.visualRect(index);
    std::vector<std::string> texts;
    for (const DrawnText& drawn : drawnTexts(list.viewport()->size(), [&](QPainter& painter) {
             list.itemDelegate()->paint(&painter, option, index);
         })) {
        texts.push_back(drawn.text.toStdString());
    }
    return texts;
}

TEST_F(PaletteScreenshotTest, WritesEveryStateAtMediumAndExtraLarge) {
    const struct {
        const char* name;
        FontSize size;
        Content content;
    } shots[] = {
        {"palette-results-medium", FontSize::medium, Content::results},
        {"palette-results-extra-large", FontSize::extraLarge, Content::results},
        {"palette-no-results-medium", FontSize::medium, Content::noResults},
        {"palette-no-results-extra-large", FontSize::extraLarge, Content::noResults},
        {"palette-sort-toast-medium", FontSize::medium, Content::sortToast},
        {"palette-first-use-medium", FontSize::medium, Content::firstUse},
        {"palette-first-use-extra-large", FontSize::extraLarge, Content::firstUse},
    };
    for (const auto& shot : shots) {
        for (const QString& file : shoot(shot.name, shot.size, shot.content)) {
            EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
        }
    }
}

// Each kind of line break ends a line of the row's text; the last line shows the rest with
// each break as a space, and the title is one line. The breaks a text begins with make no
// empty line, and a tab in a title shows as a space.
TEST_F(PaletteScreenshotTest, EachKindOfLineBreakEndsALineOfARow) {
    struct Row {
        std::string title;
        std::string content;
        std::vector<std::string> drawn;
    };
    const Row rows[] = {
        {"CR LF", "first\r\nsecond", {"CR LF", "first", "second"}},
        {"Lone CR", "first\rsecond", {"Lone CR", "first", "second"}},
        {"Paragraph separator", "first\u2029second", {"Paragraph separator", "first", "second"}},
        {"Mixed\r\nbreaks", "A\rB\r\nC\u2029D\u2028E\nF", {"Mixed breaks", "A", "B C D E F"}},
        {"\r\nLeading\tbreaks", "\n\r\n\u2028\u2029first\nsecond", {"Leading breaks", "first", "second"}},
        {"\u2028Leading separator", "first\vsecond", {"Leading separator", "first", "second"}},
    };
    std::vector<Prompt> prompts;
    for (const auto& row : rows) {
        prompts.push_back(Prompt(env.uuids, env.uuids.newUuid(), row.title, row.content, {}, std::nullopt,
                                 Enhancement::standard(PlacementMode::cursor), false, false, std::nullopt,
                                 env.clock.now(), env.clock.now(), 0, {}, static_cast<std::int64_t>(prompts.size())));
    }
    store.prompts.set(prompts);
    for (const QString& file : shoot("palette-line-breaks-medium", FontSize::medium, Content::results)) {
        EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
    }

    PalettePanelWidget panel(*models.back(), QSize(700, 500), false, false);
    panel.show();
    QApplication::processEvents();
    auto* list = panel.findChild<QListView*>("prompt-list");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->model()->rowCount(), std::ssize(rows));
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const std::string content =
            list->model()->index(row, 0).data(PromptListModel::ContentRole).toString().toStdString();
        const auto shown = std::ranges::find(rows, content, &Row::content);
        ASSERT_NE(shown, std::end(rows));
        EXPECT_EQ(drawnRow(*list, row), shown->drawn);
    }
}

}  // namespace
}  // namespace quorvel
