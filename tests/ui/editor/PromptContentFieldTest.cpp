#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QStringDecoder>
#include <QTest>
#include <QTextDocument>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "../../core/library/LibraryTestSupport.h"
#include "editor/PromptContentField.h"
#include "editor/PromptEditorViewModel.h"

namespace quorvel {
namespace {

constexpr std::string_view kByteOrderMark = "\uFEFF";

// The text of the UTF-8 `text`, every character of it, a leading U+FEFF too.
QString qtText(std::string_view text) {
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
}

// Whether the field's document `raw` holds what it shows for the stored content `stored`:
// every character, with each line break (CR LF, CR, LF) and each other paragraph break
// (U+2029, U+FDD0, U+FDD1) as one paragraph separator. An LF may also be a line separator
// in the field: Shift+Return, or an undo that brings a line separator back, is stored as LF.
bool holdsStoredContent(const QString& raw, std::string_view stored) {
    QString shown = qtText(stored);
    const QChar separator = QChar::ParagraphSeparator;
    shown.replace(QStringLiteral("\r\n"), separator)
        .replace(u'\r', separator)
        .replace(QChar(0xFDD0), separator)
        .replace(QChar(0xFDD1), separator);
    if (shown.size() != raw.size()) return false;
    for (qsizetype index = 0; index < raw.size(); ++index) {
        const bool lineFeedShown =
            shown[index] == u'\n' && (raw[index] == separator || raw[index] == QChar::LineSeparator);
        if (shown[index] != raw[index] && !lineFeedShown) return false;
    }
    return true;
}

void select(QPlainTextEdit& field, int anchor, int position) {
    QTextCursor cursor(field.document());
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    field.setTextCursor(cursor);
}

void paste(QPlainTextEdit& field, const std::string& text) {
    QApplication::clipboard()->setText(qtText(text));
    QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
}

// The content field over a form opened with a content, shown offscreen; the form's content
// is what Save hands over.
class PromptContentFieldTest : public ::testing::Test {
protected:
    void open(const std::string& content) {
        field.reset();
        form = std::make_unique<PromptEditorViewModel>(
            makePrompt(env, "Title", content), std::vector<std::string>{}, FontSize::medium, env.uuids,
            [](const Prompt&) { return std::nullopt; }, [] {});
        field = std::make_unique<PromptContentField>(*form);
        field->show();
        field->setFocus();
        mark = content.starts_with(kByteOrderMark) ? kByteOrderMark : std::string_view();
    }

    // A leading U+FEFF the content was opened with stays in front, out of the field's reach.
    ::testing::AssertionResult fieldHoldsTheStoredContent() const {
        const QString raw = field->document()->toRawText();
        const std::string_view stored = form->content();
        if (stored.starts_with(mark) && holdsStoredContent(raw, stored.substr(mark.size()))) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "stored " << ::testing::PrintToString(form->content())
                                             << ", in the field " << ::testing::PrintToString(raw.toStdString());
    }

    TestEnvironment env;
    std::unique_ptr<PromptEditorViewModel> form;
    std::unique_ptr<PromptContentField> field;
    std::string_view mark;
};

// An edit in a table: a selection in the field (kEnd: at its end), then a key pressed or,
// when `pasted` is not empty, a paste.
constexpr int kEnd = -1;
struct Edit {
    int from;
    int to;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::string pasted;
};
Edit pressOver(int from, int to, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    return {from, to, key, modifiers, {}};
}
Edit press(int at, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { return pressOver(at, at, key, modifiers); }
Edit pasteOver(int from, int to, std::string text) { return {from, to, Qt::Key_unknown, {}, std::move(text)}; }

// Where the field's units and the stored text's differ: a lone CR, a line feed typed with
// Shift+Return, a leading U+FEFF and a character beyond U+FFFF.
TEST_F(PromptContentFieldTest, EditsWhereTheFieldAndTheStoredTextDifferAreStoredAsTheFieldShowsThem) {
    const struct {
        const char* name;
        std::string content;
        std::vector<Edit> edits;
        std::string stored;
    } cases[] = {
        // Else the typed LF and the CR before it would read as one line break.
        {"Return at the start of the line after a lone CR, then a letter on the line before",
         "a\rb",
         {press(2, Qt::Key_Return), press(1, Qt::Key_X)},
         "ax\r\n\nb"},
        {"Return at the end after a lone CR", "a\r", {press(kEnd, Qt::Key_Return)}, "a\r\n\n"},
        {"Delete of all between a lone CR and an LF", "a\rx\nb", {press(2, Qt::Key_Delete)}, "a\r\n\nb"},
        {"Backspace of all between a lone CR and an LF", "a\rx\nb", {press(3, Qt::Key_Backspace)}, "a\r\n\nb"},
        {"Backspace of all between a lone CR and a CR LF", "a\rx\r\nb", {press(3, Qt::Key_Backspace)}, "a\r\r\nb"},
        {"typing at the end after a leading U+FEFF",
         "\uFEFFabc",
         {press(kEnd, Qt::Key_X), press(kEnd, Qt::Key_Y)},
         "\uFEFFabcxy"},
        // The document reports such a paste as changing the rest of the paragraph too.
        {"a paste ending in a line break, over what it begins with, before a lone CR",
         "a\rb",
         {pasteOver(0, 1, "a\n")},
         "a\n\rb"},
        // A line break typed over one keeps it as stored; the document holds a line feed
        // typed with Shift+Return as a line separator.
        {"Return over a CR LF and what follows it, beside line feeds typed with Shift+Return",
         "a\rb\r\rc\r",
         {press(6, Qt::Key_X), pressOver(4, 7, Qt::Key_Return, Qt::ShiftModifier),
          press(3, Qt::Key_Return, Qt::ShiftModifier), pressOver(4, 7, Qt::Key_Return)},
         "a\rb\n\r\n"},
        // The field holds such a character in two units; these pairs share one of them.
        {"a paste over a character with the same first unit",
         "a\U0001F600b",
         {pasteOver(1, 3, "\U0001F601")},
         "a\U0001F601b"},
        {"a paste over a character with the same second unit",
         "a\U0001F600b",
         {pasteOver(1, 3, "\U00010600")},
         "a\U00010600b"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        open(testCase.content);
        const auto place = [&](int position) {
            return position == kEnd ? field->document()->characterCount() - 1 : position;
        };
        for (const Edit& edit : testCase.edits) {
            select(*field, place(edit.from), place(edit.to));
            if (edit.pasted.empty()) {
                QTest::keyClick(field.get(), edit.key, edit.modifiers);
            } else {
                paste(*field, edit.pasted);
            }
            EXPECT_TRUE(fieldHoldsTheStoredContent());
        }
        EXPECT_EQ(form->content(), testCase.stored);
    }
}

// The mark draws as nothing: the start of the field is after it.
TEST_F(PromptContentFieldTest, ALeadingByteOrderMarkStaysInFrontOfWhatIsDoneAtTheStart) {
    const struct {
        const char* name;
        std::function<void(QPlainTextEdit&)> done;
        std::string stored;
    } cases[] = {
        {"typing", [](QPlainTextEdit& field) { QTest::keyClick(&field, Qt::Key_X); }, "\uFEFFxHello"},
        {"Return", [](QPlainTextEdit& field) { QTest::keyClick(&field, Qt::Key_Return); }, "\uFEFF\nHello"},
        {"a paste", [](QPlainTextEdit& field) { paste(field, "ab"); }, "\uFEFFabHello"},
        {"Delete", [](QPlainTextEdit& field) { QTest::keyClick(&field, Qt::Key_Delete); }, "\uFEFFello"},
        {"Backspace", [](QPlainTextEdit& field) { QTest::keyClick(&field, Qt::Key_Backspace); }, "\uFEFFHello"},
        {"Left, then typing",
         [](QPlainTextEdit& field) {
             QTest::keyClick(&field, Qt::Key_Left);
             QTest::keyClick(&field, Qt::Key_X);
         },
         "\uFEFFxHello"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        open("\uFEFFHello");
        field->moveCursor(QTextCursor::End);
        QTest::keyClick(field.get(), Qt::Key_Home, Qt::ControlModifier);
        testCase.done(*field);
        EXPECT_EQ(form->content(), testCase.stored);
    }
}

// Edits in the field drawn from a seed: keystrokes (undo and redo too) and pastes of line
// breaks, paragraph breaks, U+FEFF and characters beyond U+FFFF, at the cursor or over a
// selection, anywhere.
class RandomEdits {
public:
    RandomEdits(QPlainTextEdit& field, unsigned seed) : field_(field), random_(seed) {}

    // Makes one edit at random and describes it.
    std::string next() {
        static const struct {
            const char* name;
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
        } keystrokes[] = {
            {"x", Qt::Key_X, {}},
            {"Return", Qt::Key_Return, {}},
            {"Shift+Return", Qt::Key_Return, Qt::ShiftModifier},
            {"Backspace", Qt::Key_Backspace, {}},
            {"Delete", Qt::Key_Delete, {}},
            {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier},
            {"Ctrl+Shift+Z", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier},
        };
        const int anchor = position();
        const int position = random_() % 3 == 0 ? this->position() : anchor;
        select(field_, anchor, position);
        const std::string place = "at " + std::to_string(anchor) + ".." + std::to_string(position) + " ";
        const unsigned choice = random_() % (std::size(keystrokes) + 1);
        if (choice == std::size(keystrokes)) return place + "paste " + paste();
        QTest::keyClick(&field_, keystrokes[choice].key, keystrokes[choice].modifiers);
        return place + keystrokes[choice].name;
    }

private:
    // A place the cursor can take: never between the two halves of a surrogate pair.
    int position() {
        const QString text = field_.document()->toRawText();
        int position = static_cast<int>(random_() % static_cast<unsigned>(text.size() + 1));
        if (position < text.size() && text[position].isLowSurrogate()) --position;
        return position;
    }

    // Pastes one to three pieces and names them.
    std::string paste() {
        static const struct {
            const char* name;
            const char* text;
        } pieces[] = {{"b", "b"},
                      {"CR", "\r"},
                      {"LF", "\n"},
                      {"CRLF", "\r\n"},
                      {"U+2029", "\u2029"},
                      {"U+2028", "\u2028"},
                      {"U+FDD0", "\uFDD0"},
                      {"U+FDD1", "\uFDD1"},
                      {"U+FEFF", "\uFEFF"},
                      {"U+00A0", "\u00A0"},
                      {"U+1F600", "\U0001F600"}};
        std::string text;
        std::string names;
        for (unsigned count = 1 + random_() % 3; count > 0; --count) {
            const auto& piece = pieces[random_() % std::size(pieces)];
            text += piece.text;
            names += std::string(names.empty() ? "" : "+") + piece.name;
        }
        quorvel::paste(field_, text);
        return names;
    }

    QPlainTextEdit& field_;
    std::mt19937 random_;
};

// Over contents with every kind of paragraph break, a line separator, a leading U+FEFF and
// characters beyond U+FFFF. A failure names the content, the seed and the edits so far.
TEST_F(PromptContentFieldTest, AfterEveryRandomEditTheStoredContentIsWhatTheFieldShows) {
    constexpr unsigned kSeeds = 40;
    constexpr int kEdits = 100;
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"lone CRs", "a\rb\r\rc\r"},
        {"CR LF between lone CRs and LFs", "a\r\n\rb\n\r\r\nc\n"},
        {"paragraph and line separators", "\u2029a\u2028b\r\u2029c\u2028"},
        {"U+FDD0", "\uFDD0a\r\uFDD0\nb\uFDD0"},
        {"a leading U+FEFF", "\uFEFFab\rc\r\nd"},
        {"characters beyond U+FFFF", "\U0001F600a\r\U0001F601\r\n\U0001F602"},
        {"all of them", "\uFEFFa\r\n\rb\u2029\U0001F600\u2028c\uFDD0\n\rd"},
    };
    for (const auto& testCase : cases) {
        for (unsigned seed = 1; seed <= kSeeds; ++seed) {
            SCOPED_TRACE(std::string(testCase.name) + ", seed " + std::to_string(seed));
            open(testCase.content);
            ASSERT_TRUE(fieldHoldsTheStoredContent());
            RandomEdits edits(*field, seed);
            std::string done;
            for (int count = 0; count < kEdits; ++count) {
                done += edits.next() + "; ";
                ASSERT_TRUE(fieldHoldsTheStoredContent()) << "after " << done;
            }
        }
    }
}

}  // namespace
}  // namespace quorvel
