// Renders the palette offscreen to PNG files under the build tree's screenshots/, light and
// dark, at the Medium and Extra Large sizes, with results, with no results and on first use,
// and with the sort-mode toast.
#include <gtest/gtest.h>

#include <QFile>

#include "Design.h"
#include "Screenshot.h"
#include "fakes/PaletteTestbed.h"
#include "foundation/ShortcutLabel.h"
#include "palette/PaletteGeometry.h"
#include "palette/PalettePanelWidget.h"
#include "palette/PaletteViewModel.h"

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

}  // namespace
}  // namespace quorvel
