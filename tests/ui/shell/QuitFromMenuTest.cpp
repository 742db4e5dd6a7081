/*
 * Checks that mayQuitFromMenu, asked while two editors hold unsaved drafts, opens each save
 * question over the editor it is about. The fixture shows three real windows: a tool window
 * holding a PromptEditorView, a settings window, and a PromptEditorSheet parented to it. It types
 * into both title fields and activates the panel. answerQuestions answers the modal boxes from
 * zero-delay timers, because mayQuitFromMenu only returns once each question has been answered.
 */
#include "shell/QuitFromMenu.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <map>

#include "../../core/library/LibraryTestSupport.h"
#include "QtAlerts.h"
#include "editor/PromptEditorView.h"
#include "settings/organization/PromptEditorSheet.h"

namespace quorvel {
namespace {

double distance(QPoint one, QPoint other) { return std::hypot(one.x() - other.x(), one.y() - other.y()); }

// "Quit Quorvel" with a draft in the editor panel, which has the keyboard, and one in the
// Organization tab's sheet, apart from it.
class QuitFromMenuTest : public ::testing::Test {
protected:
    QuitFromMenuTest() {
        auto* editor = new PromptEditorView(makePrompt(env, "Panel", "text"), {}, FontSize::medium, env.uuids,
                                            saved, [] {}, &panel);
        (new QVBoxLayout(&panel))->addWidget(editor);
        // The panel, the settings window and the sheet are spread apart so their centres differ
        // and the distance comparisons in the test can tell them apart.
        panel.move(0, 0);
        settings.setGeometry(200, 100, 600, 600);
        sheet.move(250, 150);
        for (QWidget* window : {&settings, static_cast<QWidget*>(&sheet), &panel}) {
            window->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        }
        for (QWidget* window : {&panel, static_cast<QWidget*>(&sheet)}) {
            auto* title = window->findChild<QLineEdit*>("prompt-title-field");
            // End then " draft" turns the titles into "Panel draft" and "Sheet draft". This leaves
            // both editors unsaved and fixes the question texts that `centres` is keyed by.
            QTest::keyClick(title, Qt::Key_End);
            QTest::keyClicks(title, " draft");
        }
        QApplication::setActiveWindow(&panel);
    }

    // Answers the next `count` questions with `answer`, noting where each opened, by its text.
    void answerQuestions(int count, const QString& answer) {
        QTimer::singleShot(0, &panel, [this, count, answer] {
            auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // No modal box is up yet: try again on the next turn of the event loop, with the same
            // count.
            if (!question) return answerQuestions(count, answer);
            centres[question->text().toStdString()] = question->frameGeometry().center();
            for (QAbstractButton* button : question->buttons()) {
                // Only the button whose label equals `answer` is clicked; a box with no such
                // button stays open.
                if (button->text() == answer) button->click();
            }
            // The next answer is armed only after this one, so each question is answered once.
            if (count > 1) answerQuestions(count - 1, answer);
        });
    }

    TestEnvironment env;
    PromptEditorViewModel::SaveHandler saved = [](const Prompt&) { return std::nullopt; };
    QWidget panel{nullptr, Qt::Tool};
    QWidget settings;
    PromptEditorSheet sheet{makePrompt(env, "Sheet", "text"), {}, FontSize::medium, env.uuids, saved, [] {},
                            &settings};
    std::map<std::string, QPoint> centres;
};

TEST_F(QuitFromMenuTest, EachQuestionOpensOverTheEditorItAsksAbout) {
    answerQuestions(2, "Discard");
    QtAlerts alerts;
    EXPECT_TRUE(mayQuitFromMenu(alerts));
    const QPoint panelCentre = panel.frameGeometry().center();
    const QPoint sheetCentre = sheet.frameGeometry().center();
    ASSERT_EQ(centres.size(), 2u);
    const QPoint aboutPanel = centres.at("Save changes to \u201CPanel draft\u201D before quitting?");
    const QPoint aboutSheet = centres.at("Save changes to \u201CSheet draft\u201D before quitting?");
    // Each question's centre must lie nearer its own editor than the other one.
    EXPECT_LT(distance(aboutPanel, panelCentre), distance(aboutPanel, sheetCentre));
    EXPECT_LT(distance(aboutSheet, sheetCentre), distance(aboutSheet, panelCentre));
}

}  // namespace
}  // namespace quorvel
