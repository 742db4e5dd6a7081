// "Quit Quorvel" with two drafts, on a real X server under a window manager: the editor
// panel, which floats above other windows and has the keyboard, and the Organization tab's
// sheet in the settings window beside it. Each question opens over the editor it asks
// about, above every window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <map>

#include "QtAlerts.h"
#include "core/library/LibraryTestSupport.h"
#include "e2e/E2eHarness.h"
#include "editor/PromptEditorView.h"
#include "settings/organization/PromptEditorSheet.h"
#include "shell/QtAppWindows.h"
#include "shell/QuitFromMenu.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;

// Where a question opened, and whether it lay above every window.
struct Shown {
    QRect frame;
    bool onTop = false;
};

class QuitQuestionX11Test : public testing::Test {
protected:
    QuitQuestionX11Test() {
        panel = windows.createEditorPanel(WindowParameters{"Edit Prompt", {550, 605}, true, true});
        panel->showEditor(PromptEditorRequest{makePrompt(env, "Panel", "text"), {}, FontSize::medium, saved, [] {}});
        settings = windows.createSettingsWindow(WindowParameters{"Quorvel Settings", {600, 700}, false, false});
        windows.editorPanel()->move(20, 40);
        windows.settingsWindow()->move(640, 40);
        settings->bringToFront();
        sheet = new PromptEditorSheet(makePrompt(env, "Sheet", "text"), {}, FontSize::medium, env.uuids, saved, [] {},
                                      windows.settingsWindow());
        sheet->show();
        panel->bringToFront();
        for (QWidget* window : {static_cast<QWidget*>(sheet), windows.editorPanel()}) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
            auto* title = window->findChild<QLineEdit*>("prompt-title-field");
            QTest::keyClick(title, Qt::Key_End);
            QTest::keyClicks(title, " draft");
        }
        EXPECT_TRUE(QTest::qWaitForWindowActive(windows.editorPanel()));
    }

    // Answers the next `count` questions with Discard once the window manager has placed
    // them, noting where each opened, by its text.
    void discardQuestions(int count) {
        QTimer::singleShot(10, windows.editorPanel(), [this, count] {
            auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!question || !QTest::qWaitForWindowActive(question)) return discardQuestions(count);
            shown[question->text().toStdString()] = {question->frameGeometry(),
                                                     e2e::stackingOrder().back() == question->winId()};
            for (QAbstractButton* button : question->buttons()) {
                if (button->text() == "Discard") button->click();
            }
            if (count > 1) discardQuestions(count - 1);
        });
    }

    TestEnvironment env;
    PromptEditorRequest::SaveHandler saved = [](const Prompt&) { return std::nullopt; };
    QtAppWindows windows{[] { return std::make_unique<QWidget>(); },
                         [this](PromptEditorRequest request) {
                             auto* editor = new PromptEditorView(request.prompt, {}, request.fontSize, env.uuids,
                                                                 request.onSave, request.onCancel);
                             return QtAppWindows::Editor{std::unique_ptr<QWidget>(editor), [] { return true; }};
                         }};
    std::unique_ptr<EditorPanel> panel;
    std::unique_ptr<HostedWindow> settings;
    PromptEditorSheet* sheet = nullptr;
    std::map<std::string, Shown> shown;
};

TEST_F(QuitQuestionX11Test, EachQuestionOpensOverTheEditorItAsksAboutAboveEveryWindow) {
    discardQuestions(2);
    QtAlerts alerts;
    EXPECT_TRUE(mayQuitFromMenu(alerts));
    ASSERT_EQ(shown.size(), 2u);
    const struct {
        const char* question;
        QWidget* editor;
    } expected[] = {
        {"Save changes to \u201CPanel draft\u201D before quitting?", windows.editorPanel()},
        {"Save changes to \u201CSheet draft\u201D before quitting?", sheet},
    };
    for (const auto& each : expected) {
        SCOPED_TRACE(each.question);
        const Shown& question = shown.at(each.question);
        EXPECT_TRUE(each.editor->frameGeometry().contains(question.frame)) << "over its editor";
        EXPECT_TRUE(question.onTop);
    }
}

}  // namespace
}  // namespace quorvel
