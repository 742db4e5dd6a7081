#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/Signal.h"

namespace quorvel {

// What a field that edits a prompt's content works on: the stored text, which the field
// changes in place at each edit, so that every byte the user did not touch stays as it
// was stored or pasted. Main thread only.
class ContentFieldModel {
public:
    // The longest line (paragraph) the content field edits, in characters (code points). The
    // field lays out a line on the main thread when it opens and again at every keystroke in
    // it, and a line without spaces takes time that grows with the square of its length:
    // within this bound that stays at tens of milliseconds, at a megabyte it took half a
    // minute. The number of lines costs little.
    static constexpr std::size_t kMaxEditableLineLength = 20'000;
    static constexpr const char* kLineTooLongText = "Lines over 20,000 characters cannot be edited";

    // True for a character at which the content field's document starts a new paragraph:
    // a line break that ends a paragraph, or one of the two noncharacters it takes as frame
    // marks, U+FDD0 and U+FDD1. A line separator (U+2028) breaks the line within its
    // paragraph.
    static bool breaksFieldParagraph(char32_t character);
    // The most characters (code points) in one paragraph of the content field: the field lays
    // out a paragraph as a whole, whatever line separators it holds.
    static std::size_t longestLineLength(std::string_view text);

    virtual ~ContentFieldModel() = default;

    virtual const std::string& content() const = 0;
    // Replaces `length` bytes of the content at `offset` by `text`, in place: an edit in a
    // long content costs what the edit changes.
    virtual void editContent(std::size_t offset, std::size_t length, std::string_view text) = 0;
    // False when the content came with a line longer than the field edits: the field then
    // shows shownContent(), read-only.
    virtual bool isContentEditable() const = 0;
    // What the field shows: the whole content while it is editable.
    virtual std::string_view shownContent() const = 0;

    // A paste (or drop) after which the lines it touches would read `linesAfter` (what
    // precedes it on its first line, the pasted text, what follows it on its last line):
    // refused when one of them would be longer than the bound, with kLineTooLongText as the
    // error until the next change.
    bool mayPaste(std::string_view linesAfter);

    // The content was replaced other than through the field: the field shows it afresh.
    Signal<> contentReplaced;

protected:
    // Shows `text` as the error until the next change.
    virtual void showError(std::string text) = 0;
};

}  // namespace quorvel
