// Renders the prompt editor offscreen to PNG files under the build tree's screenshots/, light
// and dark: a new prompt, an existing one being edited (also at Extra Large), a title the
// library refused, with its error, a content with a line too long to edit, and the refusal
// of a paste that would make such a line (also at Extra Large); and a refused title at Extra
// Large in an editor left open while the appearance switches.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "../../core/library/LibraryTestSupport.h"
#include "Screenshot.h"
#include "editor/PromptEditorView.h"

namespace quorvel {
namespace {

class PromptEditorScreenshotTest : public ::testing::Test {
protected:
    Prompt existingPrompt() {
        Prompt prompt = makePrompt(env, "Code review",
                                   "Review this code for correctness, readability and performance.\n"
                                   "Point out bugs first, then style.\n\n{{clipboard}}");
        prompt.tags = {"code", "review"};
        prompt.category = "Development";
        prompt.defaultEnhancement = Enhancement::standard(PlacementMode::bottom);
        return prompt;
    }

    // With a refusal, Save is pressed and refused; with a pasted text, Ctrl+V pastes it
    // into the content field.
    QStringList shoot(const QString& name, const Prompt& prompt, FontSize size, const char* refusal = nullptr,
                      const QString& pasted = {}, bool switched = false) {
        return (switched ? saveScreenshotsAfterSwitch : saveScreenshots)(name, [&]() -> std::unique_ptr<QWidget> {
            auto view = std::make_unique<PromptEditorView>(
                prompt, std::vector<std::string>{"Development", "Writing"}, size, env.uuids,
                [refusal](const Prompt&) { return refusal ? std::optional<std::string>(refusal) : std::nullopt; },
                [] {});
            if (refusal || !pasted.isEmpty()) {
                view->setAttribute(Qt::WA_DontShowOnScreen);
                view->show();
            }
            if (refusal) QTest::mouseClick(view->findChild<QPushButton*>("save-button"), Qt::LeftButton);
            if (!pasted.isEmpty()) {
                QApplication::clipboard()->setText(pasted);
                QTest::keyClick(view->findChild<QPlainTextEdit*>("prompt-content-editor"), Qt::Key_V,
                                Qt::ControlModifier);
            }
            return view;
        });
    }

    TestEnvironment env;
};

TEST_F(PromptEditorScreenshotTest, WritesTheNewTheEditedTheRefusedAndTheLongPrompt) {
    Prompt refused = existingPrompt();
    refused.title = "Review: before merging";
    const QStringList files =
        shoot("editor-new-prompt", makePrompt(env, "", ""), FontSize::medium) +
        shoot("editor-editing", existingPrompt(), FontSize::medium) +
        shoot("editor-editing-extra-large", existingPrompt(), FontSize::extraLarge) +
        shoot("editor-refused-title", refused, FontSize::medium, "Prompt title contains invalid characters") +
        shoot("editor-long-content", makePrompt(env, "Log", std::string(100'000, 'x')), FontSize::medium) +
        shoot("editor-long-line-pasted", existingPrompt(), FontSize::medium, nullptr, QString(100'000, u'x')) +
        shoot("editor-long-line-pasted-extra-large", existingPrompt(), FontSize::extraLarge, nullptr,
              QString(100'000, u'x')) +
        shoot("editor-refused-extra-large-after-switch", refused, FontSize::extraLarge,
              "Prompt title contains invalid characters", {}, true);
    for (const QString& file : files) EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
}

}  // namespace
}  // namespace quorvel
