#include "QtAlerts.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

namespace quorvel {
namespace {

const Alert kAlert{AlertStyle::informational,
                   "Accessibility Permission Required",
                   "Line one\n\u2022 Line two",
                   {"Open System Preferences", "Later"}};

struct Seen {
    QString text, informativeText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString defaultButton;
};

// Runs the alert and, once it is on screen, notes what it shows and answers it with `answer`.
std::optional<std::size_t> runAnswering(const std::function<void(QMessageBox&)>& answer, Seen& seen,
                                        const Alert& alert = kAlert) {
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen.text = box->text();
        seen.informativeText = box->informativeText();
        seen.icon = box->icon();
        for (QAbstractButton* button : box->buttons()) seen.buttons << button->text();
        if (box->defaultButton()) seen.defaultButton = box->defaultButton()->text();
        answer(*box);
    });
    return QtAlerts().runModal(alert);
}

TEST(QtAlertsTest, ShowsTheAlertAndAnswersWithTheChosenButton) {
    const auto clickButton = [](int index) {
        return [index](QMessageBox& box) {
            for (QAbstractButton* button : box.buttons()) {
                if (button->text() == QString::fromStdString(kAlert.buttonTitles[index])) button->click();
            }
        };
    };
    const auto pressEscape = [](QMessageBox& box) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&box, &escape);
    };
    const struct {
        const char* name;
        std::function<void(QMessageBox&)> answer;
        std::optional<std::size_t> expected;
    } cases[] = {
        {"first button", clickButton(0), 0},
        {"second button", clickButton(1), 1},
        {"Escape", pressEscape, 1},
        {"window closed", [](QMessageBox& box) { box.close(); }, 1},
        {"closed without a choice", [](QMessageBox& box) { box.done(-1); }, std::nullopt},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        Seen seen;
        EXPECT_EQ(runAnswering(testCase.answer, seen), testCase.expected);
        EXPECT_EQ(seen.text, "Accessibility Permission Required");
        EXPECT_EQ(seen.informativeText, QString::fromUtf8("Line one\n\u2022 Line two"));
        EXPECT_EQ(seen.icon, QMessageBox::Information);
        EXPECT_EQ(seen.buttons.size(), 2);
        EXPECT_TRUE(seen.buttons.contains("Open System Preferences"));
        EXPECT_TRUE(seen.buttons.contains("Later"));
        EXPECT_EQ(seen.defaultButton, "Open System Preferences");
    }
}

// Return and Escape keep away from a button that destroys something: both choose the last
// button, and Return on the destructive one, reached with Tab, too.
TEST(QtAlertsTest, ADestructiveButtonIsNeverTheDefault) {
    const Alert alert{AlertStyle::warning, "Clear All Prompts", "Cannot be undone.", {"Clear All", "Cancel"}, 0};
    const auto pressKeys = [](std::vector<Qt::Key> keys) {
        return [keys](QMessageBox& box) {
            for (const Qt::Key key : keys) QTest::keyClick(box.focusWidget(), key);
        };
    };
    const struct {
        const char* name;
        std::function<void(QMessageBox&)> answer;
        std::optional<std::size_t> expected;
    } cases[] = {
        {"Return", pressKeys({Qt::Key_Return}), 1},
        {"Escape", pressKeys({Qt::Key_Escape}), 1},
        {"Tab, Return", pressKeys({Qt::Key_Tab, Qt::Key_Return}), 1},
        {"Tab, Space", pressKeys({Qt::Key_Tab, Qt::Key_Space}), 0},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        Seen seen;
        EXPECT_EQ(runAnswering(testCase.answer, seen, alert), testCase.expected);
        EXPECT_EQ(seen.defaultButton, "Cancel");
    }
}

// An alert opens over the window it is about: the one with the keyboard, else one that
// stays above the others. While a window of ours stays above the others, or with no window
// of ours shown, the alert stays above the others too.
TEST(QtAlertsTest, TheAlertOpensAboveTheWindowItBelongsTo) {
    QWidget plain;
    QWidget keptAbove(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    // As Qt draws a tray icon in the tray host's window: shown, but not the window manager's.
    QWidget trayIcon(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
    const auto show = [](std::vector<QWidget*> windows, QWidget* active) {
        for (QWidget* window : windows) window->show();
        QApplication::processEvents();
        // The keyboard may be with a window of another program: none of ours is active then.
        QApplication::setActiveWindow(active);
    };
    const struct {
        const char* name;
        std::function<void()> arrange;
        QWidget* owner;
        bool staysOnTop;
    } cases[] = {
        {"no window shown", [&] { show({}, nullptr); }, nullptr, true},
        {"only the tray icon shown", [&] { show({&trayIcon}, nullptr); }, nullptr, true},
        {"a window kept above, inactive",
         [&] {
             show({&plain, &keptAbove}, nullptr);
         },
         &keptAbove, true},
        {"the active window", [&] { show({&plain}, &plain); }, &plain, false},
        {"the active window, another kept above",
         [&] {
             show({&keptAbove, &plain}, &plain);
         },
         &plain, true},
        {"the active window kept above",
         [&] {
             show({&plain, &keptAbove}, &keptAbove);
         },
         &keptAbove, true},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        for (QWidget* window : {&plain, &keptAbove, &trayIcon}) window->hide();
        testCase.arrange();
        QWidget* owner = nullptr;
        bool staysOnTop = false;
        Seen seen;
        runAnswering(
            [&](QMessageBox& box) {
                owner = box.parentWidget();
                staysOnTop = box.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
                box.done(-1);
            },
            seen, kAlert);
        EXPECT_EQ(owner, testCase.owner);
        EXPECT_EQ(staysOnTop, testCase.staysOnTop);
    }
}

// Left to itself, QMessageBox wraps its texts after a few words.
TEST(QtAlertsTest, TheBoxIsWideEnoughForLinesOfAboutSixtyCharacters) {
    const std::unique_ptr<QMessageBox> box = QtAlerts::makeBox(
        {AlertStyle::warning,
         "Could Not Open the Debug Logs",
         "No program was found to open it. You can open it yourself:\n\n/run/user/1000/quorvel/debug-logs/x.txt",
         {"OK"}});
    box->setAttribute(Qt::WA_DontShowOnScreen);
    box->show();
    QApplication::processEvents();
    const auto* text = box->findChild<QLabel*>("qt_msgbox_label");
    const auto* informative = box->findChild<QLabel*>("qt_msgbox_informativelabel");
    ASSERT_TRUE(text && informative);
    const QFontMetrics metrics = informative->fontMetrics();
    EXPECT_GE(informative->width(), metrics.averageCharWidth() * 55);
    EXPECT_LT(informative->height(), 5 * metrics.lineSpacing()) << "the first line is not wrapped";
    EXPECT_LT(text->height(), 2 * text->fontMetrics().lineSpacing()) << "the title is one line";
}

}  // namespace
}  // namespace quorvel
