#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QStringDecoder>
#include <QTest>
#include <QTextDocument>
#include <functional>
#include <map>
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
// in the field: Shift+Return is stored as LF.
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
        // A paste is stored as it came, each line break and no-break space as it was.
        {"a paste of every kind of line break and a no-break space",
         "ab",
         {pasteOver(1, 1, "1\r\n2\r3\u20284\u20295\u00A06\n")},
         "a1\r\n2\r3\u20284\u20295\u00A06\nb"},
        {"a paste of line breaks over line breaks", "a\nb\rc", {pasteOver(1, 4, "\r\nB\u2029")}, "a\r\nB\u2029c"},
        {"a paste ending in a lone CR before an LF", "a\nb", {pasteOver(1, 1, "x\r")}, "ax\r\n\nb"},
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

// The field shows each of these line breaks alike; an undo brings back the one it was.
TEST_F(PromptContentFieldTest, AnUndoGivesBackTheBytesItsEditReplacedAndARedoThoseItPut) {
    for (const std::string content : {"x\r\ny", "a\rb", "p\u2029q", "m\uFDD0n"}) {
        SCOPED_TRACE(::testing::PrintToString(content));
        open(content);
        QTest::keyClick(field.get(), Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(field.get(), Qt::Key_End);
        QTest::keyClick(field.get(), Qt::Key_Delete);
        const std::string joined = content.substr(0, 1) + content.back();
        EXPECT_EQ(form->content(), joined);
        QTest::keyClick(field.get(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(form->content(), content);
        QTest::keyClick(field.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(form->content(), joined);
        QTest::keyClick(field.get(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(form->content(), content);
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

// The stored content that the field's steps should give, worked out plainly. The content
// after a leading U+FEFF is one piece of stored text per character (a CR LF is one), and
// the mark stays in front of them. A paste replaces the pieces of the characters it covers
// by its own, as they came. A keystroke replaces them by those it brings, line breaks as
// LF; but where it covers and brings what reads the same at either end (a line break over
// a line break), the pieces there keep their bytes. A lone CR that an LF comes to follow
// is written CR LF, so that the two stay two line breaks. An undo or a redo brings back the content as it was at that
// step of the document's undo history.
class PlainRoad {
public:
    explicit PlainRoad(std::string_view content) {
        if (content.starts_with(kByteOrderMark)) mark_ = kByteOrderMark;
        pieces_ = piecesOf(content.substr(mark_.size()));
        history_[0] = pieces_;
    }

    std::string stored() const {
        std::string text(mark_);
        for (const std::string& piece : pieces_) text += piece;
        return text;
    }

    // Replaces the characters from `from` to `to` (places in the field's document) with
    // the UTF-8 `brought`, as typed.
    void replace(int from, int to, std::string_view brought) {
        std::size_t first = pieceAt(from);
        std::size_t last = pieceAt(to);
        std::vector<std::string> added = piecesOf(brought);
        std::size_t head = 0;
        std::size_t tail = added.size();
        while (first < last && head < tail && readsAs(pieces_[first], added[head])) ++first, ++head;
        while (first < last && head < tail && readsAs(pieces_[last - 1], added[tail - 1])) --last, --tail;
        std::vector<std::string> put;
        for (std::size_t index = head; index < tail; ++index) {
            put.push_back(isBreak(added[index]) ? "\n" : added[index]);
        }
        putPieces(first, last, put);
    }
    // Replaces the characters from `from` to `to` with the UTF-8 `pasted`, as it came.
    void paste(int from, int to, std::string_view pasted) { putPieces(pieceAt(from), pieceAt(to), piecesOf(pasted)); }
    // The place of the character before `position`, or of the one after it.
    int before(int position) const { return position - unitsOf(pieces_[pieceAt(position) - 1]); }
    int after(int position) const { return position + unitsOf(pieces_[pieceAt(position)]); }

    // The document took an edit, which took it to `undoSteps`: what could be redone is gone.
    void editedTo(int undoSteps) {
        history_.erase(history_.upper_bound(at_), history_.end());
        history_[at_ = undoSteps] = pieces_;
    }
    // The document's undo or redo took it to `undoSteps`. One edit can add more than one
    // step to the document's history, a change of format before the text it types (as
    // Return sometimes does), and an undo takes back one step at a time.
    void movedTo(int undoSteps) { pieces_ = std::prev(history_.upper_bound(at_ = undoSteps))->second; }

private:
    void putPieces(std::size_t first, std::size_t last, const std::vector<std::string>& put) {
        pieces_.erase(pieces_.begin() + first, pieces_.begin() + last);
        pieces_.insert(pieces_.begin() + first, put.begin(), put.end());
        // At either end of what was put.
        for (const std::size_t after : {first, first + put.size()}) {
            if (after > 0 && pieces_[after - 1] == "\r" && after < pieces_.size() && pieces_[after].starts_with('\n')) {
                pieces_[after - 1] = "\r\n";
            }
        }
    }

    static bool isBreak(std::string_view piece) {
        return piece == "\r\n" || piece == "\r" || piece == "\n" || piece == "\u2028" || piece == "\u2029" ||
               piece == "\uFDD0" || piece == "\uFDD1";
    }
    // Whether the stored `piece` reads as the `added` one: each paragraph break as any
    // other, and an LF also as a line separator (Shift+Return stores one as LF).
    static bool readsAs(std::string_view piece, std::string_view added) {
        const auto shown = [](std::string_view text) -> std::string_view {
            return isBreak(text) && text != "\u2028" ? "\u2029" : text;
        };
        return shown(piece) == shown(added) || (piece == "\n" && added == "\u2028");
    }
    static int unitsOf(std::string_view piece) { return static_cast<unsigned char>(piece[0]) >= 0xF0 ? 2 : 1; }

    static std::vector<std::string> piecesOf(std::string_view text) {
        std::vector<std::string> pieces;
        for (std::size_t offset = 0; offset < text.size();) {
            std::size_t length = 1;
            while (offset + length < text.size() &&
                   (static_cast<unsigned char>(text[offset + length]) & 0xC0) == 0x80) {
                ++length;
            }
            if (text.substr(offset, 2) == "\r\n") length = 2;
            pieces.emplace_back(text.substr(offset, length));
            offset += length;
        }
        return pieces;
    }
    std::size_t pieceAt(int position) const {
        std::size_t index = 0;
        for (int units = 0; units < position; units += unitsOf(pieces_[index++])) {
        }
        return index;
    }

    std::string_view mark_;
    std::vector<std::string> pieces_;
    std::map<int, std::vector<std::string>> history_;  // by the document's undo steps
    int at_ = 0;
};

// Steps in the field drawn from a seed: keystrokes (undo and redo too) and pastes of line
// breaks, paragraph breaks, U+FEFF and characters beyond U+FFFF, at the cursor or over a
// selection, anywhere. Each is taken along the plain road too.
class RandomEdits {
public:
    RandomEdits(QPlainTextEdit& field, PlainRoad& road, unsigned seed) : field_(field), road_(road), random_(seed) {}

    // Takes one step at random and describes it.
    std::string next() {
        enum class Does { types, erasesBack, erasesForward, undoes, redoes };
        static const struct {
            const char* name;
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            Does does;
            const char* typed;
        } keystrokes[] = {
            {"x", Qt::Key_X, {}, Does::types, "x"},
            {"Return", Qt::Key_Return, {}, Does::types, "\n"},
            {"Shift+Return", Qt::Key_Return, Qt::ShiftModifier, Does::types, "\u2028"},
            {"Backspace", Qt::Key_Backspace, {}, Does::erasesBack, ""},
            {"Delete", Qt::Key_Delete, {}, Does::erasesForward, ""},
            {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, Does::undoes, ""},
            {"Ctrl+Shift+Z", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, Does::redoes, ""},
        };
        const int anchor = position();
        const int position = random_() % 3 == 0 ? this->position() : anchor;
        select(field_, anchor, position);
        const std::string place = "at " + std::to_string(anchor) + ".." + std::to_string(position) + " ";
        const int from = std::min(anchor, position);
        const int to = std::max(anchor, position);
        const unsigned choice = random_() % (std::size(keystrokes) + 1);
        if (choice == std::size(keystrokes)) return place + "paste " + paste(from, to);
        const auto& keystroke = keystrokes[choice];
        const std::string described = place + keystroke.name;
        const int end = field_.document()->characterCount() - 1;
        QTest::keyClick(&field_, keystroke.key, keystroke.modifiers);
        switch (keystroke.does) {
            case Does::types: road_.replace(from, to, keystroke.typed); break;
            case Does::erasesBack:
                if (to == 0) return described;  // nothing to erase: no edit
                road_.replace(from == to ? road_.before(to) : from, to, "");
                break;
            case Does::erasesForward:
                if (from == end) return described;
                road_.replace(from, from == to ? road_.after(from) : to, "");
                break;
            case Does::undoes:
            case Does::redoes: road_.movedTo(undoSteps()); return described;
        }
        road_.editedTo(undoSteps());
        return described;
    }

private:
    // A place the cursor can take: never between the two halves of a surrogate pair.
    int position() {
        const QString text = field_.document()->toRawText();
        int position = static_cast<int>(random_() % static_cast<unsigned>(text.size() + 1));
        if (position < text.size() && text[position].isLowSurrogate()) --position;
        return position;
    }

    int undoSteps() const { return field_.document()->availableUndoSteps(); }

    // Pastes one to three pieces over the characters from `from` to `to` and names them.
    std::string paste(int from, int to) {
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
        road_.paste(from, to, text);
        road_.editedTo(undoSteps());
        return names;
    }

    QPlainTextEdit& field_;
    PlainRoad& road_;
    std::mt19937 random_;
};

// Over contents with every kind of paragraph break, a line separator, a leading U+FEFF and
// characters beyond U+FFFF: after every step the field shows the stored content, which is
// what the plain road gives, so an undo gives back the bytes from before the edit it takes
// back, and a redo those after it. A failure names the content, the seed and the steps so far.
TEST_F(PromptContentFieldTest, AfterEveryRandomStepTheStoredContentIsWhatThePlainRoadGivesAndTheFieldShows) {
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
            PlainRoad road(testCase.content);
            RandomEdits edits(*field, road, seed);
            std::string done;
            for (int count = 0; count < kEdits; ++count) {
                done += edits.next() + "; ";
                ASSERT_EQ(form->content(), road.stored()) << "after " << done;
                ASSERT_TRUE(fieldHoldsTheStoredContent()) << "after " << done;
            }
        }
    }
}

}  // namespace
}  // namespace quorvel
