#include "PromptContentField.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "Utf8Text.h"
#include "editor/ContentFieldModel.h"

namespace quorvel {
namespace {

// The units the field's document turns into a paragraph separator.
bool breaksParagraph(QChar unit) { return ContentFieldModel::breaksFieldParagraph(unit.unicode()); }

// `middle`, to stand between `before` and `after`, with an LF put after a lone CR that an LF
// would otherwise follow across either join: the two would read as one line break where
// the field shows two.
std::string keptApart(std::string middle, std::string_view before, std::string_view after) {
    const auto pair = [](std::string_view first, std::string_view second) {
        return first.ends_with('\r') && second.starts_with('\n');
    };
    if (pair(before, middle.empty() ? after : middle)) middle.insert(0, 1, '\n');
    if (pair(middle, after)) middle += '\n';
    return middle;
}

// The content after an edit in the content field, keeping every character the edit did
// not touch as it was stored. The field's document holds each paragraph break of the
// stored text (CR LF, CR, LF, U+2029, U+FDD0, U+FDD1) as one paragraph separator and keeps
// every other unit, so the stored text maps unit by unit onto its raw text: what the edit
// left equal at both ends keeps its stored form, and only the part between comes from the
// field, its line breaks (Return, Shift+Return) as LF. The last `unchangedEnd` units of
// `raw` are known to follow the edit: they are matched first, so that the edit is found
// where it was made, also beside characters that read the same as those it brought.
std::string contentAfterEdit(const QString& stored, const QString& raw, qsizetype unchangedEnd) {
    QString shown;
    std::vector<qsizetype> storedStarts;  // where each unit of `shown` begins in `stored`
    for (qsizetype position = 0; position < stored.size();) {
        storedStarts.push_back(position);
        const QChar unit = stored[position];
        shown += breaksParagraph(unit) ? QChar(QChar::ParagraphSeparator) : unit;
        const bool pair = unit == u'\r' && position + 1 < stored.size() && stored[position + 1] == u'\n';
        position += pair ? 2 : 1;
    }
    storedStarts.push_back(stored.size());

    // A stored LF is also what Shift+Return typed, which the document holds as a line separator.
    const auto sameUnit = [&](qsizetype shownIndex, qsizetype rawIndex) {
        return shown[shownIndex] == raw[rawIndex] ||
               (raw[rawIndex] == QChar::LineSeparator && stored[storedStarts[shownIndex]] == u'\n');
    };
    qsizetype same = 0;
    qsizetype sameAtEnd = 0;
    const auto countSameAtEnd = [&](qsizetype limit) {
        while (sameAtEnd < std::min({limit, shown.size() - same, raw.size() - same}) &&
               sameUnit(shown.size() - 1 - sameAtEnd, raw.size() - 1 - sameAtEnd)) {
            ++sameAtEnd;
        }
    };
    countSameAtEnd(unchangedEnd);
    while (same < shown.size() - sameAtEnd && same < raw.size() - sameAtEnd && sameUnit(same, same)) ++same;
    countSameAtEnd(raw.size());
    // A character beyond U+FFFF is kept or replaced whole.
    if (same < shown.size() && shown[same].isLowSurrogate()) --same;
    if (sameAtEnd > 0 && shown[shown.size() - sameAtEnd].isLowSurrogate()) --sameAtEnd;
    QString edited = raw.mid(same, raw.size() - same - sameAtEnd);
    edited.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
    const std::string before = stored.left(storedStarts[same]).toStdString();
    const std::string after = stored.mid(storedStarts[shown.size() - sameAtEnd]).toStdString();
    return before + keptApart(edited.toStdString(), before, after) + after;
}

// The length of the UTF-8 `text`'s leading U+FEFF, 0 without one.
std::size_t byteOrderMarkLength(std::string_view text) {
    constexpr std::string_view kByteOrderMark = "\uFEFF";
    return text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
}

// The lines an insertion of `inserted` over the cursor's selection touches, as they would
// then read: what precedes the selection on its first line, the inserted text, and what
// follows the selection on its last line.
QString linesAfterInsertion(const QTextCursor& cursor, const QString& inserted) {
    const QTextDocument& document = *cursor.document();
    const QTextBlock first = document.findBlock(cursor.selectionStart());
    const QTextBlock last = document.findBlock(cursor.selectionEnd());
    return first.text().left(cursor.selectionStart() - first.position()) + inserted +
           last.text().mid(cursor.selectionEnd() - last.position());
}

// The offset in the stored UTF-8 text of the place `units` units of the field's document
// after the stored offset `from`, or before it when negative. The document holds a
// character beyond U+FFFF in two units, a CR LF pair in one, and every other character in
// one.
std::size_t storedOffset(std::string_view stored, std::size_t from, qsizetype units) {
    const auto unitsOf = [](char lead) { return static_cast<unsigned char>(lead) >= 0xF0 ? 2 : 1; };
    const auto continues = [&](std::size_t offset) {
        return offset < stored.size() && (static_cast<unsigned char>(stored[offset]) & 0xC0) == 0x80;
    };
    std::size_t offset = std::min(from, stored.size());
    while (units > 0 && offset < stored.size()) {
        units -= unitsOf(stored[offset]);
        if (stored.substr(offset, 2) == "\r\n") ++offset;
        ++offset;
        while (continues(offset)) ++offset;
    }
    while (units < 0 && offset > 0) {
        --offset;
        while (offset > 0 && continues(offset)) --offset;
        if (offset > 0 && stored.substr(offset - 1, 2) == "\r\n") --offset;
        units += unitsOf(stored[offset]);
    }
    return offset;
}

}  // namespace

PromptContentField::PromptContentField(ContentFieldModel& model, QWidget* parent)
    : PlainTextField(parent), model_(model) {
    connect(document(), &QTextDocument::undoCommandAdded, this,
            [this] { undoSteps_ = document()->availableUndoSteps(); });
    connect(document(), &QTextDocument::contentsChange, this, &PromptContentField::handOverEdit);
    contentReplaced_ = model_.contentReplaced.connect([this] { showContent(); });
    showContent();
}

// The model's content as the whole text, with no undo history: the edits recorded so far
// were made to a content that is gone.
void PromptContentField::showContent() {
    const std::string_view shown = model_.shownContent();
    const std::size_t mark = byteOrderMarkLength(shown);
    showingContent_ = true;
    setPlainText(wholeText(shown.substr(mark)));
    showingContent_ = false;
    setReadOnly(!model_.isContentEditable());
    lastEditEnd_ = {0, mark};
    edits_.clear();
    editsDone_ = 0;
    undoSteps_ = document()->availableUndoSteps();
}

// The document reports a change once its undo history holds it: a new edit after adding
// its step (or merging it into the last one), an undo or a redo after moving between steps.
void PromptContentField::handOverEdit(int position, int removed, int added) {
    if (showingContent_) return;
    const int undoSteps = document()->availableUndoSteps();
    if (undoSteps < undoSteps_) {
        undoEdits(undoSteps);
    } else if (undoSteps > undoSteps_) {
        redoEdits(undoSteps);
    } else {
        storeEdit(position, removed, added);
    }
    undoSteps_ = undoSteps;
}

// Only the part of the stored text that the document says changed is looked at and
// replaced, and it is found from where the last edit ended, so that a keystroke costs
// little however long the content is.
void PromptContentField::storeEdit(int position, int removed, int added) {
    edits_.erase(edits_.begin() + static_cast<std::ptrdiff_t>(editsDone_), edits_.end());
    if (paste_) return storePaste(*std::exchange(paste_, std::nullopt));
    const std::string& content = model_.content();
    const std::size_t start = storedOffset(content, lastEditEnd_.offset, position - lastEditEnd_.position);
    const std::size_t end = storedOffset(content, start, removed);
    // The document counts a paragraph separator after its last paragraph too.
    QTextCursor changed(document());
    changed.setPosition(position);
    changed.setPosition(std::min(position + added, document()->characterCount() - 1), QTextCursor::KeepAnchor);
    const std::string_view whole = content;
    const std::string_view storedPart = whole.substr(start, end - start);
    // The document reports an edit that splits a paragraph as changing the rest of that
    // paragraph too: that rest follows the cursor, where the edit ended.
    const int cursor = textCursor().position();
    const int unchangedEnd =
        cursor >= position && cursor <= changed.selectionEnd() ? changed.selectionEnd() - cursor : 0;
    const std::string editedPart =
        keptApart(contentAfterEdit(wholeText(storedPart), changed.selectedText(), unchangedEnd), whole.substr(0, start),
                  whole.substr(end));
    putStored({position, start}, end, editedPart, changed.selectionEnd());
}

// A paste puts its text over the selection as it came, every line break as it was: the
// document holds each of them as the stored text's own.
void PromptContentField::storePaste(const Paste& paste) {
    const std::string& content = model_.content();
    const std::size_t start = storedOffset(content, lastEditEnd_.offset, paste.from - lastEditEnd_.position);
    const std::size_t end = storedOffset(content, start, paste.to - paste.from);
    const std::string_view whole = content;
    const auto units = paste.text.size() - paste.text.count(QStringLiteral("\r\n"));
    putStored({paste.from, start}, end, keptApart(paste.text.toStdString(), whole.substr(0, start), whole.substr(end)),
              paste.from + static_cast<int>(units));
}

// Replaces the stored text from `start` to `end` by `put`, which the document holds up to
// `endPosition`, and records the edit for undo and redo.
void PromptContentField::putStored(Place start, std::size_t end, std::string put, int endPosition) {
    const std::string replaced = model_.content().substr(start.offset, end - start.offset);
    if (put == replaced) return;
    model_.editContent(start.offset, replaced.size(), put);
    lastEditEnd_ = {endPosition, start.offset + put.size()};
    edits_.push_back(StoredEdit{undoSteps_, start, lastEditEnd_, replaced, std::move(put)});
    editsDone_ = edits_.size();
}

// The document's undo took back the edits recorded after `undoSteps`: their stored bytes
// come back as they were.
void PromptContentField::undoEdits(int undoSteps) {
    while (editsDone_ > 0 && edits_[editsDone_ - 1].undoSteps > undoSteps) {
        const StoredEdit& edit = edits_[--editsDone_];
        model_.editContent(edit.start.offset, edit.put.size(), edit.replaced);
        lastEditEnd_ = edit.start;
    }
}

// The document's redo made again the edits recorded up to `undoSteps`.
void PromptContentField::redoEdits(int undoSteps) {
    while (editsDone_ < edits_.size() && edits_[editsDone_].undoSteps <= undoSteps) {
        const StoredEdit& edit = edits_[editsDone_++];
        model_.editContent(edit.start.offset, edit.replaced.size(), edit.put);
        lastEditEnd_ = edit.end;
    }
}

void PromptContentField::keyPressEvent(QKeyEvent* event) {
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (tab && event->modifiers().testFlag(Qt::ControlModifier)) {
        const bool back = event->key() == Qt::Key_Backtab || event->modifiers().testFlag(Qt::ShiftModifier);
        // The field's own override refuses to move the focus while Tab types tabs.
        QWidget::focusNextPrevChild(!back);
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

// Checked before the text reaches the document: laying out a long line is what takes the time.
void PromptContentField::insertPasted(const QMimeData& pasted) {
    const QTextCursor cursor = textCursor();
    if (!model_.mayPaste(linesAfterInsertion(cursor, pasted.text()).toStdString())) return;
    paste_ = Paste{cursor.selectionStart(), cursor.selectionEnd(), pasted.text()};
    PlainTextField::insertPasted(pasted);
    paste_.reset();
}

}  // namespace quorvel
