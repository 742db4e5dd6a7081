/*
 * Tests the prompt editor through its real widgets, driven by QTest key presses and mouse clicks.
 * The fixture's open builds a PromptEditorView whose host callbacks record each prompt handed to
 * save in saves, answer with answer, and count cancels. Helpers find widgets by object name and
 * throw when one is missing. Opening replaces the previous view, so tests that loop over cases
 * reopen and clear saves for each case. The checks cover when Save acts, what a save hands over,
 * text kept as stored, the bound on line length on open and on paste, layout at each font size,
 * focus keys, quitting with typed changes, categories, refusals and cancelling.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>

#include "../../core/library/LibraryTestSupport.h"
#include "ShownLabel.h"
#include "editor/PromptEditorView.h"
#include "fakes/FakeAlerts.h"
#include "shell/QuitFromMenu.h"
#include "support/QtPolling.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;

// The editor's real widgets, shown offscreen as the active window, with a host that
// records what it is asked and answers saves with `answer`.
class PromptEditorViewTest : public ::testing::Test {
protected:
    // Assigning a new view destroys the one opened before it. The wait for activation matters
    // because focus and keyboard shortcuts act only in the active window; a timeout is recorded as
    // a failure, but the view is still returned.
    PromptEditorView& open(const Prompt& prompt, std::vector<std::string> categories = {},
                           FontSize fontSize = FontSize::medium) {
        view = std::make_unique<PromptEditorView>(
            prompt, std::move(categories), fontSize, env.uuids,
            [this](const Prompt& saved) {
                // Every prompt handed over is recorded, including saves the host then refuses.
                saves.push_back(saved);
                // answer is read at save time, so a test may set it after opening, as the
                // refused-save test does; a string is shown as the editor's error.
                return answer;
            },
            [this] { ++cancels; });
        view->show();
        view->activateWindow();
        EXPECT_TRUE(waitUntil([&] { return view->isActiveWindow(); }, 2s));
        return *view;
    }

    template <typename Widget>
    Widget& find(const char* identifier) {
        auto* widget = view->findChild<Widget*>(identifier);
        // Throwing makes a misnamed widget fail the test at once, with the name in the message,
        // instead of dereferencing null.
        if (!widget) throw std::logic_error(std::string("no ") + identifier);
        return *widget;
    }
    QLineEdit& titleField() { return find<QLineEdit>("prompt-title-field"); }
    QPlainTextEdit& contentEditor() { return find<QPlainTextEdit>("prompt-content-editor"); }
    QPushButton& saveButton() { return find<QPushButton>("save-button"); }
    QPushButton& categoryMenu() { return find<QPushButton>("prompt-category-menu"); }
    QLabel& errorLabel() { return find<QLabel>("prompt-editor-error"); }
    void pressSaveShortcut(QWidget& target) { QTest::keyClick(&target, Qt::Key_Return, Qt::ControlModifier); }

    // The menu's entries as shown, a divider as "-".
    QStringList categoryEntries() {
        QStringList entries;
        for (const QAction* action : categoryMenu().menu()->actions()) {
            // Entries are compared through shownLabel, the same form chooseCategory matches
            // against.
            entries << (action->isSeparator() ? QStringLiteral("-") : shownLabel(action->text()));
        }
        return entries;
    }
    void chooseCategory(const QString& name) {
        for (QAction* action : categoryMenu().menu()->actions()) {
            // Only the first entry whose shown text matches is triggered.
            if (shownLabel(action->text()) == name) return action->trigger();
        }
        // FAIL returns only from this helper; the calling test goes on and reports the failure.
        FAIL() << "no category " << name.toStdString();
    }

    TestEnvironment env;
    std::unique_ptr<PromptEditorView> view;
    std::vector<Prompt> saves;
    // Empty by default, so saves succeed unless a test sets a refusal text.
    std::optional<std::string> answer;
    int cancels = 0;
};

TEST_F(PromptEditorViewTest, TheTitleFieldHasTheFocusWhenTheEditorOpensAndTypingReplacesTheTitle) {
    open(makePrompt(env, "New Prompt", ""));
    EXPECT_TRUE(waitUntil([&] { return titleField().hasFocus(); }, 2s));
    QTest::keyClicks(&titleField(), "Review");
    EXPECT_EQ(titleField().text(), "Review");
}

// Each case tries all three routes to save in a fresh editor: Ctrl+Return in the title,
// Ctrl+Return in the content, and a click on Save. An enabled case therefore yields exactly 3
// saves, a disabled one 0.
TEST_F(PromptEditorViewTest, SaveAndCtrlReturnActOnlyWithATitleBeyondWhiteSpace) {
    const struct {
        const char* typed;
        bool enabled;
    } cases[] = {
        {"", false},
        {"   ", false},
        {"\u00a0\u00a0", false},  // no-break spaces only
        {" \u00a0x ", true},
    };
    for (const auto& testCase : cases) {
        saves.clear();
        open(makePrompt(env, "", ""));
        QTest::keyClicks(&titleField(), QString::fromUtf8(testCase.typed));
        EXPECT_EQ(saveButton().isEnabled(), testCase.enabled) << testCase.typed;
        pressSaveShortcut(titleField());
        pressSaveShortcut(contentEditor());
        QTest::mouseClick(&saveButton(), Qt::LeftButton);
        EXPECT_EQ(saves.size(), testCase.enabled ? 3u : 0u) << testCase.typed;
    }
    EXPECT_EQ(saves.front().title, "x");
    // An empty content shows the Ctrl+Return pressed in the content saved instead of inserting a
    // line break.
    EXPECT_TRUE(contentEditor().toPlainText().isEmpty()) << "Ctrl+Return typed a line break";
}

TEST_F(PromptEditorViewTest, SaveHandsOverTheTypedTagsAndTheChosenPlacement) {
    open(makePrompt(env, "Title", ""));
    // The expected set {"a", "b"} from " a , , b, a," shows the text is split at commas, pieces
    // are trimmed, empty ones dropped and the repeated "a" kept once.
    QTest::keyClicks(&find<QLineEdit>("prompt-tags-field"), " a , , b, a,");
    QRadioButton& top = find<QRadioButton>("placement-top");
    QTest::mouseClick(&top, Qt::LeftButton, {}, QPoint(8, top.height() / 2));  // on its circle
    QTest::keyClicks(&contentEditor(), "Dear {{name}}");
    QTest::mouseClick(&saveButton(), Qt::LeftButton);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves.back().tags, (std::set<std::string>{"a", "b"}));
    EXPECT_EQ(saves.back().defaultEnhancement.placement, PlacementMode::top);
    // {{name}} in the content becomes the prompt's single variable.
    EXPECT_EQ(variableNames(saves.back().variables), std::vector<std::string>{"name"});
}

TEST_F(PromptEditorViewTest, TypingKeepsTheLineBreaksAndSpacesItDidNotTouchAsStored) {
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"CR LF", "one\r\ntwo"},
        {"CR", "one\rtwo"},
        {"no-break space", "one\u00A0two"},
        {"line separator", "one\u2028two"},
        // Two noncharacters the field's document takes as paragraph breaks.
        {"U+FDD0", "one\uFDD0two\r\nthree"},
        {"U+FDD1", "one\uFDD1two\r\nthree"},
        {"a character beyond U+FFFF", "one\U0001F600two\r\nthree"},
        // A byte-order mark, which decoding UTF-8 drops unless told to keep it, and which
        // stays in front of what is typed at the start.
        {"a leading U+FEFF", "\uFEFFone\rtwo"},
        {"all of them", "a\r\nb\rc\u00A0d\u2028e\nf\u2029g\U0001F600h"},
    };
    // Each case types around the stored text and checks that only the typed characters changed.
    // Worked for "one\r\ntwo": Y at the start, X, a Return and a Shift+Return at the end, Z after
    // the Y, then Backspace removes the Shift+Return break; the save is "yzone\r\ntwox\n".
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        saves.clear();
        open(makePrompt(env, "Title", testCase.content));
        QPlainTextEdit& editor = contentEditor();
        editor.setFocus();
        // The cursor starts at the beginning, so Y lands in front of the stored text.
        QTest::keyClick(&editor, Qt::Key_Y);
        editor.moveCursor(QTextCursor::End);
        QTest::keyClick(&editor, Qt::Key_X);
        // Typed line breaks are line feeds.
        QTest::keyClick(&editor, Qt::Key_Return);
        QTest::keyClick(&editor, Qt::Key_Return, Qt::ShiftModifier);
        // Back before everything typed so far, then at the end again.
        editor.moveCursor(QTextCursor::Start);
        // One step right puts Z after the Y typed first, giving "yz".
        editor.moveCursor(QTextCursor::Right);
        QTest::keyClick(&editor, Qt::Key_Z);
        editor.moveCursor(QTextCursor::End);
        // Removes the break Shift+Return typed, leaving only the line feed from Return.
        QTest::keyClick(&editor, Qt::Key_Backspace);
        pressSaveShortcut(editor);
        ASSERT_EQ(saves.size(), 1u);
        const std::string mark = testCase.content.starts_with("\uFEFF") ? "\uFEFF" : "";
        EXPECT_EQ(saves.back().content, mark + "yz" + testCase.content.substr(mark.size()) + "x\n");
    }
}

constexpr qsizetype kBound = PromptEditorViewModel::kMaxEditableLineLength;
// The notice under an over-long content and the refusal of a paste must both show exactly this
// text.
constexpr const char* kLineTooLongText = "Lines over 20,000 characters cannot be edited";

// `count` lines of 79 letters, each ended by a line feed: 80 characters a line.
QString linesOf80(qsizetype count) { return QString(QString(79, u'l') + u'\n').repeated(count); }

// At kBound characters the line is editable; at kBound + 1 the editor is read-only, shows a notice
// and holds only the first kBound characters, yet the save hands over all kBound + 1.
TEST_F(PromptEditorViewTest, AContentWithALineLongerThanTheFieldEditsIsShownInPartReadOnlyAndSavedAsItIs) {
    for (const qsizetype length : {kBound, kBound + 1}) {
        SCOPED_TRACE(length);
        saves.clear();
        // One line without spaces, the longest to lay out.
        const std::string content(static_cast<std::size_t>(length), 'a');
        open(makePrompt(env, "Title", content));
        QPlainTextEdit& editor = contentEditor();
        const bool editable = length <= kBound;
        EXPECT_EQ(editor.isReadOnly(), !editable);
        EXPECT_EQ(editor.toPlainText().size(), kBound);
        auto* notice = view->findChild<QLabel*>("prompt-content-notice");
        EXPECT_EQ(notice != nullptr, !editable);
        if (notice) {
            EXPECT_TRUE(notice->isVisible());
            EXPECT_EQ(notice->text(), kLineTooLongText);
        }
        editor.setFocus();
        // The cursor is at the start, so Backspace removes nothing and only Delete takes a
        // character, and only when the line is editable.
        QTest::keyClick(&editor, Qt::Key_Backspace);
        QTest::keyClick(&editor, Qt::Key_Delete);
        pressSaveShortcut(editor);
        ASSERT_EQ(saves.size(), 1u);
        EXPECT_EQ(saves.back().content.size(), editable ? content.size() - 1 : content.size());
    }
}

// As New Prompt opens it with the clipboard's text, or as Ctrl+V pastes it into an empty one.
TEST_F(PromptEditorViewTest, ThirtyThousandCharactersInLinesAreEditedAndSavedWhole) {
    // 375 lines of 80 characters make 30,000 characters, far past kBound in total but with no line
    // near it, so the whole text stays editable whether opened with or pasted.
    const QString lines = linesOf80(375);
    for (const bool pasted : {false, true}) {
        SCOPED_TRACE(pasted ? "pasted" : "opened with it");
        saves.clear();
        open(makePrompt(env, "New Prompt", pasted ? "" : lines.toStdString()));
        QPlainTextEdit& editor = contentEditor();
        editor.setFocus();
        if (pasted) {
            QApplication::clipboard()->setText(lines);
            QTest::keyClick(&editor, Qt::Key_V, Qt::ControlModifier);
        }
        EXPECT_FALSE(editor.isReadOnly());
        EXPECT_EQ(view->findChild<QLabel*>("prompt-content-notice"), nullptr);
        EXPECT_FALSE(errorLabel().isVisible());
        EXPECT_EQ(editor.toPlainText(), lines);
        // Ctrl+Home then Delete drops the first letter, and Ctrl+End puts "Thanks" after the last
        // line feed, giving lines.mid(1) + "Thanks".
        QTest::keyClick(&editor, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(&editor, Qt::Key_Delete);
        QTest::keyClick(&editor, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(&editor, "Thanks");
        pressSaveShortcut(editor);
        ASSERT_EQ(saves.size(), 1u);
        EXPECT_EQ(QString::fromStdString(saves.back().content), lines.mid(1) + "Thanks");
    }
}

// A paste is judged by the longest line it would leave: what stays before the selection on its
// line, plus the pasted text, plus what follows the selection. "Body" with kBound - 4 appended
// gives exactly kBound and is accepted; kBound - 3 gives kBound + 1 and is refused.
TEST_F(PromptEditorViewTest, APasteThatWouldMakeALineLongerThanTheFieldEditsIsRefused) {
    const QString atBound(kBound, u'p');
    const struct {
        const char* name;
        QString content;
        int selectionStart, selectionEnd;
        QString pasted;
        bool accepted;
    } cases[] = {
        {"a line up to the bound", "Body", 4, 4, atBound.left(kBound - 4), true},
        {"one over", "Body", 4, 4, atBound.left(kBound - 3), false},
        {"over the selection it replaces", "Body", 0, 4, atBound, true},
        {"30,000 characters in lines", "Body\n", 5, 5, linesOf80(375), true},
        {"lines at the bound", "Body", 4, 4, "\n" + atBound + "\n" + atBound, true},
        // What follows on the line counts too.
        {"before the rest of a line", "Body", 0, 0, atBound.left(kBound - 3), false},
        {"before the rest of a line, on a line of its own", "Body", 0, 0, atBound + "\n", true},
        {"over a selection across lines", "Body\nTail", 2, 7, atBound.left(kBound - 4), true},
        {"one over, across lines", "Body\nTail", 2, 7, atBound.left(kBound - 3), false},
    };
    // Every case reopens the editor, so a refused paste in one case leaves nothing behind for the
    // next.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        open(makePrompt(env, "Title", testCase.content.toStdString()));
        QPlainTextEdit& editor = contentEditor();
        editor.setFocus();
        QTextCursor selection = editor.textCursor();
        selection.setPosition(testCase.selectionStart);
        selection.setPosition(testCase.selectionEnd, QTextCursor::KeepAnchor);
        editor.setTextCursor(selection);
        QApplication::clipboard()->setText(testCase.pasted);
        QTest::keyClick(&editor, Qt::Key_V, Qt::ControlModifier);
        // An accepted paste replaces the selection; a refused one leaves the content exactly as
        // opened. For "Body\nTail" with 2..7 selected, "Bo" + kBound - 4 characters + "il" is
        // exactly kBound.
        const QString expected = testCase.accepted ? testCase.content.left(testCase.selectionStart) + testCase.pasted +
                                                         testCase.content.mid(testCase.selectionEnd)
                                                   : testCase.content;
        EXPECT_TRUE(editor.toPlainText() == expected);
        // The view's model must agree with the widget, so a refused paste changes neither.
        EXPECT_TRUE(QString::fromStdString(view->model().content()) == expected);
        // The error beside Save shows only for a refused paste.
        EXPECT_EQ(errorLabel().isVisible(), !testCase.accepted);
        if (!testCase.accepted) {
            EXPECT_EQ(errorLabel().text(), kLineTooLongText);
        }
    }
}

// The notice below a content too long to edit, and the refusal of a paste beside Save, show
// their whole text, the notice on one line, and no control of the form covers another.
TEST_F(PromptEditorViewTest, TheNoticeAndARefusedPasteShowTheirTextAndCoverNoOtherControl) {
    // Collects the visible labels, line edits, plain text edits and buttons and checks every pair
    // in the view's coordinates; a widget and its own descendant are skipped, since one lies
    // inside the other.
    const auto expectNoOverlap = [this] {
        QList<QWidget*> controls;
        for (QWidget* widget : view->findChildren<QWidget*>()) {
            const bool control = qobject_cast<QLabel*>(widget) || qobject_cast<QLineEdit*>(widget) ||
                                 qobject_cast<QPlainTextEdit*>(widget) || qobject_cast<QAbstractButton*>(widget);
            if (control && widget->isVisible()) controls << widget;
        }
        for (qsizetype i = 0; i < controls.size(); ++i) {
            for (qsizetype j = i + 1; j < controls.size(); ++j) {
                QWidget* one = controls[i];
                QWidget* other = controls[j];
                if (one->isAncestorOf(other) || other->isAncestorOf(one)) continue;
                const QRect first(one->mapTo(view.get(), QPoint()), one->size());
                const QRect second(other->mapTo(view.get(), QPoint()), other->size());
                EXPECT_FALSE(first.intersects(second))
                    << one->objectName().toStdString() << " \""
                    << shownLabel(one->property("text").toString()).toStdString() << "\" over "
                    << other->objectName().toStdString() << " \""
                    << shownLabel(other->property("text").toString()).toStdString() << "\"";
            }
        }
    };
    // The height the label's text needs inside its contents rect under the given flags; it must
    // fit the rect for no line to be cut off.
    const auto textHeight = [](const QLabel& label, int flags) {
        return label.fontMetrics().boundingRect(label.contentsRect(), flags, label.text()).height();
    };
    for (const FontSize size : {FontSize::small, FontSize::medium, FontSize::extraLarge}) {
        SCOPED_TRACE(static_cast<int>(size));
        // kBound + 1 characters make the content read-only, so the notice appears.
        open(makePrompt(env, "Title", std::string(kBound + 1, 'a')), {}, size);
        // Lets the layout settle before any size is measured.
        QApplication::processEvents();
        QLabel& notice = find<QLabel>("prompt-content-notice");
        // The notice is checked as one line in both height and width, the refusal below with word
        // wrap.
        EXPECT_LE(textHeight(notice, Qt::TextSingleLine), notice.contentsRect().height());
        EXPECT_LE(notice.fontMetrics().horizontalAdvance(notice.text()), notice.contentsRect().width());
        expectNoOverlap();

        open(makePrompt(env, "Title", "Body"), {}, size);
        QPlainTextEdit& editor = contentEditor();
        editor.setFocus();
        // kBound characters after "Body" would make a line of kBound + 4, so the paste is refused
        // and its error shown.
        QApplication::clipboard()->setText(QString(kBound, u'p'));
        QTest::keyClick(&editor, Qt::Key_V, Qt::ControlModifier);
        QApplication::processEvents();
        ASSERT_TRUE(errorLabel().isVisible());
        EXPECT_LE(textHeight(errorLabel(), Qt::TextWordWrap), errorLabel().contentsRect().height());
        expectNoOverlap();
    }
}

// A plain Tab types a tab at the cursor's start position and keeps the focus; Ctrl+Tab moves
// forward to the tags field and Ctrl+Shift+Backtab back to the title.
TEST_F(PromptEditorViewTest, TabTypesATabInTheContentAndCtrlTabMovesTheFocus) {
    open(makePrompt(env, "Title", "code"));
    QPlainTextEdit& editor = contentEditor();
    editor.setFocus();
    QTest::keyClick(&editor, '\t');
    EXPECT_TRUE(editor.hasFocus());
    // With the tab character as their text, as X11 delivers these keys.
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, QStringLiteral("\t"));
        QApplication::sendEvent(&editor, &event);
    };
    press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_TRUE(find<QLineEdit>("prompt-tags-field").hasFocus());
    editor.setFocus();
    press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(titleField().hasFocus());
    // Only the plain Tab reached the text, though both Ctrl presses carried a tab as their text.
    EXPECT_EQ(editor.toPlainText(), "\tcode");
}

TEST_F(PromptEditorViewTest, QuittingFromTheMenuAsksAboutTheShownEditorsThatHoldTypedChanges) {
    open(makePrompt(env, "Panel", "text"));
    // These editors are owned by the widget passed as parent and go with it.
    const auto editorIn = [this](QWidget* parent) {
        return new PromptEditorView(
            makePrompt(env, "Sheet", "text"), {}, FontSize::medium, env.uuids,
            [](const Prompt&) { return std::nullopt; }, [] {}, parent);
    };
    QDialog sheet;  // as the Organization tab holds its editor
    (new QVBoxLayout(&sheet))->addWidget(editorIn(&sheet));
    sheet.show();
    QWidget hidden;  // an editor on its way out
    editorIn(&hidden);
    // The fixture's editor and the one in the shown dialog count; the one under a never-shown
    // parent does not.
    EXPECT_EQ(PromptEditorView::shownEditors().size(), 2u);

    FakeAlerts alerts;
    alerts.answer = 2;  // Cancel
    // With no typed changes, quitting goes ahead without any alert, whatever the answer.
    EXPECT_TRUE(mayQuitFromMenu(alerts));
    EXPECT_TRUE(alerts.shown.empty()) << "nothing typed yet";

    contentEditor().setFocus();
    QTest::keyClick(&contentEditor(), Qt::Key_A);
    // After one key in the panel editor, Cancel stops the quit, and only that editor, named by its
    // title, is asked about.
    EXPECT_FALSE(mayQuitFromMenu(alerts));
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].messageText, "Save changes to \u201CPanel\u201D before quitting?");

    alerts.answer = 0;  // Save
    // Save lets the quit go on after handing the panel's text to its host: "a" typed at the start
    // gives "atext".
    EXPECT_TRUE(mayQuitFromMenu(alerts));
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].content, "atext");
}

// Without categories the menu holds only None and the label reads Uncategorized.
TEST_F(PromptEditorViewTest, TheCategoryMenuHoldsNoneAloneWithoutCategories) {
    open(makePrompt(env, "Title", ""));
    EXPECT_EQ(categoryEntries(), QStringList{"None"});
    EXPECT_EQ(find<QLabel>("prompt-category-label").text(), "Uncategorized");
}

TEST_F(PromptEditorViewTest, TheCategoryMenuListsTheCategoriesAndTheChoiceIsSaved) {
    open(makePrompt(env, "Title", ""), {"Work", "Home & Garden"});
    // None, a divider, then the categories in the order given.
    EXPECT_EQ(categoryEntries(), (QStringList{"None", "-", "Work", "Home & Garden"}));
    chooseCategory("Home & Garden");
    EXPECT_EQ(find<QLabel>("prompt-category-label").text(), "Home & Garden");
    QTest::mouseClick(&saveButton(), Qt::LeftButton);
    EXPECT_EQ(saves.back().category, "Home & Garden");
    chooseCategory("None");
    QTest::mouseClick(&saveButton(), Qt::LeftButton);
    // Choosing None saves no category at all, not an empty name.
    EXPECT_EQ(saves.back().category, std::nullopt);
}

// A category missing from the list is still shown and saved unchanged.
TEST_F(PromptEditorViewTest, ACategoryOutsideTheListIsShownAndKept) {
    Prompt prompt = makePrompt(env, "Title", "");
    prompt.category = "Archive";
    open(prompt, {"Work"});
    EXPECT_EQ(find<QLabel>("prompt-category-label").text(), "Archive");
    QTest::mouseClick(&saveButton(), Qt::LeftButton);
    EXPECT_EQ(saves.back().category, "Archive");
}

TEST_F(PromptEditorViewTest, ARefusedSaveKeepsTheTextAndShowsTheFirstError) {
    open(makePrompt(env, "", ""));
    QTest::keyClicks(&titleField(), "Notes: draft");
    QTest::keyClicks(&contentEditor(), "Keep me");
    // Set after opening, since the save callback reads answer when Save is pressed.
    answer = "Prompt title contains invalid characters";
    QTest::mouseClick(&saveButton(), Qt::LeftButton);
    EXPECT_TRUE(errorLabel().isVisible());
    EXPECT_EQ(errorLabel().text(), "Prompt title contains invalid characters");
    EXPECT_EQ(titleField().text(), "Notes: draft");
    EXPECT_EQ(contentEditor().toPlainText(), "Keep me");
    EXPECT_EQ(cancels, 0);

    // Any edit hides the error again.
    QTest::keyClick(&titleField(), Qt::Key_Backspace);
    EXPECT_FALSE(errorLabel().isVisible());
}

// Escape in either field and the Cancel button each call the host's cancel once, and nothing is
// saved.
TEST_F(PromptEditorViewTest, EscapeAndCancelCallTheHostsCancel) {
    open(makePrompt(env, "Title", "Body"));
    QTest::keyClick(&titleField(), Qt::Key_Escape);
    QTest::keyClick(&contentEditor(), Qt::Key_Escape);
    QTest::mouseClick(&find<QPushButton>("cancel-button"), Qt::LeftButton);
    EXPECT_EQ(cancels, 3);
    EXPECT_TRUE(saves.empty());
}

// The keyboard's ring on a button: Return or Enter presses it. In the content, Return
// still breaks the line.
TEST_F(PromptEditorViewTest, ReturnOrEnterPressesTheButtonWithTheFocus) {
    const struct {
        const char* button;
        QKeyCombination keys;
        std::size_t saved;
        int cancelled;
    } cases[] = {
        {"save-button", QKeyCombination(Qt::Key_Return), 1, 0},
        {"save-button", QKeyCombination(Qt::KeypadModifier, Qt::Key_Enter), 1, 0},
        {"cancel-button", QKeyCombination(Qt::Key_Return), 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + QKeySequence(c.keys).toString().toStdString());
        saves.clear();
        cancels = 0;
        open(makePrompt(env, "Title", "Body"));
        // Return in the content breaks the line at the cursor's start position instead of pressing
        // a button.
        QTest::keyClick(&contentEditor(), Qt::Key_Return);
        EXPECT_EQ(contentEditor().toPlainText(), "\nBody");
        // Backwards from the title, round to the buttons at the end.
        titleField().setFocus();
        // Shift+Backtab from the title wraps round to the buttons at the end; at most three
        // presses reach the wanted one, and the ASSERT stops the case if it is not reached.
        for (int presses = 0; presses < 3 && !find<QPushButton>(c.button).hasFocus(); ++presses) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        }
        ASSERT_TRUE(find<QPushButton>(c.button).hasFocus());
        // The key is sent to whatever holds the focus, the button found above.
        QTest::keyClick(QApplication::focusWidget(), c.keys.key(), c.keys.keyboardModifiers());
        EXPECT_EQ(saves.size(), c.saved);
        EXPECT_EQ(cancels, c.cancelled);
    }
}

TEST_F(PromptEditorViewTest, TheFontSizeScalesTheFormAndItsText) {
    const struct {
        FontSize size;
        QSize form;
        int header, label, content, control;  // pixel sizes
    } cases[] = {
        {FontSize::small, {475, 523}, 24, 9, 11, 11},
        {FontSize::medium, {500, 550}, 28, 11, 13, 13},
        {FontSize::extraLarge, {625, 688}, 36, 14, 17, 17},
    };
    for (const auto& testCase : cases) {
        open(makePrompt(env, "Title", ""), {"Work"}, testCase.size);
        // The design's frame, taller only where the desktop's controls need it; the content
        // editor is never squeezed below its minimum.
        EXPECT_EQ(view->width(), testCase.form.width());
        // Width is exact, height only a minimum, and the content editor is never below 150 pixels.
        EXPECT_GE(view->height(), testCase.form.height());
        EXPECT_GE(contentEditor().height(), 150);
        EXPECT_EQ(find<QLabel>("prompt-editor-header").font().pixelSize(), testCase.header);
        EXPECT_EQ(contentEditor().font().pixelSize(), testCase.content);
        // The controls, the category menu's items among them.
        const QMenu& categoryItems = *categoryMenu().menu();
        for (const QWidget* control : std::initializer_list<const QWidget*>{
                 &titleField(), &saveButton(), &find<QLabel>("prompt-category-label"), &categoryItems}) {
            EXPECT_EQ(control->font().pixelSize(), testCase.control) << control->objectName().toStdString();
        }
        // Counts the five field labels by their text, so a label missing or renamed fails the
        // count of 5.
        int fieldLabels = 0;
        for (const QLabel* label : view->findChildren<QLabel*>()) {
            if (!QStringList{"Title", "Content", "Tags (comma-separated)", "Category", "Text Placement"}.contains(
                    label->text()))
                continue;
            ++fieldLabels;
            EXPECT_EQ(label->font().pixelSize(), testCase.label) << label->text().toStdString();
        }
        EXPECT_EQ(fieldLabels, 5);
    }
}

}  // namespace
}  // namespace quorvel
