#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvel {

// What ends a line of a prompt's text, wherever a line is shown or measured: LF, CR LF
// (one break), a lone CR, U+0085 NEXT LINE, U+2028 LINE SEPARATOR and U+2029 PARAGRAPH
// SEPARATOR.

// True for a character that is a line break or begins one (the CR of CR LF).
bool isLineBreak(char32_t character);
// True for a line break that also ends its paragraph, as the editor's document takes it:
// LF, CR and U+2029; U+2028 and U+0085 stay within their paragraph.
bool endsParagraph(char32_t character);

// The number of bytes of the line break that begins at `offset` of the UTF-8 `text` (2 for
// CR LF, 1 for a lone CR or LF, 2 for U+0085, 3 for U+2028 or U+2029), or 0 when none
// begins there.
std::size_t lineBreakLength(std::string_view text, std::size_t offset);

// `text` up to its first line break; the whole text when it holds none.
std::string_view firstLineOf(std::string_view text);

// `text` with each line break replaced by `replacement`.
std::string replacingLineBreaks(std::string_view text, std::string_view replacement);

// `text` without the line breaks it begins with.
std::string_view withoutLeadingLineBreaks(std::string_view text);

// `text` for a view of a few lines (a palette row's content): the line breaks it begins with
// left out, each other one as LF. The other control characters but tab (C0, DEL and C1),
// which would draw as boxes or break the line, count as line breaks here; the text itself
// keeps them.
std::string linesPreview(std::string_view text);

// `text` on one line, for a view that has room for one (a title, a category's name, a first
// line): its lines preview with each line break and each tab shown as one space. A tab
// would otherwise open a column: a menu draws what follows it apart.
std::string oneLinePreview(std::string_view text);

// A name (a title, a category's) as a sentence quotes it: its one-line preview, cut after
// `maxCharacters` characters with "…", so that no line break, tab or long word pulls the
// sentence apart.
std::string previewInSentence(std::string_view name, std::size_t maxCharacters = 60);

}  // namespace quorvel
